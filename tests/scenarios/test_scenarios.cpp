// The whole game, headless: runs the real pelmora executable on a scenario script with a fresh
// data folder and reads its dump lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Result {
    int exitCode = -1;  // -1: killed or did not finish
    std::string out;
    std::string err;
    std::vector<rapidjson::Document> lines;  // every stdout line that parses as JSON

    const rapidjson::Document& line(size_t i) const {
        static rapidjson::Document empty;
        if (i < lines.size()) return lines[i];
        ADD_FAILURE() << "no JSON line " << i << " in:\n" << out << "\nstderr:\n" << err;
        return empty;
    }
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Scenario : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "pelmora-scenario-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        dir = pattern;
        dataDir = dir / "data";
        fs::create_directories(dir / "config");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }

    // Runs pelmora with `args` and, when `script` is given, --headless --script <file> and the
    // test's data folder and resources.
    Result run(std::vector<std::string> args, const std::string* script = nullptr) {
        if (script) {
            fs::path file = dir / "script.txt";
            std::ofstream(file) << *script;
            args.insert(args.begin(), {"--headless", "--script", file.string(), "--data-dir",
                                       dataDir.string(), "--resources", PELMORA_TEST_RESOURCES});
        }
        std::vector<std::string> argv{PELMORA_EXECUTABLE};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (std::string& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);

        // The user's own config and saves never take part.
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + (dir / "config").string(),
                                     "XDG_DATA_HOME=" + (dir / "xdg-data").string(),
                                     "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            if (name != "XDG_CONFIG_HOME" && name != "XDG_DATA_HOME" && name != "SDL_VIDEODRIVER" &&
                name != "SDL_AUDIODRIVER")
                env.push_back(entry);
        }
        std::vector<char*> cenv;
        for (std::string& e : env) cenv.push_back(e.data());
        cenv.push_back(nullptr);

        fs::path outPath = dir / "stdout.txt", errPath = dir / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
        posix_spawn_file_actions_destroy(&actions);
        Result result;
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << cargv[0] << ": " << std::strerror(rc);
            return result;
        }
        // Generous: a sanitizer build of a slow machine. A hang fails the test instead of CTest.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "pelmora did not finish in time";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        result.out = readFile(outPath);
        result.err = readFile(errPath);
        std::istringstream lines(result.out);
        for (std::string l; std::getline(lines, l);) {
            rapidjson::Document doc;
            doc.Parse(l.c_str());
            if (!doc.HasParseError()) result.lines.push_back(std::move(doc));
        }
        return result;
    }
    Result play(const std::string& script, std::vector<std::string> args = {}) {
        Result r = run(std::move(args), &script);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    }

    fs::path dir;
    fs::path dataDir;
};

std::vector<std::string> nodes(const rapidjson::Value& dump) {
    std::vector<std::string> out;
    if (!dump.IsObject() || !dump.HasMember("nodes")) return out;
    for (const auto& n : dump["nodes"].GetArray()) out.emplace_back(n.GetString());
    return out;
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The first node of the tree (depth first) that matches.
const rapidjson::Value* findNode(const rapidjson::Value& node,
                                 const std::function<bool(const rapidjson::Value&)>& match) {
    if (!node.IsObject()) return nullptr;
    if (match(node)) return &node;
    for (const auto& child : node["children"].GetArray()) {
        if (const rapidjson::Value* found = findNode(child, match)) return found;
    }
    return nullptr;
}

bool isClass(const rapidjson::Value& node, const char* name) {
    return std::strcmp(node["class"].GetString(), name) == 0;
}

bool classHas(const rapidjson::Value& node, const char* part) {
    return std::strstr(node["class"].GetString(), part) != nullptr;
}

bool at(const rapidjson::Value& node, double x, double y) {
    return std::abs(node["position"]["x"].GetDouble() - x) < 0.01 &&
           std::abs(node["position"]["y"].GetDouble() - y) < 0.01;
}

const char* const kPlayComponents[] = {"CGameMain",    "CEffectMgr", "CPlayerScore", "CItemManage",
                                       "CFruitManage", "CPlayer",    "AdvScene"};

}  // namespace

TEST_F(Scenario, ClassicStartIsPausedWithItsButtonAndBestScoreUntilGameMain) {
    std::string script =
        "frames 1\n"
        "dump\n"
        "wait 2\n"
        "dump\n"
        "tree\n"
        "post GameMain\n"
        "frames 1\n"
        "dump\n";
    Result r = play(script, {"--start", "classic"});
    ASSERT_EQ(r.lines.size(), 4u) << r.out << r.err;
    const auto& first = r.line(0);
    EXPECT_STREQ(first["scene"].GetString(), "CGameMain");
    EXPECT_EQ(first["globals"]["g_iLevel"].GetInt(), -1);
    EXPECT_TRUE(first["globals"]["g_nPause"].GetBool());
    EXPECT_FALSE(first["globals"]["g_bGameEnd"].GetBool());
    std::vector<std::string> list = nodes(first);
    for (const char* name : kPlayComponents) EXPECT_TRUE(contains(list, name)) << name;
    EXPECT_TRUE(contains(list, "CPlayerLife"));
    EXPECT_FALSE(contains(list, "GetPlayTime"));
    EXPECT_FALSE(contains(list, "GameHint"));

    const auto& later = r.line(1);
    EXPECT_EQ(later["frame"].GetUint64(), 121u);
    EXPECT_NEAR(later["time"].GetDouble(), 121.0 / 60.0, 1e-4);
    EXPECT_TRUE(later["globals"]["g_nPause"].GetBool()) << "a classic game waits for its start";

    const auto& tree = r.line(2);
    const auto* game = findNode(tree, [](const auto& n) { return isClass(n, "CGameMain"); });
    ASSERT_NE(game, nullptr);
    double h = first["visible"]["h"].GetDouble();
    EXPECT_NE(
        findNode(*game, [](const auto& n) { return classHas(n, "MenuItem") && at(n, 80, 100); }),
        nullptr)
        << "pause button";
    bool bestScore = false;
    for (const auto& child : (*game)["children"].GetArray())
        bestScore |= classHas(child, "Label") && at(child, 80, h - 100) && child["z"].GetInt() == 4;
    EXPECT_TRUE(bestScore) << "best-score label at (80, H - 100), z 4";

    EXPECT_FALSE(r.line(3)["globals"]["g_nPause"].GetBool()) << "GameMain starts the game";
}

TEST_F(Scenario, LevelStartPlaysThatLevelWithItsClockAndHintAndNoBestScore) {
    Result r = play("frames 1\ndump\ntree\n", {"--start", "level:3"});
    ASSERT_EQ(r.lines.size(), 2u) << r.out << r.err;
    const auto& d = r.line(0);
    EXPECT_STREQ(d["scene"].GetString(), "CGameMain");
    EXPECT_EQ(d["globals"]["g_iLevel"].GetInt(), 3);
    EXPECT_TRUE(d["globals"]["g_nPause"].GetBool());
    std::vector<std::string> list = nodes(d);
    for (const char* name : kPlayComponents) EXPECT_TRUE(contains(list, name)) << name;
    EXPECT_TRUE(contains(list, "GetPlayTime"));
    EXPECT_TRUE(contains(list, "GameHint"));
    EXPECT_FALSE(contains(list, "CPlayerLife"));

    const auto* game = findNode(r.line(1), [](const auto& n) { return isClass(n, "CGameMain"); });
    ASSERT_NE(game, nullptr);
    for (const auto& child : (*game)["children"].GetArray())
        EXPECT_FALSE(classHas(child, "Label")) << "no best-score label in the level mode";
}

TEST_F(Scenario, NormalStartRunsTheMenu) {
    Result r = play("frames 1\ndump\n");
    EXPECT_STREQ(r.line(0)["scene"].GetString(), "CGameMenu");
    EXPECT_EQ(r.line(0)["globals"]["g_iLevel"].GetInt(), -1);
}

TEST_F(Scenario, ATapOnThePauseButtonGoesThroughTheRealInputPath) {
    // A wide window, so a wrong design-to-window conversion would miss the button.
    Result r = play("frames 1\ntap 80 100\nframes 1\ndump\n",
                    {"--start", "classic", "--window", "1280x720"});
    EXPECT_TRUE(contains(nodes(r.line(0)), "CPauseScene")) << r.out;
}

TEST_F(Scenario, AWideWindowGetsTheFixedWidthDesignResolution) {
    Result r = play("frames 1\ndump\n", {"--window", "1280x720"});
    const auto& d = r.line(0);
    EXPECT_NEAR(d["design"]["w"].GetDouble(), 1137.78, 0.01);
    EXPECT_NEAR(d["design"]["h"].GetDouble(), 640.0, 0.01);
    EXPECT_NEAR(d["visible"]["w"].GetDouble(), 1137.78, 0.01);
    EXPECT_NEAR(d["visible"]["h"].GetDouble(), 640.0, 0.01);
}

TEST_F(Scenario, AShotWritesAPngOfTheWindowSize) {
    fs::path png = dir / "shots" / "sub" / "play.png";
    Result r = play("frames 2\nshot " + png.string() + "\n",
                    {"--start", "classic", "--window", "320x180"});
    std::string bytes = readFile(png);
    ASSERT_GE(bytes.size(), 24u) << r.err;
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), 320u);
    EXPECT_EQ(be32(20), 180u);
}

TEST_F(Scenario, DumpAndTreeAppendToAFile) {
    fs::path out = dir / "out" / "state.jsonl";
    Result r = play("dump " + out.string() + "\nframes 1\ndump " + out.string() + "\ntree " +
                    out.string() + "\n");
    EXPECT_TRUE(r.out.empty()) << r.out;
    std::istringstream lines(readFile(out));
    std::vector<std::string> all;
    for (std::string l; std::getline(lines, l);) all.push_back(l);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_NE(all[0].find("\"frame\":0"), std::string::npos);
    EXPECT_NE(all[1].find("\"frame\":1"), std::string::npos);
    EXPECT_NE(all[2].find("\"class\""), std::string::npos);
}

TEST_F(Scenario, AMalformedScriptRunsNothingAndNamesEveryBadLine) {
    std::string script = "dump\nwait 1\nbogus 2\nframes x\n";
    Result r = run({}, &script);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.exitCode, -1);
    std::string file = (dir / "script.txt").string();
    EXPECT_NE(r.err.find(file + ":3: unknown command 'bogus'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(file + ":4:"), std::string::npos) << r.err;
    EXPECT_TRUE(r.lines.empty()) << "nothing may run: " << r.out;
}

TEST_F(Scenario, HelpListsEveryFlag) {
    Result r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* flag :
         {"--help", "--headless", "--script", "--window", "--fullscreen", "--data-dir",
          "--resources", "--start", "--log-level", "--time-service"})
        EXPECT_NE(r.out.find(std::string("  ") + flag), std::string::npos) << flag;
}

TEST_F(Scenario, BadFlagValuesExitWithStatusTwoAndSayWhy) {
    const std::vector<std::vector<std::string>> cases = {
        {"--window", "0x0"}, {"--window", "abc"}, {"--start", "level:x"}, {"--nonsense"}};
    for (const auto& args : cases) {
        Result r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.err.find(args[0]), std::string::npos) << r.err;
    }
}

TEST_F(Scenario, ACorruptStoreIsMovedAsideAndTheGameGoesOn) {
    fs::create_directories(dataDir);
    std::ofstream(dataDir / "settings.db") << "this is not a database, it is a shopping list\n";
    Result r = play("frames 1\ndump\n");
    ASSERT_EQ(r.lines.size(), 1u) << r.err;
    EXPECT_TRUE(r.line(0)["store"].IsObject());
    EXPECT_EQ(r.line(0)["store"].MemberCount(), 0u);
    bool movedAside = false;
    for (const auto& entry : fs::directory_iterator(dataDir))
        movedAside |= entry.path().filename().string().rfind("settings.db.corrupt-", 0) == 0;
    EXPECT_TRUE(movedAside);
    EXPECT_NE(r.err.find("settings.db"), std::string::npos) << "a log line names the file";
}

TEST_F(Scenario, AConfigFileWithAnUnknownKeyIsWarnedAboutByLine) {
    fs::create_directories(dir / "config" / "pelmora");
    std::ofstream(dir / "config" / "pelmora" / "config")
        << "time_service = http://127.0.0.1:9\nsparkles = on\n";
    Result r = play("frames 1\n");
    EXPECT_NE(r.err.find("config:2: unknown key 'sparkles'"), std::string::npos) << r.err;
}
