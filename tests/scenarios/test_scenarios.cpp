// The whole game, headless: runs the real pelmora executable on a scenario script with a fresh
// data folder and reads its dump lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "scenarios/scenario_test.h"

namespace fs = std::filesystem;

namespace {

using pelmora_process::ReadFile;

// A finished run with a checked way to read its output: `Scenario::run` fills it, and the tests
// take the JSON lines by index, in the order in which the script's dump and tree commands printed
// them.
struct Result : pelmora_process::Run {
    const rapidjson::Document& line(size_t i) const {
        // Static, so the reference handed back outlives the call. It is a JSON null: `nodes` turns
        // it into an empty list and `findNode` into no match, but it has no members to index. The
        // failure recorded below is non-fatal, so the test runs on with this value.
        static rapidjson::Document empty;
        if (i < lines.size()) return lines[i];
        ADD_FAILURE() << "no JSON line " << i << " in:\n" << out << "\nstderr:\n" << err;
        return empty;
    }
};

// Tests go through `play` when the run should exit with 0 and through `run` when the exit status
// is itself under test. Both work inside `m_dir`, where the script file, the store and the
// pictures of one test lie together.
class Scenario : public scenario_test::ScenarioTest {
protected:
    Scenario() : ScenarioFixture("pelmora-scenario") {}
    void SetUp() override {
        ScenarioFixture::SetUp();
        // Set after the base class's SetUp, since the path is built on `m_dir`. Only the path is
        // formed here; a test that plants files in the folder first creates it itself.
        dataDir = m_dir / "data";
    }

    // Runs pelmora with `args` and, when `script` is given, --headless --script <file> and the
    // test's data folder and resources.
    Result run(std::vector<std::string> args, const std::string* script = nullptr) {
        // Without a script no data folder or resources are passed either, so a caller that starts
        // the game that way must add those flags itself.
        if (script) {
            std::vector<std::string> head =
                pelmora_process::ScriptArgs(m_dir / "script.txt", *script, dataDir);
            // The script's flags go in front, so the test's own flags keep their order after them.
            args.insert(args.begin(), head.begin(), head.end());
        }
        // Result adds no fields or constructors, so these braces initialise its Run base straight
        // from the returned run. Declaring a constructor in Result would stop this from compiling.
        return {pelmora_process::RunPelmora(std::move(args), m_dir)};
    }
    Result play(const std::string& script, std::vector<std::string> args = {}) {
        Result r = run(std::move(args), &script);
        // An EXPECT, because the fatal ASSERT macros only work in functions that return void. The
        // caller still gets the result and can check the number of lines.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    }

    fs::path dataDir;
};

// Names of the nodes a dump lists, in its order. Anything that is not an object with "nodes" gives
// an empty list, so a check that a name is absent also holds for a missing dump; the failure then
// comes from `Result::line`.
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
    // Takes the null that `Result::line` returns for a missing line. The node itself is tried
    // before its children, and every object visited must carry a "children" array. The pointer
    // returned points into the caller's document and is good only as long as that lives.
    if (!node.IsObject()) return nullptr;
    if (match(node)) return &node;
    for (const auto& child : node["children"].GetArray()) {
        if (const rapidjson::Value* found = findNode(child, match)) return found;
    }
    return nullptr;
}

// Whole-name match, for classes whose dumped name is known exactly; `classHas` below is the looser
// test.
bool isClass(const rapidjson::Value& node, const char* name) {
    return std::strcmp(node["class"].GetString(), name) == 0;
}

// Matches a part of the name, so "Label" finds any class with that text somewhere in its name.
bool classHas(const rapidjson::Value& node, const char* part) {
    return std::strstr(node["class"].GetString(), part) != nullptr;
}

// Compares the dumped position with a tolerance on each axis: 80.004 passes for 80, 80.02 does
// not.
bool at(const rapidjson::Value& node, double x, double y) {
    return std::abs(node["position"]["x"].GetDouble() - x) < 0.01 &&
           std::abs(node["position"]["y"].GetDouble() - y) < 0.01;
}

// What a classic game and a level have in common. CPlayerLife, GetPlayTime and GameHint differ
// between the two modes, so the tests check those by name.
const char* const kPlayComponents[] = {"CGameMain",    "CEffectMgr", "CPlayerScore", "CItemManage",
                                       "CFruitManage", "CPlayer",    "AdvScene"};

}  // namespace

TEST_F(Scenario, ClassicStartIsPausedWithItsButtonAndBestScoreUntilGameMain) {
    // Gives four output lines: 0 is the dump at frame 1, 1 the dump two seconds later, 2 the tree,
    // and 3 the dump after GameMain was posted.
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
    // -1 means that no level is being played. The main menu reports the same value, so the scene
    // has to be checked as well.
    EXPECT_EQ(first["globals"]["g_iLevel"].GetInt(), -1);
    EXPECT_TRUE(first["globals"]["g_nPause"].GetBool());
    EXPECT_FALSE(first["globals"]["g_bGameEnd"].GetBool());
    std::vector<std::string> list = nodes(first);
    for (const char* name : kPlayComponents) EXPECT_TRUE(contains(list, name)) << name;
    EXPECT_TRUE(contains(list, "CPlayerLife"));
    EXPECT_FALSE(contains(list, "GetPlayTime"));
    EXPECT_FALSE(contains(list, "GameHint"));

    const auto& later = r.line(1);
    // One frame, then two seconds at 60 frames a second: 1 + 2 * 60 = 121, which puts the game
    // clock at 121 / 60, about 2.017 s.
    EXPECT_EQ(later["frame"].GetUint64(), 121u);
    EXPECT_NEAR(later["time"].GetDouble(), 121.0 / 60.0, 1e-4);
    EXPECT_TRUE(later["globals"]["g_nPause"].GetBool()) << "a classic game waits for its start";

    const auto& tree = r.line(2);
    const auto* game = findNode(tree, [](const auto& n) { return isClass(n, "CGameMain"); });
    ASSERT_NE(game, nullptr);
    // The label hangs 100 below the top of the visible area, so its place is worked out from the
    // height in the dump and not from a fixed number.
    double h = first["visible"]["h"].GetDouble();
    EXPECT_NE(
        findNode(*game, [](const auto& n) { return classHas(n, "MenuItem") && at(n, 80, 100); }),
        nullptr)
        << "pause button";
    // Looks only at the direct children of CGameMain, and one child must meet all three
    // conditions: a label, at that place, with z 4.
    bool bestScore = false;
    for (const auto& child : (*game)["children"].GetArray())
        bestScore |= classHas(child, "Label") && at(child, 80, h - 100) && child["z"].GetInt() == 4;
    EXPECT_TRUE(bestScore) << "best-score label at (80, H - 100), z 4";

    EXPECT_FALSE(r.line(3)["globals"]["g_nPause"].GetBool()) << "GameMain starts the game";
}

// The counterpart of the classic start: the number after "level:" arrives unchanged in g_iLevel,
// the clock and the hint are there, and the life display is not.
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

    // The tree is searched for the play scene first, so that a label elsewhere cannot fail the
    // check. The loop then covers direct children only, where the classic start has its best-score
    // label.
    const auto* game = findNode(r.line(1), [](const auto& n) { return isClass(n, "CGameMain"); });
    ASSERT_NE(game, nullptr);
    for (const auto& child : (*game)["children"].GetArray())
        EXPECT_FALSE(classHas(child, "Label")) << "no best-score label in the level mode";
}

// With no --start flag the first frame already shows the main menu.
TEST_F(Scenario, NormalStartRunsTheMenu) {
    Result r = play("frames 1\ndump\n");
    EXPECT_STREQ(r.line(0)["scene"].GetString(), "CGameMenu");
    EXPECT_EQ(r.line(0)["globals"]["g_iLevel"].GetInt(), -1);
}

TEST_F(Scenario, ATapOnThePauseButtonGoesThroughTheRealInputPath) {
    // A wide window, so a wrong design-to-window conversion would miss the button. The gift
    // offer guards the play scene until it goes.
    Result r = play("frames 1\npost AdvLayer\ntap 80 100\nframes 1\ndump\n",
                    {"--start", "classic", "--window", "1280x720"});
    EXPECT_TRUE(contains(nodes(r.line(0)), "CPauseScene")) << r.out;
}

// The pressable things of a dump, as "image@x,y" (image "null" for an unnamed one).
std::vector<std::string> buttons(const rapidjson::Value& dump) {
    std::vector<std::string> out;
    for (const auto& b : dump["buttons"].GetArray()) {
        char at[64];
        // %g keeps six significant digits and drops trailing zeros, so 1057.7778 prints as 1057.78
        // and 80.0 as 80. The expected strings in the press test rely on this form.
        std::snprintf(at, sizeof at, "@%g,%g", b["x"].GetDouble(), b["y"].GetDouble());
        out.push_back((b["image"].IsNull() ? std::string("null") : b["image"].GetString()) + at);
    }
    return out;
}

// The same list as `buttons` without the positions, for tests that only ask whether a picture can
// be pressed.
std::vector<std::string> images(const rapidjson::Value& dump) {
    std::vector<std::string> out;
    for (const auto& b : dump["buttons"].GetArray())
        out.push_back(b["image"].IsNull() ? "null" : b["image"].GetString());
    return out;
}

// A classic game opens behind its gift offer, whose guard covers the pause button until the
// offer goes.
TEST_F(Scenario, PressTapsWhatATouchWouldReachByItsPictureAndTheDumpListsIt) {
    // A wide window, so a wrong design-to-window conversion would miss the button.
    Result r = play(
        "frames 1\ndump\npost AdvLayer\nframes 1\ndump\npress PauseScene/PauseBt.png\n"
        "frames 1\ndump\n",
        {"--start", "classic", "--window", "1280x720"});
    // The three dumps show the scene under its guard, after the offer has gone, and after the
    // press.
    ASSERT_EQ(r.lines.size(), 3u) << r.out << r.err;
    EXPECT_TRUE(contains(nodes(r.line(0)), "AdvScene"));
    EXPECT_FALSE(contains(images(r.line(0)), "PauseScene/PauseBt.png")) << "under the guard";

    const auto& open = r.line(1);
    // The item bar (drawn over the pause button) lists its buttons first, the last added on top.
    const std::vector<std::string> pressable = {
        "GameItem/Item_1.png@80,250", "GameItem/Item_4.png@1057.78,400",
        "GameItem/Item_3.png@1057.78,250", "GameItem/Item_2.png@1057.78,100",
        "PauseScene/PauseBt.png@80,100"};
    // Compares whole lists, so order and number count as well as place. The right-hand column is
    // 80 in from the edge: 1137.78 - 80 = 1057.78.
    EXPECT_EQ(buttons(open), pressable);
    for (const auto& b : open["buttons"].GetArray()) {
        EXPECT_GT(b["w"].GetDouble(), 10.0);
        EXPECT_GT(b["h"].GetDouble(), 10.0);
    }
    EXPECT_TRUE(contains(nodes(r.line(2)), "CPauseScene")) << r.out;
}

// The play scene's gift offer grows in over 0.3 s, its close button with it: a press in the
// first frame must land where the button is when the touch arrives, not where it was.
TEST_F(Scenario, PressFollowsAButtonThatIsStillGrowingIn) {
    // At 60 frames a second 0.3 s is 18 frames, so this press comes at the very start of the
    // growth, when the button is far from its final size.
    Result r =
        play("frames 1\npress BuyScene/Cancel.png\nframes 1\ndump\n", {"--start", "classic"});
    ASSERT_EQ(r.lines.size(), 1u) << r.out << r.err;
    EXPECT_FALSE(contains(nodes(r.line(0)), "AdvScene")) << "the close button was pressed";
    EXPECT_FALSE(r.line(0)["globals"]["g_nPause"].GetBool()) << "and the classic game runs";
}

// Each case gets its own run, because a failed press ends the script. `before` sets the scene
// after the first frame, and `says` is the text expected on stderr right after "press: ".
TEST_F(Scenario, PressOfAPictureNobodyCanPressStopsWithStatusThreeAndSaysWhatCan) {
    struct Case {
        const char* before;
        const char* press;
        std::string says;
    };
    // Takes the gift offer away and lets a frame pass, so that its guard no longer hides the
    // buttons beneath.
    const char* kOfferGone = "post AdvLayer\nframes 1\n";
    // What a classic game offers to press once its offer has gone: the item bar, then the pause.
    const std::string pressable =
        "pressable now: GameItem/Item_1.png, GameItem/Item_4.png, GameItem/Item_3.png, "
        "GameItem/Item_2.png, PauseScene/PauseBt.png;";
    // Three ways to fail: a picture that is not on screen, a second copy where only one exists,
    // and a button that is there but lies under the guard. The last case checks the message only
    // up to "now" and leaves open what the offer itself lets one press.
    const Case cases[] = {
        {kOfferGone, "press GameEnd/ReStare.png",
         "no 'GameEnd/ReStare.png' can be pressed now; " + pressable},
        {kOfferGone, "press PauseScene/PauseBt.png 2",
         "no 2nd 'PauseScene/PauseBt.png' can be pressed now (1 can); " + pressable},
        {"", "press PauseScene/PauseBt.png", "no 'PauseScene/PauseBt.png' can be pressed now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        std::string script = std::string("frames 1\n") + c.before + c.press + "\ndump\n";
        // Uses `run` because `play` would count the exit status 3 as a failure.
        Result r = run({"--start", "classic"}, &script);
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_NE(r.err.find("press: " + c.says), std::string::npos) << r.err;
        EXPECT_TRUE(r.lines.empty()) << "the script stops at the press: " << r.out;
    }
}

// A long run (a soak) is ended by a signal, and must still shut down as at a script's end, so
// that a sanitizer's leak check runs.
TEST_F(Scenario, ASignalStopsAHeadlessRunBeforeItsNextFrameAndItShutsDownCleanly) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // This file is the sign that the run is under way: it appears once the first dump is
        // written. Signalling earlier could hit the process while it is still starting and test
        // something else.
        const fs::path up = m_dir / ("up" + std::to_string(signal) + ".jsonl");
        // The wait is 100000 * 60 = 6,000,000 frames, there to keep the run busy until the signal
        // comes. The first dump goes to the file, so any line on stdout would have to come from
        // the last one.
        std::string script = "frames 1\ndump " + up.string() + "\nwait 100000\ndump\n";
        bool sent = false;
        pelmora_process::Run r = pelmora_process::RunPelmora(
            pelmora_process::ScriptArgs(m_dir / "script.txt", script, dataDir), m_dir, "",
            pelmora_process::kDeadline, [&](pid_t pid) {
                // The callback can be called many times during the run. `sent` turns true only
                // when kill succeeds, so a failed attempt is tried again and a successful one is
                // not repeated.
                if (!sent && fs::exists(up)) sent = kill(pid, signal) == 0;
            });
        EXPECT_TRUE(sent);
        // The shell's convention for a run ended by a signal: 128 + 15 = 143 for SIGTERM, 128 + 2
        // = 130 for SIGINT.
        EXPECT_EQ(r.exitCode, 128 + signal) << r.err;
        EXPECT_NE(r.err.find("headless: stopped by signal " + std::to_string(signal)),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(r.lines.empty()) << "the script's last dump never runs: " << r.out;
    }
}

// Escape closes the popup on top as its close button would: the play scene's gift offer goes
// and, in a classic game, play starts. With no popup left it presses the pause button.
TEST_F(Scenario, TheBackKeyClosesTheGiftOfferThroughItsCloseButton) {
    // Half a second is past the offer's 0.3 s of growth, so it stands fully open when the first
    // Escape arrives. The pause flag should then read true, false, true over the three dumps.
    Result r = play("wait 0.5\ndump\nkey escape\nframes 1\ndump\nkey escape\nframes 1\ndump\n",
                    {"--start", "classic"});
    ASSERT_EQ(r.lines.size(), 3u) << r.out << r.err;
    EXPECT_TRUE(contains(nodes(r.line(0)), "AdvScene"));
    EXPECT_TRUE(r.line(0)["globals"]["g_nPause"].GetBool());
    // Checked in both later dumps, so the second Escape must not bring the offer back.
    for (size_t i : {1u, 2u}) EXPECT_FALSE(contains(nodes(r.line(i)), "AdvScene")) << i;
    EXPECT_FALSE(r.line(1)["globals"]["g_nPause"].GetBool());
    EXPECT_TRUE(contains(images(r.line(1)), "PauseScene/PauseBt.png")) << "no guard left";
    EXPECT_TRUE(contains(nodes(r.line(2)), "CPauseScene"));
    EXPECT_TRUE(r.line(2)["globals"]["g_nPause"].GetBool());
}

// The first start replaces the menu and the second a running level. The level number must go from
// 2 back to -1 and the clock must vanish, which shows that nothing of the level is carried into
// the classic game.
TEST_F(Scenario, StartReplacesTheRunningSceneByANewGameOfThatMode) {
    Result r = play("frames 1\nstart level:2\nframes 1\ndump\nstart classic\nframes 1\ndump\n");
    ASSERT_EQ(r.lines.size(), 2u) << r.out << r.err;
    const auto& level = r.line(0);
    EXPECT_STREQ(level["scene"].GetString(), "CGameMain");
    EXPECT_EQ(level["globals"]["g_iLevel"].GetInt(), 2);
    EXPECT_TRUE(contains(nodes(level), "GetPlayTime"));
    const auto& classic = r.line(1);
    EXPECT_STREQ(classic["scene"].GetString(), "CGameMain");
    EXPECT_EQ(classic["globals"]["g_iLevel"].GetInt(), -1);
    EXPECT_TRUE(contains(nodes(classic), "CPlayerLife"));
    EXPECT_FALSE(contains(nodes(classic), "GetPlayTime"));
}

TEST_F(Scenario, AWideWindowGetsTheFixedWidthDesignResolution) {
    Result r = play("frames 1\ndump\n", {"--window", "1280x720"});
    const auto& d = r.line(0);
    // For this window the height is 640 and the width follows from its shape: 640 * 1280 / 720 =
    // 1137.78. The visible area is the same size, so nothing is cropped.
    EXPECT_NEAR(d["design"]["w"].GetDouble(), 1137.78, 0.01);
    EXPECT_NEAR(d["design"]["h"].GetDouble(), 640.0, 0.01);
    EXPECT_NEAR(d["visible"]["w"].GetDouble(), 1137.78, 0.01);
    EXPECT_NEAR(d["visible"]["h"].GetDouble(), 640.0, 0.01);
}

TEST_F(Scenario, AShotWritesAPngOfTheWindowSize) {
    // Neither folder is created by the test, so the run has to make both before it can write the
    // picture.
    fs::path png = m_dir / "shots" / "sub" / "play.png";
    Result r = play("frames 2\nshot " + png.string() + "\n",
                    {"--start", "classic", "--window", "320x180"});
    std::string bytes = ReadFile(png);
    // Twenty-four bytes reach just past the size in a PNG: 8 of signature, 4 of chunk length, 4 of
    // chunk type, then width at offset 16 and height at 20.
    ASSERT_GE(bytes.size(), 24u) << r.err;
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // PNG stores its numbers with the high byte first: 0, 0, 1, 64 reads as 256 + 64 = 320. The
    // casts matter where char is signed, since a byte of 128 or more would otherwise spread its
    // sign over the higher bits.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), 320u);
    EXPECT_EQ(be32(20), 180u);
}

// A shot, like dump and tree, is written only to a regular file or a terminal; a FIFO that
// nobody reads would otherwise hold the run at its open.
TEST_F(Scenario, AShotToAFifoOrADeviceStopsWithStatusFourAtOnce) {
    // One FIFO stays without a reader and the other gets one. Opening the second for writing would
    // succeed at once, so only a check of the file's type can refuse it.
    const fs::path fifo = m_dir / "shot.fifo", readFifo = m_dir / "read.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(readFifo.c_str(), 0600), 0);
    // O_NONBLOCK lets this open return although nobody has the FIFO open for writing; a plain open
    // would hold the test here.
    const int reader = ::open(readFifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const fs::path& target : {fifo, readFifo, fs::path("/dev/null")}) {
        SCOPED_TRACE(target.string());
        std::string script = "frames 1\nshot " + target.string() + "\nframes 1\ndump\n";
        Result r = run({"--start", "classic", "--window", "320x180"}, &script);
        EXPECT_EQ(r.exitCode, 4) << r.err;
        EXPECT_NE(r.err.find("cannot write '" + target.string() + "'"), std::string::npos) << r.err;
        EXPECT_TRUE(r.lines.empty()) << "the script stops at the shot: " << r.out;
    }
    char byte = 0;
    // A read gives 0 when there is no writer and -1 when there is one but no data. Only a byte
    // that got through would give 1.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing reaches the FIFO";
    ::close(reader);
}

// Headless frames are rasterised only for a shot: taking shots must change neither the game nor
// what a later shot shows.
TEST_F(Scenario, ShotsInBetweenChangeNoDumpAndNoLaterShot) {
    const std::vector<std::string> args = {"--start", "classic", "--window", "320x180"};
    // Builds the same game script with or without shots: `shotEvery` 0 takes none but the last, 7
    // takes them at frames 7, 14 and so on to 119. The tag keeps the two runs' pictures apart.
    auto script = [&](const std::string& tag, int shotEvery) {
        std::string text = "post AdvLayer\npost GameMain\nautoplay on\n";
        for (int frame = 1; frame <= 120; ++frame) {
            text += "frames 1\n";
            if (shotEvery > 0 && frame % shotEvery == 0)
                text += "shot " + (m_dir / (tag + "-" + std::to_string(frame) + ".png")).string() +
                        "\n";
            if (frame % 20 == 0) text += "dump\ntree\n";
        }
        return text + "shot " + (m_dir / (tag + "-end.png")).string() + "\n";
    };
    const Result plain = play(script("plain", 0), args);
    const Result shots = play(script("shots", 7), args);
    // A dump and a tree at every 20th of 120 frames: 6 * 2 = 12 lines.
    ASSERT_EQ(plain.lines.size(), 12u) << plain.err;
    EXPECT_EQ(plain.out, shots.out);
    const std::string last = ReadFile(m_dir / "plain-end.png");
    // Without this, two empty reads would pass as equal pictures.
    ASSERT_FALSE(last.empty());
    EXPECT_TRUE(last == ReadFile(m_dir / "shots-end.png"));
    // Shots of different moments differ: each reads its own frame, not a stale one.
    EXPECT_FALSE(ReadFile(m_dir / "shots-7.png") == ReadFile(m_dir / "shots-119.png"));
}

TEST_F(Scenario, StatsShowTheReadoutAndLogTheRunsFrameTimesAtExit) {
    // Plays the same 30 frames each time, so the runs differ only in the flags given and the
    // picture's name. It returns stderr, where the frame times are logged.
    auto shot = [&](const std::string& name, std::vector<std::string> args) {
        args.insert(args.end(), {"--start", "classic", "--window", "320x180"});
        return play("frames 30\nshot " + (m_dir / name).string() + "\n", args).err;
    };
    const std::string plain = shot("plain.png", {});
    const std::string stats = shot("stats.png", {"--stats"});
    EXPECT_EQ(plain.find("frame time over"), std::string::npos) << plain;
    // Times are taken between frames, so 30 frames give 29 of them.
    EXPECT_NE(stats.find("frame time over 29 frames: median "), std::string::npos) << stats;
    EXPECT_NE(stats.find(" ms, p99 "), std::string::npos) << stats;
    const std::string plainShot = ReadFile(m_dir / "plain.png");
    ASSERT_FALSE(plainShot.empty());
    EXPECT_FALSE(plainShot == ReadFile(m_dir / "stats.png")) << "the readout is in the picture";
}

TEST_F(Scenario, AWindowEndsAfterTheFramesAskedForAndLogsThemWithStats) {
    // No script, so this opens a real window, and the data folder and resources have to be passed
    // by hand. Three frames make two frame times.
    Result r = run({"--quit-after-frames", "3", "--stats", "--data-dir", dataDir.string(),
                    "--resources", PELMORA_TEST_RESOURCES});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("frame time over 2 frames"), std::string::npos) << r.err;
    // Headless, the limit ends the script like the game's own end of the main loop.
    Result h = play("frames 10\ndump\n", {"--quit-after-frames", "4"});
    EXPECT_TRUE(h.lines.empty()) << h.out;
    EXPECT_NE(h.err.find("ended its main loop before line 2"), std::string::npos) << h.err;
}

// "-" and /dev/stdin read the script from standard input, bounded as a file; a script file
// that is another FIFO or a device is still refused, as nothing says it will ever end.
TEST_F(Scenario, AScriptIsReadFromStandardInputButNotFromOtherFifosOrDevices) {
    // Nobody ever writes to this FIFO, so a run that simply opened it to read would hang instead
    // of refusing it.
    const fs::path fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string script = "frames 1\ndump\n";
    // One byte over the limit of 4 * 1024 * 1024 = 4194304, the smallest input that must be turned
    // down.
    const std::string overCap(4 * 1024 * 1024 + 1, '#');
    struct Case {
        std::string path;
        std::optional<std::string> input;  // piped in; none: the test's own stdin
        int status;
        std::string says;  // on stderr; empty: the dump of frame 1 on stdout
    };
    const Case cases[] = {
        {"-", script, 0, ""},
        {"/dev/stdin", script, 0, ""},
        {"-", "frames 1\nbogus\n", 2, "(standard input):2: unknown command 'bogus'"},
        {"-", overCap, 2, "(standard input): cannot read the script (over the limit of 4194304"},
        {fifo.string(), std::nullopt, 2, "a FIFO, not a regular file"},
        {"/dev/zero", std::nullopt, 2, "a character device, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.input ? " piped" : ""));
        // Calls RunPelmora directly, since `run` always writes its script to a file and has no way
        // to pipe one in.
        pelmora_process::Run r =
            pelmora_process::RunPelmora({"--headless", "--script", c.path, "--data-dir",
                                         dataDir.string(), "--resources", PELMORA_TEST_RESOURCES},
                                        m_dir, "", pelmora_process::kDeadline, {}, c.input);
        EXPECT_EQ(r.exitCode, c.status) << r.err;
        if (c.says.empty()) {
            ASSERT_EQ(r.lines.size(), 1u) << r.out << r.err;
            EXPECT_EQ(r.lines[0]["frame"].GetInt(), 1);
        } else {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            EXPECT_TRUE(r.lines.empty()) << r.out;
        }
    }
}

TEST_F(Scenario, DumpAndTreeAppendToAFile) {
    fs::path out = m_dir / "out" / "state.jsonl";
    // The first dump comes before any frame and so reports frame 0. If each command opened the
    // file afresh instead of appending, only the tree would be left.
    Result r = play("dump " + out.string() + "\nframes 1\ndump " + out.string() + "\ntree " +
                    out.string() + "\n");
    EXPECT_TRUE(r.out.empty()) << r.out;
    std::istringstream lines(ReadFile(out));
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
    std::string file = (m_dir / "script.txt").string();
    EXPECT_NE(r.err.find(file + ":3: unknown command 'bogus'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(file + ":4:"), std::string::npos) << r.err;
    EXPECT_TRUE(r.lines.empty()) << "nothing may run: " << r.out;
}

// The two spaces put before each name match an indented entry of the list, not a flag mentioned in
// running text after a single space.
TEST_F(Scenario, HelpListsEveryFlag) {
    Result r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* flag :
         {"--help", "--headless", "--script", "--window", "--fullscreen", "--data-dir",
          "--resources", "--start", "--log-level", "--time-service"})
        EXPECT_NE(r.out.find(std::string("  ") + flag), std::string::npos) << flag;
}

// Each message must contain the name of the flag at fault, which is the first item of every case.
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
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before the game starts.
    std::ofstream(dataDir / "settings.db") << "this is not a database, it is a shopping list\n";
    Result r = play("frames 1\ndump\n");
    ASSERT_EQ(r.lines.size(), 1u) << r.err;
    EXPECT_TRUE(r.line(0)["store"].IsObject());
    // A fresh store: only what start-up writes to every new one, the open first level.
    EXPECT_EQ(r.line(0)["store"].MemberCount(), 1u);
    EXPECT_EQ(r.line(0)["store"]["Pass_Level"].GetInt(), 1);
    bool movedAside = false;
    // rfind with position 0 asks whether the name starts with this prefix; whatever follows it is
    // left open.
    for (const auto& entry : fs::directory_iterator(dataDir))
        movedAside |= entry.path().filename().string().rfind("settings.db.corrupt-", 0) == 0;
    EXPECT_TRUE(movedAside);
    EXPECT_NE(r.err.find("settings.db"), std::string::npos) << "a log line names the file";
}

TEST_F(Scenario, AConfigFileWithAnUnknownKeyIsWarnedAboutByLine) {
    fs::create_directories(m_dir / "config" / "pelmora");
    std::ofstream(m_dir / "config" / "pelmora" / "config")
        << "time_service = http://127.0.0.1:9\nsparkles = on\n";
    Result r = play("frames 1\n");
    EXPECT_NE(r.err.find("config:2: unknown key 'sparkles'"), std::string::npos) << r.err;
}
