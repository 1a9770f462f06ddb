// A headless script means the same thing on any machine: the image and sheet decodes that the
// loading screen and every screen after it start on worker threads complete on the frame after
// they were started, however long the workers take. The same script run on a quiet machine and
// beside a busy loop on every core writes the same bytes.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/scenarios/scenario_test.h"

namespace {

using scenario_test::FindClass;
using scenario_test::kCloseOffer;
using scenario_test::kTapHint;
using scenario_test::Launch;
using scenario_test::Outcome;

const char* const kCloseSign = "press SignDay/Cancel.png\nframes 1\n";

// The first crossing of the loading screen decodes its pictures on the workers; only trees are
// written there, since the main menu read the real clock at start-up. Back on a new main menu
// the clock is pinned, so the dumps from then on (their clock, the sign-in day saved) are the
// same on any day. Then level 1 played to its end screen and a classic game to its own.
std::string Script() {
    return std::string("frames 1\n") + kCloseOffer +
           "press GameMenu/GameState.png\n"
           "frames 1\ntree\n"  // the loading layer over the menu
           "wait 4\ntree\n" +  // the mode select, with no settle before it
           kCloseOffer +
           kCloseSign +
           "time 2100000000\n"
           "press GameMenu/GameExit.png\nwait 1.1\n" +
           kCloseOffer + "press GameMenu/GameState.png\nwait 4\ndump\n" + kCloseOffer + kCloseSign +
           "press GameSelect/Level.png\nwait 1.5\n"
           "press LevelSelect/ToPlaySelect.png\nwait 1.5\n" +
           kCloseOffer + kTapHint + "autoplay on\nwait 62\nautoplay off\ndump\ntree\n" +
           "start classic\nframes 1\n" + kCloseOffer +
           "autoplay on\nwait 3\nautoplay off\nwait 12\ndump\ntree\n";
}

// Keeps every core spinning while it lives.
class BusyCores {
public:
    BusyCores() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!m_stop.load(std::memory_order_relaxed)) spin = spin + 1;
            });
    }
    ~BusyCores() {
        m_stop = true;
        for (std::thread& t : m_threads) t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// "line N: <a>\n   vs: <b>" for the first line where two outputs part, or empty.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream inA(a), inB(b);
    std::string lineA, lineB;
    for (int n = 1;; ++n) {
        const bool moreA = bool(std::getline(inA, lineA));
        const bool moreB = bool(std::getline(inB, lineB));
        if (!moreA && !moreB) return "";
        if (!moreA) lineA = "(end)";
        if (!moreB) lineB = "(end)";
        if (lineA != lineB) return "line " + std::to_string(n) + ": " + lineA + "\n   vs: " + lineB;
    }
}

class ReproducibleRuns : public scenario_test::ScenarioTest {
protected:
    ReproducibleRuns() : scenario_test::ScenarioTest("pelmora-reproducible") {}
};

TEST_F(ReproducibleRuns, AScriptWritesTheSameBytesOnAQuietMachineAndWithEveryCoreBusy) {
    const Launch launch = Launch().in("844x390").withOwnData();
    const Outcome quiet = runScript(Script(), launch);
    Outcome busy;
    {
        BusyCores cores;
        busy = runScript(Script(), launch);
    }

    // Where the script should have gone, so that two runs gone wrong the same way do not pass.
    ASSERT_EQ(quiet.lines.size(), 7u) << quiet.out << quiet.err;
    EXPECT_NE(FindClass(quiet.lines[0], "CGameLoading"), nullptr) << "the loading layer shows";
    EXPECT_STREQ(quiet.lines[1]["class"].GetString(), "CGameSelect")
        << "the loading screen led on to the mode select without a settle";
    EXPECT_STREQ(quiet.lines[2]["scene"].GetString(), "CGameSelect");
    ASSERT_TRUE(quiet.lines[3]["end"].IsObject());
    EXPECT_STREQ(quiet.lines[3]["end"]["kind"].GetString(), "level");
    ASSERT_TRUE(quiet.lines[5]["end"].IsObject());
    EXPECT_STREQ(quiet.lines[5]["end"]["kind"].GetString(), "classic");

    EXPECT_EQ(FirstDifference(quiet.out, busy.out), "");
    EXPECT_TRUE(quiet.out == busy.out) << "the outputs differ byte for byte";
}

}  // namespace
