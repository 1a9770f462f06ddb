// The level clock and the item bar through the real executable: the clock's dump while a level
// game runs, and the item buttons tapped where they stand.
//
// A level game is started without touching its hint: "LevelHint" marks the hint as gone for
// the play scene and "GameMain" resumes play (the hint picture stays up); a classic game as the
// play scenarios start theirs.
#include <cstdio>
#include <string>
#include <vector>

#include "scenarios/test_play_harness.h"

namespace {

using Outcome = pelmora_process::Run;

const std::string kStartLevel = "frames 2\npost AdvLayer\npost LevelHint\npost GameMain\n";

// The play scenarios' scratch folder, with games of either mode.
class ItemScenario : public play_test::PlayScenario {
protected:
    // Runs `script` on a game started with `start` ("classic" or "level:N"), with the data
    // folder `data` (kept between runs of one test). Fails the test unless it exits with 0.
    Outcome playGame(const std::string& start, const std::string& script,
                     const std::string& data = "data") {
        const std::string n = std::to_string(++m_runs);
        std::vector<std::string> args =
            pelmora_process::ScriptArgs(m_dir / ("script" + n + ".txt"), script, m_dir / data);
        args.insert(args.end(), {"--start", start, "--window", "480x320", "--log-level", "warn"});
        Outcome run = pelmora_process::RunPelmora(std::move(args), m_dir, n);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run;
    }
};

TEST_F(ItemScenario, TheLevelDumpFollowsTheClockAndIsNullInAClassicGame) {
    Outcome run = playGame("level:1", kStartLevel + "dump\nwait 1.05\ndump\n");
    ASSERT_EQ(run.lines.size(), 2u) << run.err;
    const rapidjson::Value& before = run.lines[0]["level"];
    ASSERT_TRUE(before.IsObject()) << run.out;
    const rapidjson::Value& task = before["task"];
    // The level's time limit, or the clock's 60 s for a level without a task record.
    const float limit = task.IsObject() ? task["time"].GetFloat() : 60.f;
    if (task.IsObject()) {
        EXPECT_EQ(task["stars"].Size(), 3u);
        EXPECT_TRUE(task["bombs"].IsInt());
        EXPECT_GT(task["speed"].GetFloat(), 0.f);
    }
    EXPECT_FLOAT_EQ(before["time_left"].GetFloat(), limit);
    const int whole = int(limit);
    char first[16], next[16];
    std::snprintf(first, sizeof first, "%d : %02d", whole / 60, whole % 60);
    std::snprintf(next, sizeof next, "%d:%02d", int(limit - 1.f) / 60, int(limit - 1.f) % 60);
    EXPECT_STREQ(before["text"].GetString(), first);
    EXPECT_FALSE(before["game_over"].GetBool());

    const rapidjson::Value& after = run.lines[1]["level"];
    EXPECT_FLOAT_EQ(after["time_left"].GetFloat(), limit - 1.f);
    EXPECT_STREQ(after["text"].GetString(), next);

    Outcome classic = playGame("classic", play_test::kStartPlay + "dump\n");
    ASSERT_EQ(classic.lines.size(), 1u) << classic.err;
    EXPECT_TRUE(classic.lines[0]["level"].IsNull());
}

}  // namespace
