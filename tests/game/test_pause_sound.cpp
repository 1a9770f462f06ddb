// The pause screen's three ways out (resume, replay, back by mode) with the bomb fuse stopped
// where it must be and nothing stored, its settings button, and the sound panel: markers over
// the active choices, the click before the switch, music on restarting the last started track.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/GlobalState.h"
#include "audio/MusicSetting.h"
#include "engine/audio/background_music.h"
#include "engine/scene/scene.h"
#include "engine/services/settings_store.h"
#include "screens/CPauseScene.h"
#include "screens_test_fixture.h"

namespace {

using screens_test::ScreensTest;

class PauseSoundTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        eng::SettingsStore::getInstance()->close();  // an empty store in memory
        // Long enough to be still sounding when a button is pressed.
        sound_test::WriteWav(m_resources.path() + "/" + CGameMusic::getEffFile(kSoundBombFuse), 5);
        for (int id : {0, 1})
            sound_test::WriteWav(m_resources.path() + "/" + CGameMusic::getMusicFile(id), 5);
        m_scene = eng::Scene::create();
        run(m_scene);
    }
    void TearDown() override {
        eng::SettingsStore::getInstance()->close();
        ScreensTest::TearDown();
    }

    // Pauses a game of `level` as the play scene's pause button does.
    CPauseScene* pause(int level) {
        g_iLevel = level;
        g_nPause = true;
        CPauseScene* screen = CPauseScene::create();
        EXPECT_NE(screen, nullptr);
        m_scene->addChild(screen, 20);
        return screen;
    }
    bool sounding(int effect) const {
        for (int id : m_music->getSoundingEffects())
            if (id == effect) return true;
        return false;
    }
    // The panel's choice button of `tag`.
    eng::MenuItemSprite* choice(eng::Node* panel, int tag) {
        std::vector<eng::MenuItemSprite*> found;
        itemsShowing(panel, "MusicScene/Button.png", found);
        for (eng::MenuItemSprite* item : found)
            if (item->getTag() == tag) return item;
        ADD_FAILURE() << "no choice " << tag;
        return nullptr;
    }
    void pressChoice(eng::Node* panel, int tag) {
        eng::MenuItemSprite* button = choice(panel, tag);
        if (!button) return;
        const eng::Vec2 at = centreOf(button);
        tap(at.x, at.y);
        frame();
    }
    // Lets every sound end, so that the next click shows.
    void silence() { sound_test::ResetSoundManager(); }
    MusicSetting* openPanel() {
        MusicSetting* panel = MusicSetting::create();
        EXPECT_NE(panel, nullptr);
        m_scene->addChild(panel, 10);
        return panel;
    }

    eng::Scene* m_scene = nullptr;
};

// --- The pause screen ---

struct PauseWay {
    const char* name;
    int level;
    const char* button;
    const char* scene;  // running once the way out is over; "" for the same scene
    bool fuseAfter;     // the bomb fuse still sounds
    bool pausedAfter;   // g_nPause just after the press: only a new play scene sets it again
    int musicAfter;     // the last music started
};

void PrintTo(const PauseWay& c, std::ostream* os) {
    *os << c.name;
}

class PauseWays : public PauseSoundTest, public ::testing::WithParamInterface<PauseWay> {};

TEST_P(PauseWays, ClickClearThePauseAndLeaveWithNothingStored) {
    const PauseWay& c = GetParam();
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    store->setIntegerForKey("Level_3", 50);
    const auto storedBefore = store->keys();
    m_music->PlayMusic(1);
    CPauseScene* screen = pause(c.level);
    eng::RefPtr<eng::Node> keep(screen);
    m_music->PlayEff(kSoundBombFuse);
    ASSERT_TRUE(sounding(kSoundBombFuse));

    press(screen, c.button);
    EXPECT_TRUE(clicked());
    EXPECT_EQ(sounding(kSoundBombFuse), c.fuseAfter);
    EXPECT_EQ(screen->getParent(), nullptr);
    EXPECT_EQ(g_iLevel, c.level);
    EXPECT_EQ(g_nPause, c.pausedAfter);
    if (*c.scene) {
        EXPECT_STREQ(m_director->getRunningScene()->getDescription(), "TransitionFade");
        EXPECT_EQ(sceneAfterTransition(), c.scene);
    } else {
        EXPECT_EQ(m_director->getRunningScene(), m_scene);
    }
    EXPECT_EQ(m_music->getLastMusic(), c.musicAfter);
    EXPECT_EQ(store->keys(), storedBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PauseWays,
    ::testing::Values(
        PauseWay{"resumeLevel", 3, "PauseScene/PauseCancel.png", "", true, false, 1},
        PauseWay{"replayLevel", 3, "PauseScene/Restart.png", "Scene", false, true, 1},
        PauseWay{"replayClassic", -1, "PauseScene/Restart.png", "Scene", false, true, 1},
        PauseWay{"backLevel", 3, "GameMenu/GameExit.png", "CLevelSelect", false, false, 0},
        PauseWay{"backClassic", -1, "GameMenu/GameExit.png", "CGameSelect", false, false, 0}),
    [](const ::testing::TestParamInfo<PauseWay>& info) { return info.param.name; });

TEST_F(PauseSoundTest, SettingsOpenOverThePauseScreenAndCloseBackToItStillPaused) {
    CPauseScene* screen = pause(3);
    press(screen, "GameMenu/Settle.png");
    EXPECT_TRUE(clicked());
    std::vector<eng::MenuItemSprite*> closes;
    itemsShowing(screen, "SignDay/Cancel.png", closes);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_TRUE(closes.front()->closesPopup());
    EXPECT_TRUE(item(screen, "PauseScene/PauseCancel.png")->closesPopup());

    // The panel guards the pause screen: a tap on resume, outside the panel, does nothing.
    silence();
    press(screen, "PauseScene/PauseCancel.png");
    EXPECT_TRUE(g_nPause);
    EXPECT_EQ(screen->getParent(), m_scene);

    press(screen, "SignDay/Cancel.png");
    EXPECT_TRUE(clicked());
    closes.clear();
    itemsShowing(screen, "SignDay/Cancel.png", closes);
    EXPECT_TRUE(closes.empty());
    EXPECT_TRUE(g_nPause);
    EXPECT_EQ(screen->getParent(), m_scene);
}

// --- The sound panel ---

struct Switches {
    const char* name;
    bool effOff;
    bool musicOff;
};

void PrintTo(const Switches& c, std::ostream* os) {
    *os << c.name;
}

class PanelMarkers : public PauseSoundTest, public ::testing::WithParamInterface<Switches> {};

// Each marker sits 10 points above the button of its row's active choice, as the panel opens
// and after every press.
TEST_P(PanelMarkers, StandTenPointsAboveTheActiveChoice) {
    const Switches& c = GetParam();
    m_music->StopEff(c.effOff);
    m_music->StopMusic(c.musicOff);
    MusicSetting* panel = openPanel();
    auto check = [&](const char* when) {
        const int eff = panel->getEffState(), mus = panel->getMusicState();
        EXPECT_EQ(eff, m_music->getStopEff() ? 1 : 0) << when;
        EXPECT_EQ(mus, m_music->getStopMusic() ? 3 : 2) << when;
        const eng::Vec2 effAt = choice(panel, eff)->getPosition();
        const eng::Vec2 musAt = choice(panel, mus)->getPosition();
        EXPECT_EQ(panel->getEffSelect()->getPosition(), eng::Vec2(effAt.x, effAt.y + 10.f)) << when;
        EXPECT_EQ(panel->getMusicSelect()->getPosition(), eng::Vec2(musAt.x, musAt.y + 10.f))
            << when;
    };
    check("opened");
    for (int tag : {1, 0, 3, 2, 2, 1, 3}) {
        pressChoice(panel, tag);
        check(("after " + std::to_string(tag)).c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Opened, PanelMarkers,
    ::testing::Values(Switches{"bothOn", false, false}, Switches{"effectsOff", true, false},
                      Switches{"musicOff", false, true}, Switches{"bothOff", true, true}),
    [](const ::testing::TestParamInfo<Switches>& info) { return info.param.name; });

TEST_F(PauseSoundTest, TheClickSoundsBeforeTheEffectsSwitchChanges) {
    MusicSetting* panel = openPanel();
    pressChoice(panel, 1);  // effects off: this very press still clicks
    EXPECT_TRUE(clicked());
    EXPECT_TRUE(m_music->getStopEff());
    silence();
    m_music->StopEff(true);
    pressChoice(panel, 0);  // effects on: this press is silent, the next one clicks
    EXPECT_FALSE(clicked());
    EXPECT_FALSE(m_music->getStopEff());
    pressChoice(panel, 0);
    EXPECT_TRUE(clicked());
}

TEST_F(PauseSoundTest, MusicOnRestartsTheLastTrackThatWasStarted) {
    m_music->PlayMusic(0);  // the menu's music
    MusicSetting* panel = openPanel();
    pressChoice(panel, 3);
    EXPECT_TRUE(m_music->getStopMusic());
    EXPECT_FALSE(eng::BackgroundMusic::isBackgroundMusicPlaying());
    // A game started while music is off never starts its music: switching on brings the menu's.
    m_music->PlayMusic(1);
    EXPECT_FALSE(eng::BackgroundMusic::isBackgroundMusicPlaying());
    pressChoice(panel, 2);
    EXPECT_FALSE(m_music->getStopMusic());
    EXPECT_TRUE(eng::BackgroundMusic::isBackgroundMusicPlaying());
    EXPECT_EQ(m_music->getLastMusic(), 0);
}

TEST_F(PauseSoundTest, PressingTheActiveChoiceChangesNothing) {
    m_music->StopMusic(true);
    MusicSetting* panel = openPanel();
    const eng::Vec2 marker = panel->getMusicSelect()->getPosition();
    pressChoice(panel, 3);
    pressChoice(panel, 0);
    EXPECT_TRUE(clicked());
    EXPECT_TRUE(m_music->getStopMusic());
    EXPECT_FALSE(m_music->getStopEff());
    EXPECT_FALSE(eng::BackgroundMusic::isBackgroundMusicPlaying());
    EXPECT_EQ(panel->getMusicSelect()->getPosition(), marker);
}

}  // namespace
