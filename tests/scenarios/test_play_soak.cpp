// Five minutes of classic play by the autoplayer, headless, in a small window (the drawing of a
// full-size window is most of a headless frame's cost and is not what this looks at). The run
// must end cleanly (a sanitizer build reports any fault in the exit status and on stderr), the
// game must still be going after the first two minutes, and the player must have scored and
// made combos: a frame in which the score jumps by 5 or more is a combo being paid.
#include <string>

#include "scenarios/test_play_harness.h"

namespace play_test {

TEST_F(PlayScenario, TheAutoplayerPlaysFiveMinutesOfClassicWithoutAFault) {
    constexpr int kWatchedFrames = 3600;  // the first minute, frame by frame
    std::string script = kStartPlay + "autoplay on\n";
    for (int i = 0; i < kWatchedFrames; ++i) script += "frames 1\ndump\n";
    script += "wait 60\ndump\nwait 180\ndump\nautoplay off\n";
    Outcome r = play(script, "320x180");
    ASSERT_EQ(r.lines.size(), size_t(kWatchedFrames + 2)) << r.err;
    EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;

    int combos = 0;
    for (int i = 1; i < kWatchedFrames; ++i)
        combos += Score(r.lines[size_t(i)]) - Score(r.lines[size_t(i - 1)]) >= 5;
    EXPECT_GE(combos, 3) << "combos paid in the first minute";

    const rapidjson::Value& twoMinutes = r.lines[kWatchedFrames];
    EXPECT_FALSE(twoMinutes["globals"]["g_bGameEnd"].GetBool()) << "the game still goes on";
    EXPECT_GT(Score(twoMinutes), 100);

    const rapidjson::Value& last = r.lines.back();
    EXPECT_NEAR(last["time"].GetDouble(), 300.0, 0.1);
    EXPECT_GE(Score(last), Score(twoMinutes));
}

}  // namespace play_test
