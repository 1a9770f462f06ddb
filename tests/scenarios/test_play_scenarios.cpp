// The play field through the real executable: scripted swipes at fruit and bombs of the first
// waves, combos, and the two ends of a classic game.
//
// Where a swipe needs an object's place, a first run dumps it with nothing touched (or with the
// autoplayer playing, which is deterministic) and a second run swipes there: the game reseeds
// with 0 at each play scene, so both runs see the same waves.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "scenarios/test_play_harness.h"

namespace play_test {

namespace {

std::string repeat(const std::string& lines, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += lines;
    return out;
}

std::string at(float x, float y) {
    return std::to_string(x) + " " + std::to_string(y);
}

// The objects that are still on the field, by kind.
std::vector<int> visibleKinds(const rapidjson::Value& dump) {
    std::vector<int> kinds;
    for (const Object& o : Objects(dump))
        if (o.visible) kinds.push_back(o.kind);
    return kinds;
}

// Tags of the effects (CEffect) in the effects layer, in draw order.
std::vector<int> effectTags(const rapidjson::Value& tree) {
    std::vector<int> tags;
    if (const rapidjson::Value* manager = FindClass(tree, "CEffectMgr"))
        for (const auto& child : (*manager)["children"].GetArray())
            if (std::strcmp(child["class"].GetString(), "CEffect") == 0)
                tags.push_back(child["tag"].GetInt());
    return tags;
}

const rapidjson::Value* effect(const rapidjson::Value& tree, int tag) {
    if (const rapidjson::Value* manager = FindClass(tree, "CEffectMgr"))
        for (const auto& child : (*manager)["children"].GetArray())
            if (std::strcmp(child["class"].GetString(), "CEffect") == 0 &&
                child["tag"].GetInt() == tag)
                return &child;
    return nullptr;
}

}  // namespace

// The first wave of a game is a lime and a mango, thrown one tenth of a second apart.
TEST_F(PlayScenario, ASwipeThroughAFruitOfTheFirstWaveSlicesIt) {
    constexpr int kFrame = 80;  // both on their way up, well apart
    Outcome look = play(kStartPlay + "frames " + std::to_string(kFrame) + "\ndump\n");
    ASSERT_EQ(look.lines.size(), 1u) << look.err;
    const std::vector<Object> wave = Objects(look.lines[0]);
    ASSERT_EQ(wave.size(), 2u) << look.out;
    EXPECT_EQ(wave[0].kind, 2);
    EXPECT_EQ(wave[1].kind, 5);
    const Object& lime = wave[0];
    ASSERT_GT(std::fabs(lime.x - wave[1].x), 150.f) << "the test needs them apart";

    // Upwards through the lime, with it: a move per frame for a tenth of a second.
    Outcome cut =
        play(kStartPlay + "frames " + std::to_string(kFrame - 1) + "\nswipe " +
             at(lime.x, lime.y - 65.f) + " " + at(lime.x, lime.y + 65.f) + " 0.1\ndump\ntree\n");
    ASSERT_EQ(cut.lines.size(), 2u) << cut.err;
    const rapidjson::Value& d = cut.lines[0];
    EXPECT_EQ(Score(d), 1);
    EXPECT_EQ(d["play"]["misses"].GetInt(), 0);
    EXPECT_EQ(visibleKinds(d), std::vector<int>{5}) << "the lime is gone, the mango flies on";
    EXPECT_TRUE(Sounding(d, 4)) << "the wet slice";

    // Halves, then the stain, then the spray, each an effect tagged with its kind.
    const rapidjson::Value& tree = cut.lines[1];
    EXPECT_EQ(effectTags(tree), (std::vector<int>{1, 5, 3}));
    const rapidjson::Value* halves = effect(tree, 1);
    const rapidjson::Value* stain = effect(tree, 5);
    const rapidjson::Value* spray = effect(tree, 3);
    ASSERT_TRUE(halves && stain && spray);
    ASSERT_EQ((*halves)["children"].Size(), 2u);
    for (const auto& half : (*halves)["children"].GetArray()) {
        EXPECT_STREQ(half["class"].GetString(), "eng::Sprite");
        EXPECT_NEAR(half["position"]["x"].GetFloat(), lime.x, 60.f) << "near where it was cut";
    }
    ASSERT_EQ((*stain)["children"].Size(), 1u);
    EXPECT_NEAR((*stain)["children"][0]["position"]["x"].GetFloat(), lime.x, 10.f);
    EXPECT_NE(FindClass(*spray, "eng::ParticleSystem"), nullptr);
}

// The second wave (after the first has fallen) is three fruit that reach the top of their arc
// together: one stroke along them cuts all three within the combo window.
class ComboScenario : public PlayScenario {
protected:
    static constexpr int kFrame = 360;
    static constexpr int kMoves = 9;

    // The stroke: down left of the wave, one move a frame to its right.
    struct Stroke {
        float y = 0.f;
        float x0 = 0.f;
        float x1 = 0.f;
        float xAt(int move) const { return x0 + (x1 - x0) * float(move) / float(kMoves); }
    };

    Stroke findStroke() {
        Outcome look = play(kStartPlay + "frames " + std::to_string(kFrame) + "\ndump\n");
        Stroke stroke;
        if (look.lines.empty()) return stroke;
        std::vector<Object> wave;
        for (const Object& o : Objects(look.lines[0]))
            if (o.visible) wave.push_back(o);
        EXPECT_EQ(wave.size(), 3u) << look.out;
        EXPECT_EQ(look.lines[0]["play"]["misses"].GetInt(), 2) << "the first wave fell";
        float ySum = 0.f;
        stroke.x0 = 1e9f;
        stroke.x1 = -1e9f;
        for (const Object& o : wave) {
            EXPECT_LE(o.kind, 8) << "fruit only";
            ySum += o.y;
            stroke.x0 = std::min(stroke.x0, o.x - 70.f);
            stroke.x1 = std::max(stroke.x1, o.x + 70.f);
        }
        for (const Object& o : wave) EXPECT_NEAR(o.y, ySum / 3.f, 30.f) << "side by side";
        stroke.y = ySum / 3.f;
        return stroke;
    }

    // The stroke with a dump after every frame, then `after`, then dumps for `frames` frames.
    std::string strokeScript(const Stroke& s, const std::string& after, int frames) {
        std::string script = kStartPlay + "frames " + std::to_string(kFrame - 1) + "\ndown " +
                             at(s.x0, s.y) + "\nframes 1\n";
        for (int i = 1; i <= kMoves; ++i)
            script += "move " + at(s.xAt(i), s.y) + "\nframes 1\ndump\n";
        return script + after + repeat("frames 1\ndump\n", frames) + "tree\n";
    }
};

TEST_F(ComboScenario, ThreeFruitInOneSwipePayTheTierOneComboAtOnceWhenTheFingerLifts) {
    const Stroke s = findStroke();
    ASSERT_FALSE(HasFailure());
    Outcome r = play(strokeScript(s, "up " + at(s.x1, s.y) + "\nframes 1\ndump\n", 3));
    ASSERT_EQ(r.lines.size(), size_t(kMoves + 1 + 3 + 1)) << r.err;
    std::vector<int> scores;
    for (size_t i = 0; i + 1 < r.lines.size(); ++i) scores.push_back(Score(r.lines[i]));
    // During the stroke: one point a fruit, and all three cut within a few frames.
    const auto first = std::find(scores.begin(), scores.end(), 1);
    const auto third = std::find(scores.begin(), scores.end(), 3);
    ASSERT_NE(first, scores.end()) << ::testing::PrintToString(scores);
    ASSERT_LT(third - scores.begin(), kMoves) << ::testing::PrintToString(scores);
    EXPECT_LT(third - first, 12) << "inside 0.2 s";
    EXPECT_EQ(scores[kMoves - 1], 3) << "no bonus while the finger is down";
    // The frame the finger lifts: +5 for the three, with the call-out and the banner.
    const rapidjson::Value& lifted = r.lines[kMoves];
    EXPECT_EQ(Score(lifted), 8) << ::testing::PrintToString(scores);
    EXPECT_LT(kMoves - (first - scores.begin()), 12) << "paid before the window would close";
    EXPECT_TRUE(Sounding(lifted, 5)) << "the tier-1 call-out";
    EXPECT_TRUE(Sounding(lifted, 10)) << "the banner's sound";
    EXPECT_EQ(Score(r.lines[kMoves + 3]), 8) << "paid once";
    const std::vector<int> tags = effectTags(r.lines.back());
    EXPECT_EQ(std::count(tags.begin(), tags.end(), 2), 1) << "one banner";
}

// The banner opened by lifting the finger (a touch handler) lives its full 1.5 s: 90 frames
// counted from the next one, as a banner opened from a frame update does.
TEST_F(ComboScenario, BannerOfAComboClosedByLiftingTheFingerLivesNinetyFrames) {
    const Stroke s = findStroke();
    ASSERT_FALSE(HasFailure());
    // The lift frame, then trees after its 89th and 90th frames and the one after.
    const std::string after =
        "up " + at(s.x1, s.y) + "\nframes 1\ndump\nframes 88\ntree\nframes 1\ntree\nframes 1\n";
    Outcome r = play(strokeScript(s, after, 0));
    ASSERT_EQ(r.lines.size(), size_t(kMoves + 4)) << r.err;
    ASSERT_EQ(Score(r.lines[kMoves]), 8) << "the combo is paid as the finger lifts";
    auto banners = [&](size_t line) {
        const std::vector<int> tags = effectTags(r.lines[line]);
        return std::count(tags.begin(), tags.end(), 2);
    };
    EXPECT_EQ(banners(kMoves + 1), 1) << "89 frames after the lift frame";
    EXPECT_EQ(banners(kMoves + 2), 1) << "the 90th";
    EXPECT_EQ(banners(kMoves + 3), 0) << "gone after 1.5 s";
}

TEST_F(ComboScenario, AFingerThatStaysDownIsPaidWhenTheWindowCloses) {
    const Stroke s = findStroke();
    ASSERT_FALSE(HasFailure());
    // The finger rests at the end of the stroke: the window closes 0.2 s after it opened.
    Outcome r = play(strokeScript(s, "", 15));
    ASSERT_EQ(r.lines.size(), size_t(kMoves + 15 + 1)) << r.err;
    std::vector<int> scores;
    for (size_t i = 0; i + 1 < r.lines.size(); ++i) scores.push_back(Score(r.lines[i]));
    const auto first = std::find(scores.begin(), scores.end(), 1);
    const auto paid = std::find(scores.begin(), scores.end(), 8);
    ASSERT_NE(first, scores.end()) << ::testing::PrintToString(scores);
    ASSERT_NE(paid, scores.end()) << ::testing::PrintToString(scores);
    // The window's 0.2 s start after the frame of the first cut: paid twelve frames later.
    EXPECT_EQ(paid - first, 12) << ::testing::PrintToString(scores);
    EXPECT_EQ(*(paid - 1), 3);
}

TEST_F(PlayScenario, AClassicBombEndsTheGame) {
    // The autoplayer keeps the game going until a bomb turns near the top of its arc with the
    // finger up; then the finger swipes across it instead.
    constexpr int kLook = 1200;
    Outcome look = play(kStartPlay + "autoplay on\n" + repeat("frames 1\ndump\n", kLook));
    ASSERT_EQ(look.lines.size(), size_t(kLook)) << look.err;
    int frame = -1;
    Object bomb;
    for (size_t i = 0; i < look.lines.size() && frame < 0; ++i) {
        const rapidjson::Value& d = look.lines[i];
        const auto& blade = d["play"]["blade"];
        if (blade["moving"].GetBool() || blade["points"].GetInt() > 0) continue;
        for (const auto& o : d["play"]["objects"].GetArray()) {
            if (o["kind"].GetInt() == 9 && o["visible"].GetBool() && o["y"].GetFloat() > 200.f &&
                std::fabs(o["speed_y"].GetFloat()) < 6.f) {
                frame = d["frame"].GetInt();
                bomb = {9, o["x"].GetFloat(), o["y"].GetFloat(), true};
            }
        }
    }
    ASSERT_GT(frame, 0) << "no bomb near the top in the first " << kLook << " frames";
    const int score = Score(look.lines[size_t(frame - 1)]);

    Outcome r = play(kStartPlay + "autoplay on\nframes " + std::to_string(frame) +
                     "\nautoplay off\nswipe " + at(bomb.x - 110.f, bomb.y) + " " +
                     at(bomb.x + 110.f, bomb.y) + " 0.1\ndump\ntree\nwait 2\ndump\n");
    ASSERT_EQ(r.lines.size(), 3u) << r.err;
    const rapidjson::Value& blast = r.lines[0];
    EXPECT_TRUE(blast["globals"]["g_bGameEnd"].GetBool()) << "at once";
    EXPECT_TRUE(Objects(blast).empty()) << "everything in the air goes";
    EXPECT_LT(blast["play"]["misses"].GetInt(), 3) << "not before the blast has faded";
    EXPECT_FALSE(HasNode(blast, "ClassicEnd"));
    EXPECT_EQ(Score(blast), score) << "a classic bomb costs no points";
    EXPECT_TRUE(Sounding(blast, 8)) << "the boom";
    const std::vector<int> tags = effectTags(r.lines[1]);
    EXPECT_NE(std::find(tags.begin(), tags.end(), 4), tags.end()) << "the blast";

    const rapidjson::Value& end = r.lines[2];
    EXPECT_EQ(end["play"]["misses"].GetInt(), 3);
    EXPECT_TRUE(HasNode(end, "ClassicEnd"));
    EXPECT_TRUE(end["globals"]["g_nPause"].GetBool());
    EXPECT_TRUE(end["globals"]["g_bGameEnd"].GetBool());
    EXPECT_TRUE(Objects(end).empty()) << "nothing more is thrown";
}

TEST_F(PlayScenario, ThreeMissesEndTheGame) {
    // Nothing is touched: the two fruit of the first wave and the three of the second fall.
    Outcome r = play(kStartPlay + repeat("wait 0.5\ndump\n", 20));
    ASSERT_EQ(r.lines.size(), 20u) << r.err;
    int lastMisses = 0;
    std::optional<size_t> ended;
    for (size_t i = 0; i < r.lines.size(); ++i) {
        const rapidjson::Value& d = r.lines[i];
        const int misses = d["play"]["misses"].GetInt();
        EXPECT_GE(misses, lastMisses);
        EXPECT_LE(misses, 3);
        EXPECT_EQ(Score(d), 0);
        if (HasNode(d, "ClassicEnd") && !ended) {
            ended = i;
            EXPECT_EQ(misses, 3) << "the end comes with the third miss";
        }
        if (!ended) {
            EXPECT_FALSE(d["globals"]["g_bGameEnd"].GetBool()) << "at " << i;
        }
        lastMisses = misses;
    }
    ASSERT_TRUE(ended.has_value()) << "the game did not end in ten seconds";
    const rapidjson::Value& end = r.lines.back();
    EXPECT_TRUE(end["globals"]["g_nPause"].GetBool());
    EXPECT_TRUE(end["globals"]["g_bGameEnd"].GetBool());
    EXPECT_EQ(end["play"]["misses"].GetInt(), 3);
}

}  // namespace play_test

namespace play_test {

// The autoplayer is the yardstick the level table is tuned on: a level scores the same whether
// it is the first game of the process or follows others, a game of another speed among them.
// Level 16 steps every frame, the others more slowly: a fall learned on one speed and carried
// into the next game would change how it plays.
TEST_F(PlayScenario, TheAutoplayerScoresALevelAlikeInAFreshProcessAndAfterOtherGames) {
    // The level hint waits for a tap in the middle of the 480 x 320 window (960 x 640 points).
    auto game = [](int level, int seconds) {
        return "start level:" + std::to_string(level) +
               "\nframes 2\npost AdvLayer\nframes 1\ntap 480 320\nautoplay on\nwait " +
               std::to_string(seconds) + "\ndump\n";
    };
    auto scores = [&](const std::string& script) {
        const Outcome run = runScript(script, Launch().withOwnData());
        std::vector<int> out;
        for (const rapidjson::Document& d : run.lines) out.push_back(Score(d));
        return out;
    };
    // Long enough for the autoplayer to have learned the fall of level 16 well.
    const std::vector<int> fresh16 = scores(game(16, 45));
    const std::vector<int> fresh1 = scores(game(1, 20));
    ASSERT_EQ(fresh16.size(), 1u);
    ASSERT_EQ(fresh1.size(), 1u);
    ASSERT_GT(fresh16[0], 0);
    ASSERT_GT(fresh1[0], 0);
    EXPECT_EQ(scores(game(16, 45) + game(16, 45) + game(1, 20) + game(16, 45)),
              (std::vector<int>{fresh16[0], fresh16[0], fresh1[0], fresh16[0]}));
}

}  // namespace play_test
