// Start-up: the view set-up from the window, the stored data loaded, the main menu as the first
// scene with nothing decoded that it does not show; the play field's sprite sheets read for a
// start straight into a game; background and foreground stop and start the frame loop (what a
// game in play does on coming back is in test_game_main.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/GameStart.h"
#include "app/GlobalState.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/services/file_utils.h"
#include "engine/services/settings_store.h"
#include "game_test_fixture.h"
#include "items/CEffect.h"
#include "items/CEffectMgr.h"
#include "play/CFruit.h"
#include "play/CGameMain.h"
#include "records/PlayerData.h"
#include "screens/CGameMenu.h"

namespace {

class AppDelegateTest : public game_test::GameTest {
protected:
    // At 16:9 the window is wider than 3:2, so the design height stays 640 and the width grows to
    // 1280 * 640 / 720, about 1137.8.
    eng::Size windowSize() const override { return {1280.f, 720.f}; }
};

TEST_F(AppDelegateTest, LaunchSetsTheViewUpAndRunsTheMainMenu) {
    // Stored before the launch, because the score checked below has to come from the launch's own
    // loading.
    eng::SettingsStore::getInstance()->setIntegerForKey("Max_Score", 77);
    // Half a second differs from the 1/60 expected below, so the check passes only if the launch
    // sets the interval itself.
    m_director->setAnimationInterval(0.5);
    AppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_DOUBLE_EQ(m_director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_NEAR(m_director->getWinSize().width, 1280.f * 640.f / 720.f, 1e-3f);
    EXPECT_FLOAT_EQ(m_director->getWinSize().height, 640.f);
    EXPECT_EQ(PlayerData::getInstance()->getScore(), 77);

    // One frame runs before the running scene is looked at.
    frame();
    ASSERT_NE(m_director->getRunningScene(), nullptr);
    EXPECT_STREQ(m_director->getRunningScene()->getDescription(), "CGameMenu");
}

// The menu shows no fruit: its first frame must not wait for the play field's sheets, which
// the loading screen decodes in the background. A game started straight from launch has no
// loading screen before it and reads them as its play scene is built.
TEST_F(AppDelegateTest, PlayFieldSheetsWaitForTheFirstGameThatHasNoLoadingScreen) {
    eng::FileUtils::getInstance()->setResourceRoot(PELMORA_TEST_RESOURCES);
    const char* const sheets[] = {"fruit/fruit.png", "GameEffect/GameEffect.png"};
    const char* const frames[] = {"fruit/fruit3_1.png", "GameEffect/juice_6.png"};
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    eng::SpriteFrameCache* frameCache = eng::SpriteFrameCache::getInstance();

    AppDelegate app;
    app.prefetchFirstScreen();
    app.applicationDidFinishLaunching();
    frame();
    ASSERT_STREQ(m_director->getRunningScene()->getDescription(), "CGameMenu");
    EXPECT_GT(textures->getCachedCount(), 0u) << "the menu's own pictures are loaded";
    for (const char* sheet : sheets) EXPECT_EQ(textures->getTextureForKey(sheet), nullptr) << sheet;
    for (const char* name : frames) EXPECT_EQ(frameCache->getSpriteFrameByName(name), nullptr);

    pelmora::GameStart::begin(pelmora::StartMode::Classic, 0);
    frame();
    ASSERT_NE(CGameMain::running(), nullptr);
    for (const char* sheet : sheets) EXPECT_NE(textures->getTextureForKey(sheet), nullptr) << sheet;
    for (const char* name : frames) EXPECT_NE(frameCache->getSpriteFrameByName(name), nullptr);
}

// A start straight into a game has the sheets' images decoded while the window opens: reading
// the sheets then decodes nothing on the main thread.
TEST_F(AppDelegateTest, AStartStraightIntoAGamePrefetchesThePlayFieldSheets) {
    eng::FileUtils::getInstance()->setResourceRoot(PELMORA_TEST_RESOURCES);
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    AppDelegate app;
    app.setOpensMenu(false);
    app.prefetchFirstScreen();
    app.applicationDidFinishLaunching();
    const size_t before = textures->getMainThreadDecodeCount();
    LoadPlayFieldSheets();
    EXPECT_EQ(textures->getMainThreadDecodeCount(), before);
    EXPECT_NE(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("fruit/fruit3_1.png"),
              nullptr);
}

// The pictures decoded while the window opens are exactly the menu's first frame: none of them
// is decoded again on the main thread, and each one is on screen.
TEST_F(AppDelegateTest, TheMenusPrefetchedPicturesAreAllItsFirstFrameShows) {
    eng::FileUtils::getInstance()->setResourceRoot(PELMORA_TEST_RESOURCES);
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    const size_t before = textures->getMainThreadDecodeCount();
    AppDelegate app;
    app.prefetchFirstScreen();
    app.applicationDidFinishLaunching();
    frame();
    ASSERT_STREQ(m_director->getRunningScene()->getDescription(), "CGameMenu");
    EXPECT_EQ(textures->getMainThreadDecodeCount(), before)
        << "the menu shows a picture that CGameMenu::FirstFramePictures leaves out";
    for (const std::string& picture : CGameMenu::FirstFramePictures())
        EXPECT_NE(textures->getTextureForKey(picture), nullptr)
            << picture << " is prefetched but not shown";
}

TEST_F(AppDelegateTest, BackgroundStopsTheFrameLoopAndAMenuComesBackAsItWas) {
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

// The generated resources: every picture of the play field is a frame of a sheet, trimmed to
// what it shows and placed inside its whole picture, and the game's objects draw from there.
TEST_F(AppDelegateTest, PlayFieldPicturesAreTrimmedFramesOfTheGeneratedSheets) {
    // Has to come before the sheets are loaded, so that they are read from the generated
    // resources.
    eng::FileUtils::getInstance()->setResourceRoot(PELMORA_TEST_RESOURCES);
    LoadPlayFieldSheets();
    std::vector<std::string> names, halves;
    // Whole pictures go up to 10, but halves and stains only to 8: 9 and 10 are bombs, which have
    // neither.
    for (int kind = 1; kind <= 10; ++kind)
        names.push_back("fruit/fruit" + std::to_string(kind) + "_1.png");
    for (int kind = 1; kind <= 8; ++kind)
        for (int side : {2, 3}) {
            halves.push_back("fruit/fruit" + std::to_string(kind) + "_" + std::to_string(side) +
                             ".png");
            // Halves go into both lists: this one for the placement checks, the other for the area
            // sum further down.
            names.push_back(halves.back());
        }
    for (int kind = 1; kind <= 8; ++kind)
        names.push_back("GameEffect/juice_" + std::to_string(kind) + ".png");
    for (int tier = 1; tier <= 3; ++tier)
        names.push_back("GameEffect/LinkHits_" + std::to_string(tier) + ".png");

    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const eng::SpriteFrame* frame = frames->getSpriteFrameByName(name);
        // Fatal, since the lines below dereference the frame.
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->getTexture(), nullptr);
        const eng::Rect& r = frame->getRect();
        const eng::Size& whole = frame->getOriginalSize();
        EXPECT_FALSE(frame->isRotated());
        EXPECT_GE(r.origin.x, 0.f);
        EXPECT_GE(r.origin.y, 0.f);
        EXPECT_LE(r.origin.x + r.size.width, float(frame->getTexture()->getPixelsWide()));
        EXPECT_LE(r.origin.y + r.size.height, float(frame->getTexture()->getPixelsHigh()));
        // The stored part lies inside the whole picture, on whole texels.
        const float left = (whole.width - r.size.width) / 2.f + frame->getOffset().x;
        // The offset runs from the centre of the whole picture to the centre of the stored part.
        // With a whole height of 80, a stored height of 50 and an offset of -5, the bottom edge is
        // at 15 - 5 = 10.
        const float bottom = (whole.height - r.size.height) / 2.f + frame->getOffset().y;
        EXPECT_GE(left, 0.f);
        EXPECT_GE(bottom, 0.f);
        EXPECT_LE(left + r.size.width, whole.width);
        EXPECT_LE(bottom + r.size.height, whole.height);
        // Compared exactly: when the trimmed margin is odd, say 80 - 51 = 29, its half is 14.5 and
        // the offset must carry the other half.
        EXPECT_EQ(left, std::floor(left));
        EXPECT_EQ(bottom, std::floor(bottom));
    }
    // Halves fill little of their whole-fruit frames: that is what trimming saves.
    float kept = 0.f, whole = 0.f;
    for (const std::string& name : halves) {
        const eng::SpriteFrame* frame = frames->getSpriteFrameByName(name);
        ASSERT_NE(frame, nullptr) << name;
        kept += frame->getRect().size.width * frame->getRect().size.height;
        whole += frame->getOriginalSize().width * frame->getOriginalSize().height;
    }
    // Measured over all sixteen halves together, so a single half may fill more than 60 percent of
    // its picture.
    EXPECT_LT(kept, 0.6f * whole);

    CFruit* fruit = CFruit::create();
    fruit->CreateFruit({300.f, 300.f}, 3);
    ASSERT_NE(fruit->getFruit(), nullptr);
    // The same texture object as the frame's, which a picture loaded from its own file would not
    // have.
    EXPECT_EQ(fruit->getFruit()->getTexture(),
              frames->getSpriteFrameByName("fruit/fruit3_1.png")->getTexture());
    // The sprite reports the untrimmed size, so trimming does not change any layout based on it.
    EXPECT_EQ(fruit->getFruit()->getContentSize(),
              frames->getSpriteFrameByName("fruit/fruit3_1.png")->getOriginalSize());
    CEffect* effect = CEffect::create();
    effect->createEff(kEffectStain, 6, {300.f, 300.f});
    // Fatal, because the next line indexes the first child.
    ASSERT_EQ(effect->getChildrenCount(), 1u);
    const auto* stain = dynamic_cast<const eng::Sprite*>(effect->getChildren()[0]);
    ASSERT_NE(stain, nullptr);
    EXPECT_EQ(stain->getTexture(),
              frames->getSpriteFrameByName("GameEffect/juice_6.png")->getTexture());
}

}  // namespace
