// What the play scenarios share: the real pelmora executable run headless on a script with a
// fresh data folder, its dump lines parsed, and small readers of the play field in a dump or a
// tree. Every script starts a classic game and starts play at once with `post GameMain`; the
// game reseeds its random numbers with 0 at each play scene, so the waves are always the same.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace play_test {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;  // -1: killed or did not finish
    std::string out;
    std::string err;
    std::vector<rapidjson::Document> lines;  // every stdout line that parses as JSON
};

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One object of the play field as the dump gives it.
struct Object {
    int kind = 0;
    float x = 0.f;
    float y = 0.f;
    bool visible = false;
};

inline std::vector<Object> Objects(const rapidjson::Value& dump) {
    std::vector<Object> out;
    if (!dump.IsObject() || !dump.HasMember("play") || !dump["play"].IsObject()) return out;
    for (const auto& o : dump["play"]["objects"].GetArray())
        out.push_back(
            {o["kind"].GetInt(), o["x"].GetFloat(), o["y"].GetFloat(), o["visible"].GetBool()});
    return out;
}

inline int Score(const rapidjson::Value& dump) {
    return dump["play"]["score"].GetInt();
}

inline bool HasNode(const rapidjson::Value& dump, const char* name) {
    for (const auto& n : dump["nodes"].GetArray())
        if (std::strcmp(n.GetString(), name) == 0) return true;
    return false;
}

inline bool Sounding(const rapidjson::Value& dump, int id) {
    for (const auto& s : dump["audio"]["sounding"].GetArray())
        if (s.GetInt() == id) return true;
    return false;
}

// The first node of the tree (depth first) of that class.
inline const rapidjson::Value* FindClass(const rapidjson::Value& node, const char* name) {
    if (!node.IsObject()) return nullptr;
    if (std::strcmp(node["class"].GetString(), name) == 0) return &node;
    for (const auto& child : node["children"].GetArray())
        if (const rapidjson::Value* found = FindClass(child, name)) return found;
    return nullptr;
}

class PlayScenario : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "pelmora-play-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        m_dir = pattern;
        fs::create_directories(m_dir / "config");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(m_dir);
    }

    // Runs `script` on a classic game in a window of `window` (design points follow it), with a
    // data folder of its own. Fails the test unless it exits with 0.
    Outcome play(const std::string& script, const std::string& window = "480x320") {
        const int n = ++m_runs;
        const fs::path file = m_dir / ("script" + std::to_string(n) + ".txt");
        std::ofstream(file) << script;
        std::vector<std::string> argv{
            PELMORA_EXECUTABLE, "--headless",
            "--script",         file.string(),
            "--data-dir",       (m_dir / ("data" + std::to_string(n))).string(),
            "--resources",      PELMORA_TEST_RESOURCES,
            "--start",          "classic",
            "--window",         window,
            "--log-level",      "warn"};
        std::vector<char*> cargv;
        for (std::string& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);

        // The user's own config and saves never take part.
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + (m_dir / "config").string(),
                                     "XDG_DATA_HOME=" + (m_dir / "xdg-data").string(),
                                     "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "XDG_CONFIG_HOME" && name != "XDG_DATA_HOME" && name != "SDL_VIDEODRIVER" &&
                name != "SDL_AUDIODRIVER")
                env.push_back(entry);
        }
        std::vector<char*> cenv;
        for (std::string& e : env) cenv.push_back(e.data());
        cenv.push_back(nullptr);

        const fs::path outPath = m_dir / ("stdout" + std::to_string(n) + ".txt");
        const fs::path errPath = m_dir / ("stderr" + std::to_string(n) + ".txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
        posix_spawn_file_actions_destroy(&actions);
        Outcome run;
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << cargv[0] << ": " << std::strerror(rc);
            return run;
        }
        // Generous, for a sanitizer build on a busy machine; a hang fails the test, not CTest.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(400);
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
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        run.out = ReadFile(outPath);
        run.err = ReadFile(errPath);
        std::istringstream lines(run.out);
        for (std::string l; std::getline(lines, l);) {
            rapidjson::Document doc;
            doc.Parse(l.c_str());
            if (!doc.HasParseError()) run.lines.push_back(std::move(doc));
        }
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run;
    }

    fs::path m_dir;
    int m_runs = 0;
};

}  // namespace play_test
