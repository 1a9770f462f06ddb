// Every way between the screens, walked through the real executable from a fresh start with
// taps and keys only, as a player goes: the scene at each step, the transition on the way (its
// kind from the node tree, its length counted in frames), the music, the popups over each
// screen and what the gift offers on the way give. Each walk is one run with its own data
// folder; a walk is a list of steps, each step adding script lines and the checks on what those
// lines print.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "scenarios/scenario_test.h"

namespace {

using namespace scenario_test;
using Json = rapidjson::Value;

constexpr int kFps = 60;
const char* const kFade = "eng::TransitionFade";
const char* const kPageTurn = "eng::TransitionPageTurn";

std::vector<int> Items(const Json& dump) {
    std::vector<int> counts;
    for (const auto& c : dump["items"]["counts"].GetArray()) counts.push_back(c.GetInt());
    return counts;
}

// The popups and layers every check looks for.
const char* const kLayers[] = {"CGameLoading", "SignScreen",  "GameStore",
                               "MusicSetting", "CPauseScene", "AdvScene",
                               "GameHint",     "CGameEnd",    "ClassicEnd"};

// What a screen shows once it has settled: the scene, the music playing and the layers over it
// (every layer of kLayers not named is checked absent).
struct Screen {
    const char* scene;
    int music;
    std::vector<const char*> layers;
    int level = 0;  // g_iLevel to check on a play scene; 0: not checked
};

void CheckScreen(const Json& dump, const Screen& want) {
    EXPECT_STREQ(dump["scene"].GetString(), want.scene);
    EXPECT_EQ(dump["audio"]["music"].GetInt(), want.music);
    for (const char* layer : kLayers) {
        bool wanted = false;
        for (const char* w : want.layers) wanted = wanted || std::strcmp(w, layer) == 0;
        EXPECT_EQ(HasNode(dump, layer), wanted) << layer;
    }
    if (want.level != 0) {
        EXPECT_EQ(dump["globals"]["g_iLevel"].GetInt(), want.level);
    }
}

// A walk: script lines and, for the dumps and trees they print, the checks to run on them.
class Walk {
public:
    struct Printed {
        std::vector<const Json*> dumps;
        std::vector<const Json*> trees;
    };

    const std::string& script() const { return m_script; }

    // Lines whose prints are not looked at (they must print nothing).
    Walk& act(const std::string& lines) {
        m_script += lines;
        return *this;
    }

    // A look at the screen as it is now.
    Walk& look(const std::string& label, const Screen& want,
               std::function<void(const Json&)> more = {}) {
        const size_t at = m_dumps++;
        m_script += "dump\n";
        m_checks.push_back({label, [=](const Printed& p) {
                                const Json& d = *p.dumps.at(at);
                                CheckScreen(d, want);
                                if (more) more(d);
                            }});
        return *this;
    }

    // `lines` lead from the screen shown to `to` through a transition of `kind` lasting
    // `seconds`, which starts `before` seconds after them (the loading layer's wait) or at once.
    // Every frame is dumped from then until a little past the transition's end, with a tree
    // every few frames: the trees printed while the transition runs name its kind. `during`,
    // when given, looks at every dump before the transition.
    Walk& go(const std::string& label, const std::string& lines, const char* kind, double seconds,
             const Screen& to, double before = 0, std::function<void(const Json&)> during = {}) {
        m_script += lines;
        const int frames = static_cast<int>(std::lround((before + seconds) * kFps)) + 12;
        const size_t first = m_dumps;
        std::vector<std::pair<size_t, size_t>> trees;  // (tree, the dump printed just before it)
        for (int i = 0; i < frames; ++i) {
            m_script += "frames 1\ndump\n";
            if (i % 10 == 5) {
                m_script += "tree\n";
                trees.emplace_back(m_trees++, first + static_cast<size_t>(i));
            }
        }
        m_dumps += static_cast<size_t>(frames);
        m_checks.push_back(
            {label, [=](const Printed& p) {
                 int inTransition = 0, startsAt = -1, endsAt = -1;
                 for (int i = 0; i < frames; ++i) {
                     const Json& d = *p.dumps.at(first + static_cast<size_t>(i));
                     if (std::strcmp(d["scene"].GetString(), "transition") == 0) {
                         ++inTransition;
                         if (startsAt < 0) startsAt = i;
                         endsAt = i;
                     } else if (startsAt < 0 && during) {
                         during(d);
                     }
                 }
                 ASSERT_GE(startsAt, 0) << "no transition";
                 EXPECT_EQ(endsAt - startsAt + 1, inTransition)
                     << "one transition, without a break";
                 EXPECT_NEAR(inTransition, seconds * kFps, 2) << "frames of transition";
                 // Straight after the lines, or `before` seconds later.
                 EXPECT_NEAR(startsAt, before * kFps, before > 0 ? 3 : 1) << "frames before it";
                 int named = 0;
                 for (const auto& [tree, dump] : trees) {
                     if (std::strcmp((*p.dumps.at(dump))["scene"].GetString(), "transition") != 0)
                         continue;
                     EXPECT_STREQ((*p.trees.at(tree))["class"].GetString(), kind);
                     ++named;
                 }
                 EXPECT_GT(named, 0);
                 CheckScreen(*p.dumps.at(first + static_cast<size_t>(frames) - 1), to);
             }});
        return *this;
    }

    // The dump printed last so far, for `gives`.
    size_t lastDump() const { return m_dumps - 1; }

    // Between dumps `from` and `to` the inventory grew by `delta` (items 1 to 6).
    Walk& gives(const std::string& label, size_t from, size_t to, std::vector<int> delta) {
        m_checks.push_back({label, [=](const Printed& p) {
                                const std::vector<int> a = Items(*p.dumps.at(from));
                                const std::vector<int> b = Items(*p.dumps.at(to));
                                ASSERT_EQ(a.size(), delta.size());
                                ASSERT_EQ(b.size(), delta.size());
                                for (size_t i = 0; i < delta.size(); ++i)
                                    EXPECT_EQ(b[i] - a[i], delta[i]) << "item " << i + 1;
                            }});
        return *this;
    }

    // Checks on the whole run (its exit, its log).
    Walk& finally(const std::string& label, std::function<void(const Outcome&)> check) {
        m_final.push_back({label, std::move(check)});
        return *this;
    }

    void check(const Outcome& run) const {
        Printed p;
        for (const Json& line : run.lines) {
            if (line.IsObject() && line.HasMember("frame"))
                p.dumps.push_back(&line);
            else if (line.IsObject() && line.HasMember("class"))
                p.trees.push_back(&line);
        }
        ASSERT_EQ(p.dumps.size(), m_dumps) << run.err.substr(0, 4000);
        ASSERT_EQ(p.trees.size(), m_trees);
        for (const auto& [label, c] : m_checks) {
            SCOPED_TRACE(label);
            c(p);
        }
        for (const auto& [label, c] : m_final) {
            SCOPED_TRACE(label);
            c(run);
        }
    }

private:
    std::string m_script;
    size_t m_dumps = 0;
    size_t m_trees = 0;
    std::vector<std::pair<std::string, std::function<void(const Printed&)>>> m_checks;
    std::vector<std::pair<std::string, std::function<void(const Outcome&)>>> m_final;
};

// Gift contents, items 1 to 6: what accepting each offer adds.
const std::vector<int> kGift1 = {2, 1, 0, 0, 0, 0};
const std::vector<int> kGift2 = {0, 0, 1, 0, 1, 1};
const std::vector<int> kGift3 = {1, 1, 0, 1, 0, 0};
const std::vector<int> kGift4 = {2, 0, 1, 0, 0, 0};

// Once the offer's picture has grown (0.3 s), as a player waits for it.
const char* const kAcceptOffer = "wait 0.4\npress BuyScene/Buy.png\nframes 1\n";
const char* const kEscape = "key escape\nframes 1\n";
const char* const kBack = "press GameMenu/GameExit.png\n";
const char* const kSettings = "press GameMenu/Settle.png\nframes 1\n";
const char* const kCloseSettings = "press SignDay/Cancel.png\nframes 1\n";
// The sign-in screen and the store share the sound settings' close button.
const char* const kCloseSign = kCloseSettings;
// A level game played by the computer until its 60 s clock has run out and the end screen is up
// (the clock counts whole seconds of play; a few more let the last count come).
const char* const kPlayLevelOut = "autoplay on\nwait 66\nautoplay off\nframes 1\n";
// A classic game left alone: three fruit fall uncut and it ends.
const char* const kLoseClassic = "wait 12\n";
// Start: the loading layer over the menu until its pictures are in (settle) and a second more,
// taking every touch, then the 1.5 s fade.
const char* const kStart = "press GameMenu/GameState.png\nsettle\n";
const char* const kToSelect = "press GameMenu/GameState.png\nsettle\nwait 2.7\n";
void Loading(const Json& d) {
    EXPECT_STREQ(d["scene"].GetString(), "CGameMenu");
    EXPECT_TRUE(HasNode(d, "CGameLoading"));
    EXPECT_EQ(d["buttons"].Size(), 0u) << "nothing under the loading layer can be pressed";
}

// The gift taken on an end screen resumes nothing: the game stays over and held.
void StillOver(const Json& d) {
    EXPECT_TRUE(d["globals"]["g_nPause"].GetBool());
    EXPECT_TRUE(d["globals"]["g_bGameEnd"].GetBool());
}

const Screen kMenu{"CGameMenu", 0, {"AdvScene"}};
const Screen kMenuBare{"CGameMenu", 0, {}};
const Screen kSelect{"CGameSelect", 0, {"AdvScene"}};
// The first visit of a day: the daily reward's sign-in screen under the offer.
const Screen kSelectRewarded{"CGameSelect", 0, {"SignScreen", "AdvScene"}};
const Screen kSelectBare{"CGameSelect", 0, {}};
const Screen kLevels{"CLevelSelect", 0, {}};

struct WalkCase {
    const char* name;
    std::function<Walk()> make;
    friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }
};

// Start-up, the main menu and the mode select with their popups (the daily reward and the store
// among them), the way back, Escape on each, and the exit button.
Walk MenusWalk() {
    Walk w;
    w.act("frames 1\n").look("start-up opens on the main menu with its offer", kMenu);
    const size_t before = w.lastDump();
    w.act(kAcceptOffer).look("the menu's offer taken", kMenuBare);
    w.gives("the main menu offers gift 3", before, w.lastDump(), kGift3);
    w.act("key escape\nwait 1.2\n").look("Escape on the bare main menu does nothing", kMenuBare);
    w.act(kSettings).look("the menu's sound settings", {"CGameMenu", 0, {"MusicSetting"}});
    w.act(kEscape).look("Escape closes the sound settings", kMenuBare);
    w.go("start loads, then fades into the mode select", kStart, kFade, 1.5, kSelectRewarded, 1.0,
         Loading);
    w.look("the daily reward of a first start", kSelectRewarded, [](const Json& d) {
        EXPECT_TRUE(d["clock"]["sign"].GetBool());
        EXPECT_EQ(d["store"]["SignDay"].GetInt(), 1);
    });
    const size_t offered = w.lastDump();
    w.act(kAcceptOffer)
        .look("the mode select's offer taken: the sign-in screen under it",
              {"CGameSelect", 0, {"SignScreen"}});
    w.gives("the mode select offers gift 1", offered, w.lastDump(), kGift1);
    w.act(kCloseSign).look("the sign-in screen closed", kSelectBare);
    w.act("press GameSelect/Store.png\nframes 1\n")
        .look("the store over the mode select", {"CGameSelect", 0, {"GameStore"}});
    w.act(kEscape).look("Escape closes the store", kSelectBare);
    w.act(kSettings).look("the mode select's sound settings", {"CGameSelect", 0, {"MusicSetting"}});
    w.act(kCloseSettings).look("its close button", kSelectBare);
    w.go("back fades into a new main menu", kBack, kFade, 1.0, kMenu);
    w.act(kCloseOffer).go("start again", kStart, kFade, 1.5, kSelect, 1.0, Loading);
    w.look("no second reward the same day", kSelect,
           [](const Json& d) { EXPECT_FALSE(d["clock"]["sign"].GetBool()); });
    w.act(kEscape).look("Escape closes the offer first", kSelectBare);
    w.go("then Escape acts as back", "key escape\n", kFade, 1.0, kMenu);
    // Nothing after the exit button runs: these dumps must not come.
    w.act(kCloseOffer).act("press GameMenu/GameExit.png\nframes 1\ndump\nwait 1\ndump\n");
    w.finally("the exit button ends the game",
              [](const Outcome& run) { EXPECT_EQ(run.exitCode, 0); });
    return w;
}

// The level mode: the level select and its ways out, a level game with its hint, its pause
// screen and every way from there, the level end screen's three ways.
Walk LevelWalk() {
    Walk w;
    w.act(std::string("frames 1\n") + kCloseOffer + kToSelect + kCloseOffer + kCloseSign);
    w.go("level mode turns the page to the level select", "press GameSelect/Level.png\n", kPageTurn,
         1.0, kLevels);
    w.act(kSettings).look("the level select's sound settings",
                          {"CLevelSelect", 0, {"MusicSetting"}});
    w.act(kEscape).look("Escape closes them", kLevels);
    w.go("back fades into the mode select", kBack, kFade, 1.0, kSelect);
    w.act(kCloseOffer)
        .go("level mode again", "press GameSelect/Level.png\n", kPageTurn, 1.0, kLevels);
    w.go("Escape acts as back on the level select", "key escape\n", kFade, 1.0, kSelect);
    w.act(kCloseOffer)
        .go("and level mode once more", "press GameSelect/Level.png\n", kPageTurn, 1.0, kLevels);

    const Screen level1{"CGameMain", 1, {"GameHint", "AdvScene"}, 1};
    w.go("an open level fades into its game", "press LevelSelect/ToPlaySelect.png\n", kFade, 1.0,
         level1);
    const size_t offered = w.lastDump();
    w.act(kAcceptOffer).look("the play scene's offer taken", {"CGameMain", 1, {"GameHint"}, 1});
    w.gives("the play scene offers gift 3", offered, w.lastDump(), kGift3);
    w.act(std::string(kTapHint) + "wait 1\n" + kPause)
        .look("the pause button", {"CGameMain", 1, {"CPauseScene"}, 1});
    w.act(kSettings).look("the pause screen's sound settings",
                          {"CGameMain", 1, {"CPauseScene", "MusicSetting"}, 1});
    w.act(kCloseSettings).act("press PauseScene/PauseCancel.png\nframes 1\n");
    w.look("resume", {"CGameMain", 1, {}, 1},
           [](const Json& d) { EXPECT_FALSE(d["globals"]["g_nPause"].GetBool()); });
    w.act(kPause).go("replay fades into a new game of the level", "press PauseScene/Restart.png\n",
                     kFade, 1.0, level1);
    w.act(std::string(kCloseOffer) + kTapHint + kPause)
        .go("back from the pause screen fades into the level select", kBack, kFade, 1.0, kLevels);

    w.go("level 1 again", "press LevelSelect/ToPlaySelect.png\n", kFade, 1.0, level1);
    w.act(std::string(kCloseOffer) + kTapHint + kPlayLevelOut);
    w.look("the clock ran out: the level end screen under gift 2",
           {"CGameMain", 1, {"CGameEnd", "AdvScene"}, 1},
           [](const Json& d) { EXPECT_EQ(d["store"]["Pass_Level"].GetInt(), 2); });
    const size_t ended = w.lastDump();
    w.act(kAcceptOffer)
        .look("the end screen's offer taken", {"CGameMain", 1, {"CGameEnd"}, 1}, StillOver);
    w.gives("the level end screen offers gift 2", ended, w.lastDump(), kGift2);
    w.act(kSettings).look("the end screen's settings button opens the sound settings",
                          {"CGameMain", 1, {"CGameEnd", "MusicSetting"}, 1});
    w.act(kCloseSettings);
    const Screen level2{"CGameMain", 1, {"GameHint", "AdvScene"}, 2};
    w.go("next level turns the page to level 2", "press GameEnd/NextLevel.png\n", kPageTurn, 1.0,
         level2);
    // Level 2 left alone to its end; then replay, and once more to its end, then back.
    const Screen end2{"CGameMain", 1, {"CGameEnd"}, 2};
    w.act(std::string(kCloseOffer) + kTapHint + "wait 66\n" + kCloseOffer)
        .look("level 2 ends", end2);
    // Left alone, level 2 earned no star: next level leads nowhere.
    w.act("press GameEnd/NextLevel.png\nwait 2.2\n")
        .look("next level is refused on a level not passed", end2,
              [](const Json& d) { EXPECT_EQ(d["store"]["Pass_Level"].GetInt(), 2); });
    w.go("replay from the end screen", "press GameEnd/ReStare.png\n", kFade, 1.0, level2);
    w.act(std::string(kCloseOffer) + kTapHint + "wait 66\n" + kCloseOffer)
        .look("level 2 ends again", end2);
    w.go("back from the end screen fades into the level select", kBack, kFade, 1.0, kLevels);
    // Escape on the end screen, once its offer is closed, is its back button.
    w.look("level 1 passed: two levels open", kLevels, [](const Json& d) {
        int open = 0;
        for (const auto& b : d["buttons"].GetArray())
            open += b["image"].IsString() &&
                    std::strcmp(b["image"].GetString(), "LevelSelect/ToPlaySelect.png") == 0;
        EXPECT_EQ(open, 2);
    });
    w.go("the open level 2", "press LevelSelect/ToPlaySelect.png\n", kFade, 1.0, level2);
    w.act(std::string(kCloseOffer) + kTapHint + "wait 66\n" + kEscape)
        .look("Escape closes the end screen's offer", end2);
    w.go("then Escape leaves the end screen for the level select", "key escape\n", kFade, 1.0,
         kLevels);
    return w;
}

// The classic mode: its game, its pause screen's ways, the classic end screen's two ways.
Walk ClassicWalk() {
    Walk w;
    w.act(std::string("frames 1\n") + kCloseOffer + kToSelect + kCloseOffer + kCloseSign);
    const Screen classic{"CGameMain", 1, {"AdvScene"}, -1};
    const Screen playing{"CGameMain", 1, {}, -1};
    w.go("classic mode fades into a classic game", "press GameSelect/Classian.png\n", kFade, 1.0,
         classic);
    w.act(std::string(kCloseOffer) + "wait 0.5\n" + kPause)
        .look("the pause button", {"CGameMain", 1, {"CPauseScene"}, -1});
    w.act(kSettings).look("the pause screen's sound settings",
                          {"CGameMain", 1, {"CPauseScene", "MusicSetting"}, -1});
    w.act(kEscape).act("press PauseScene/PauseCancel.png\nframes 1\n").look("resume", playing);
    w.act(kPause).go("replay fades into a new classic game", "press PauseScene/Restart.png\n",
                     kFade, 1.0, classic);
    w.act(std::string(kCloseOffer) + kPause)
        .go("back from the pause screen fades into the mode select", kBack, kFade, 1.0, kSelect);
    w.act(kCloseOffer).go("classic again", "press GameSelect/Classian.png\n", kFade, 1.0, classic);
    w.act(std::string(kCloseOffer) + kLoseClassic)
        .look("three misses: the classic end screen under gift 4",
              {"CGameMain", 1, {"ClassicEnd", "AdvScene"}, -1});
    const size_t ended = w.lastDump();
    w.act(kAcceptOffer)
        .look("the end screen's offer taken", {"CGameMain", 1, {"ClassicEnd"}, -1}, StillOver);
    w.gives("the classic end screen offers gift 4", ended, w.lastDump(), kGift4);
    w.go("replay from the classic end screen", "press GameEnd/ReStare.png\n", kFade, 1.0, classic);
    w.act(std::string(kCloseOffer) + kLoseClassic + kCloseOffer)
        .look("it ends again", {"CGameMain", 1, {"ClassicEnd"}, -1});
    w.go("home fades into the mode select", "press GameEnd/Home.png\n", kFade, 1.0, kSelect);
    // Escape on the end screen, once its offer is closed, is its home button.
    w.act(kCloseOffer)
        .go("classic once more", "press GameSelect/Classian.png\n", kFade, 1.0, classic);
    w.act(std::string(kCloseOffer) + kLoseClassic + kEscape)
        .look("Escape closes the end screen's offer", {"CGameMain", 1, {"ClassicEnd"}, -1});
    w.go("then Escape leaves the end screen for the mode select", "key escape\n", kFade, 1.0,
         kSelect);
    return w;
}

class NavigationWalk : public scenario_test::ScenarioFixture<::testing::TestWithParam<WalkCase>> {
protected:
    NavigationWalk() : ScenarioFixture("pelmora-navigation") {}
};

TEST_P(NavigationWalk, EveryStepShowsTheRightScreenAfterTheRightTransition) {
    const Walk walk = GetParam().make();
    const Outcome run = runAnyExit(walk.script(), Launch().in("640x360"));
    if (run.exitCode != 0) ADD_FAILURE() << "exit " << run.exitCode << "\n" << run.err;
    walk.check(run);
}

INSTANTIATE_TEST_SUITE_P(Walks, NavigationWalk,
                         ::testing::Values(WalkCase{"Menus", MenusWalk},
                                           WalkCase{"LevelMode", LevelWalk},
                                           WalkCase{"ClassicMode", ClassicWalk}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
