// Start-up: the view set-up from the window, the stored data loaded, the main menu as the first
// scene; background and foreground stop and start the frame loop and nothing else.
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/GlobalState.h"
#include "engine/services/settings_store.h"
#include "game_test_fixture.h"
#include "records/PlayerData.h"
#include "screens/CGameMenu.h"

namespace {

class AppDelegateTest : public game_test::GameTest {
protected:
    eng::Size windowSize() const override { return {1280.f, 720.f}; }
};

TEST_F(AppDelegateTest, LaunchSetsTheViewUpAndRunsTheMainMenu) {
    eng::SettingsStore::getInstance()->setIntegerForKey("Max_Score", 77);
    m_director->setAnimationInterval(0.5);
    AppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_DOUBLE_EQ(m_director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_NEAR(m_director->getWinSize().width, 1280.f * 640.f / 720.f, 1e-3f);
    EXPECT_FLOAT_EQ(m_director->getWinSize().height, 640.f);
    EXPECT_EQ(PlayerData::getInstance()->getScore(), 77);

    frame();
    ASSERT_NE(m_director->getRunningScene(), nullptr);
    EXPECT_STREQ(m_director->getRunningScene()->getDescription(), "CGameMenu");
}

TEST_F(AppDelegateTest, BackgroundStopsTheFrameLoopOnly) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    frame();
    g_nPause = false;
    const uint64_t frames = m_director->getTotalFrames();

    app.applicationDidEnterBackground();
    frame(10);
    EXPECT_EQ(m_director->getTotalFrames(), frames);
    EXPECT_FALSE(g_nPause);

    app.applicationWillEnterForeground();
    frame();
    EXPECT_EQ(m_director->getTotalFrames(), frames + 1);
    EXPECT_FALSE(g_nPause);
}

}  // namespace
