// The effects of the play field: what each kind puts up (pictures, z-orders, positions, sounds),
// how it moves and when it leaves, the bomb blast ending a classic game, and effects that must
// not reach a game they have outlived.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/GlobalState.h"
#include "engine/actions/action_manager.h"
#include "engine/render/texture.h"
#include "engine/scene/particle_system.h"
#include "engine/scene/sprite.h"
#include "game_test_fixture.h"
#include "items/CEffect.h"
#include "items/CEffectMgr.h"
#include "status/CPlayerLife.h"
#include "test_game_music_files.h"

namespace {

using game_test::GameTest;
using game_test::Near;
using Ids = std::vector<int>;

// The three sprays, told apart by their particle counts and lasting 90, 120 and 75 frames.
struct SprayDef {
    const char* file;
    int maxParticles;
    float life;
};
const SprayDef kGreen{"GameEffect/Green.plist", 11, 0.5f};
const SprayDef kYellow{"GameEffect/Yellow.plist", 22, 1.0f};
const SprayDef kRed{"GameEffect/Red.plist", 33, 0.25f};

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The image file a sprite shows ("" when it has none).
std::string ImageOf(const eng::Node* node) {
    const auto* sprite = dynamic_cast<const eng::Sprite*>(node);
    if (!sprite || !sprite->getTexture()) return "";
    return sprite->getTexture()->getPath();
}

class EffectsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        image("GameMain/MainBg.png", 96, 64);
        for (int n = 1; n <= 8; ++n) {
            image("fruit/fruit" + std::to_string(n) + "_2.png", 30, 40);
            image("fruit/fruit" + std::to_string(n) + "_3.png", 30, 40);
            image("GameEffect/juice_" + std::to_string(n) + ".png", 50, 50);
        }
        for (int tier = 1; tier <= 3; ++tier)
            image("GameEffect/LinkHits_" + std::to_string(tier) + ".png", 200, 60);
        image("GameEffect/BoomBg.png", 96, 64);
        image("GameItem/IceScene.png", 96, 64);
        image("Player/PlayerHp/PlayerHp.png", 40, 40);
        for (const SprayDef& spray : {kGreen, kYellow, kRed}) writeSpray(spray);
        // The three sounds the effects make.
        for (const char* file :
             {"GameMusic/FruitBoom.mp3", "GameMusic/BombBoom.ogg", "GameMusic/Special.ogg"})
            sound_test::WriteWav(m_resources.path() + "/" + file, 0.2);
        sound_test::FreshMixer();
        m_music = sound_test::ResetSoundManager();

        m_mgr = CEffectMgr::getInstance();
        ASSERT_NE(m_mgr, nullptr);
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(m_mgr, 2);
        run(scene);
    }
    void TearDown() override {
        GameTest::TearDown();
        eng::AudioEngine::end();
    }

    void writeSpray(const SprayDef& spray) {
        std::ofstream(m_resources.path() + "/" + spray.file)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            << "<key>maxParticles</key><integer>" << spray.maxParticles << "</integer>"
            << "<key>duration</key><real>0.1</real>"
            << "<key>particleLife</key><real>" << spray.life << "</real>"
            << "<key>speed</key><real>100</real></dict></plist>\n";
    }

    // The effects on the layer, oldest first (the background is not one).
    std::vector<CEffect*> effects() const {
        std::vector<CEffect*> out;
        m_mgr->sortAllChildren();
        for (eng::Node* child : m_mgr->getChildren())
            if (auto* effect = dynamic_cast<CEffect*>(child)) out.push_back(effect);
        return out;
    }
    // The one effect on the layer; fails the test when there is not exactly one.
    CEffect* only() const {
        const std::vector<CEffect*> all = effects();
        EXPECT_EQ(all.size(), 1u);
        return all.size() == 1 ? all.front() : nullptr;
    }
    // Adds one effect and returns it.
    CEffect* add(int kind, int n, const eng::Vec2& pos) {
        m_mgr->addEffect(kind, n, pos);
        const std::vector<CEffect*> all = effects();
        return all.empty() ? nullptr : all.back();
    }
    // The effect stays for `frames` - 1 frames and is gone after the next one.
    void expectLeavesAfter(int frames) {
        const size_t before = effects().size();
        frame(frames - 1);
        EXPECT_EQ(effects().size(), before) << "left before frame " << frames;
        frame();
        EXPECT_EQ(effects().size(), before - 1) << "still there after frame " << frames;
    }

    CEffectMgr* m_mgr = nullptr;
    CGameMusic* m_music = nullptr;
};

// --- The layer ---

class WideEffectsTest : public EffectsTest {
protected:
    eng::Size windowSize() const override { return {1136.f, 640.f}; }
};

TEST_F(WideEffectsTest, BackgroundBlastAndOverlayAreScaledToTheScreenWidth) {
    const float k = 1136.f / 960.f;
    ASSERT_EQ(m_mgr->getChildrenCount(), 1u);
    eng::Node* background = m_mgr->getChildren().front();
    EXPECT_TRUE(EndsWith(ImageOf(background), "GameMain/MainBg.png"));
    EXPECT_TRUE(Near(background->getPosition(), {568.f, 320.f}));
    EXPECT_FLOAT_EQ(background->getScale(), k);
    EXPECT_EQ(background->getLocalZOrder(), 0);

    for (int kind : {4, 6}) {
        CEffect* effect = add(kind, 1, {568.f, 320.f});
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->getChildrenCount(), 1u);
        EXPECT_FLOAT_EQ(effect->getChildren().front()->getScale(), k) << "kind " << kind;
    }
}

TEST_F(EffectsTest, EachEffectCarriesItsKindAndLaterOnesDrawOnTop) {
    for (int kind : {2, 5, 6, 3}) add(kind, 3, {100.f, 100.f});
    Ids tags;
    for (CEffect* effect : effects()) {
        tags.push_back(effect->getTag());
        EXPECT_EQ(effect->getLocalZOrder(), 0);
    }
    EXPECT_EQ(tags, (Ids{2, 5, 6, 3}));
}

// --- Fruit halves ---

TEST_F(EffectsTest, HalvesSpinPartAndFallOneStepEveryTwoFramesUntilBelowTheScreen) {
    CEffect* effect = add(1, 2, {300.f, 100.f});
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{4});
    effect->sortAllChildren();
    ASSERT_EQ(effect->getChildrenCount(), 2u);
    eng::Node* left = effect->getChildren()[0];
    eng::Node* right = effect->getChildren()[1];
    EXPECT_TRUE(EndsWith(ImageOf(left), "fruit/fruit2_2.png"));
    EXPECT_TRUE(EndsWith(ImageOf(right), "fruit/fruit2_3.png"));
    for (eng::Node* half : {left, right}) {
        EXPECT_FLOAT_EQ(half->getScale(), 1.5f);
        EXPECT_EQ(half->getLocalZOrder(), 0);
        EXPECT_TRUE(Near(half->getPosition(), {300.f, 100.f}));
    }

    // Frames of 1/60 s: a 0.025 s step every second frame. After step j the halves are 5j
    // points to each side and have fallen 2 + 3 + ... + (j + 1) = j (j + 3) / 2.
    for (int j = 1; j <= 15; ++j) {
        frame(2);
        const float fall = float(j * (j + 3)) / 2.f;
        ASSERT_TRUE(Near(left->getPosition(), {300.f - 5.f * j, 100.f - fall})) << "step " << j;
        ASSERT_TRUE(Near(right->getPosition(), {300.f + 5.f * j, 100.f - fall})) << "step " << j;
    }
    // Both spin a full turn every 2.5 s (30 frames so far).
    EXPECT_NEAR(left->getRotation(), 360.f * 0.5f / 2.5f, 1e-2f);
    EXPECT_NEAR(right->getRotation(), 360.f * 0.5f / 2.5f, 1e-2f);

    frame(2);  // step 16 takes the right half to y = -52: the halves are gone
    ASSERT_EQ(effects().size(), 1u);
    EXPECT_EQ(effect->getChildrenCount(), 0u);
    frame();  // and the effect leaves on the next frame
    EXPECT_TRUE(effects().empty());
}

TEST_F(EffectsTest, HalvesStepAt25MillisecondsGatheredAndAtMostOncePerFrame) {
    CEffect* effect = add(1, 7, {300.f, 300.f});
    ASSERT_NE(effect, nullptr);
    effect->sortAllChildren();
    eng::Node* right = effect->getChildren()[1];
    m_director->mainLoop(0.1f);  // four steps' worth of time
    EXPECT_TRUE(Near(right->getPosition(), {305.f, 298.f}));
    frame(1);  // the long frame's remainder was dropped
    EXPECT_TRUE(Near(right->getPosition(), {305.f, 298.f}));
    frame(1);
    EXPECT_TRUE(Near(right->getPosition(), {310.f, 295.f}));

    // A step is due at 0.025 s gathered, not before.
    m_director->mainLoop(0.0249f);
    EXPECT_TRUE(Near(right->getPosition(), {310.f, 295.f}));
    m_director->mainLoop(0.0002f);
    EXPECT_TRUE(Near(right->getPosition(), {315.f, 291.f}));
}

TEST_F(EffectsTest, NumbersWithoutPicturesShowNothingAndStillLeaveOnTime) {
    // Bombs (9, 10) have no halves, stains or spray. The halves' empty sprites still fall from
    // y = 100 and leave after 33 frames, the stain after 5 s, the missing spray after 1 s.
    add(1, 9, {300.f, 100.f});
    expectLeavesAfter(33);
    add(5, 10, {300.f, 100.f});
    expectLeavesAfter(300);
    for (int n : {9, 10}) {
        CEffect* spray = add(3, n, {300.f, 100.f});
        ASSERT_NE(spray, nullptr);
        EXPECT_EQ(spray->getChildrenCount(), 0u) << "fruit " << n;
        expectLeavesAfter(60);
    }
}

// --- Banner, spray, stain, overlay ---

TEST_F(EffectsTest, ComboBannerShowsItsTierWithTheComboSoundForOneAndAHalfSeconds) {
    for (int tier = 1; tier <= 3; ++tier) {
        SCOPED_TRACE(tier);
        CEffect* banner = add(2, tier, {480.f, 400.f});
        ASSERT_NE(banner, nullptr);
        ASSERT_EQ(banner->getChildrenCount(), 1u);
        eng::Node* picture = banner->getChildren().front();
        EXPECT_TRUE(
            EndsWith(ImageOf(picture), "GameEffect/LinkHits_" + std::to_string(tier) + ".png"));
        EXPECT_EQ(picture->getLocalZOrder(), 4);
        EXPECT_TRUE(Near(picture->getPosition(), {480.f, 400.f}));
        EXPECT_EQ(m_music->getSoundingEffects(), Ids{10});
        expectLeavesAfter(90);
    }
}

TEST_F(EffectsTest, JuiceSprayTakesTheColourOfTheFruitAndLastsItsParticleLifePlusOneSecond) {
    struct Case {
        int fruit;
        SprayDef spray;
        int frames;
    };
    const Case cases[] = {{1, kGreen, 90},   {2, kGreen, 90}, {3, kYellow, 120},
                          {5, kYellow, 120}, {6, kRed, 75},   {8, kRed, 75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fruit);
        CEffect* effect = add(3, c.fruit, {200.f, 150.f});
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->getChildrenCount(), 1u);
        auto* spray = dynamic_cast<eng::ParticleSystem*>(effect->getChildren().front());
        ASSERT_NE(spray, nullptr);
        EXPECT_EQ(spray->getTotalParticles(), c.spray.maxParticles) << c.spray.file;
        EXPECT_EQ(spray->getLocalZOrder(), 2);
        EXPECT_TRUE(Near(spray->getPosition(), {200.f, 150.f}));
        expectLeavesAfter(c.frames);
    }
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{});  // sprays make no sound
}

TEST_F(EffectsTest, JuiceStainWaitsTwoSecondsFadesOverTwoAndAHalfAndLeavesAtFive) {
    CEffect* effect = add(5, 6, {250.f, 260.f});
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->getChildrenCount(), 1u);
    eng::Node* stain = effect->getChildren().front();
    EXPECT_TRUE(EndsWith(ImageOf(stain), "GameEffect/juice_6.png"));
    EXPECT_FLOAT_EQ(stain->getScale(), 1.5f);
    EXPECT_EQ(stain->getLocalZOrder(), 1);
    EXPECT_TRUE(Near(stain->getPosition(), {250.f, 260.f}));
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{});

    frame(120);
    EXPECT_EQ(stain->getOpacity(), 255);
    frame(75);  // half of the fade
    EXPECT_NEAR(stain->getOpacity(), 128, 2);
    frame(75);
    EXPECT_EQ(stain->getOpacity(), 0);
    expectLeavesAfter(30);
}

TEST_F(EffectsTest, FrozenOverlayStaysUntilSelSonRemovesItOneAtATime) {
    CEffect* overlay = add(6, 1, {480.f, 320.f});
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->getChildrenCount(), 1u);
    eng::Node* ice = overlay->getChildren().front();
    EXPECT_TRUE(EndsWith(ImageOf(ice), "GameItem/IceScene.png"));
    EXPECT_EQ(ice->getLocalZOrder(), 5);
    EXPECT_FLOAT_EQ(ice->getScale(), 1.f);
    EXPECT_TRUE(Near(ice->getPosition(), {480.f, 320.f}));
    add(2, 1, {480.f, 320.f});
    add(6, 1, {480.f, 320.f});
    frame(600);
    EXPECT_EQ(effects().size(), 2u);  // the banner has gone, both overlays stay

    m_mgr->SelSon(6);
    ASSERT_EQ(effects().size(), 1u);
    EXPECT_NE(effects().front(), overlay);  // the first one found went
    m_mgr->SelSon(6);
    EXPECT_TRUE(effects().empty());
    m_mgr->SelSon(6);  // none left: nothing happens, the background stays
    EXPECT_EQ(m_mgr->getChildrenCount(), 1u);
}

TEST_F(EffectsTest, UnknownKindsBuildNothing) {
    for (int kind : {0, 7, -1}) {
        CEffect* effect = add(kind, 1, {10.f, 10.f});
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->getChildrenCount(), 0u);
    }
    frame(10);
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{});
    m_mgr->SelSon(-1);  // the background's own tag is never taken for an effect
    EXPECT_TRUE(EndsWith(ImageOf(m_mgr->getChildren().front()), "GameMain/MainBg.png"));
}

// --- Bomb blast ---

TEST_F(EffectsTest, BlastEndsAClassicGameAtOnceAndTakesTheLivesWhenFaded) {
    struct Case {
        int level;
        bool ends;
    };
    for (const Case c : {Case{0, true}, Case{-1, true}, Case{3, false}}) {
        SCOPED_TRACE(c.level);
        g_iLevel = c.level;
        g_bGameEnd = false;
        CPlayerLife* life = CPlayerLife::getInstance();
        ASSERT_NE(life, nullptr);
        life->setCurHp(0);

        CEffect* effect = add(4, 1, {480.f, 320.f});
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(g_bGameEnd, c.ends);
        EXPECT_EQ(m_music->getSoundingEffects(), Ids{8});
        ASSERT_EQ(effect->getChildrenCount(), 1u);
        eng::Node* blast = effect->getChildren().front();
        EXPECT_TRUE(EndsWith(ImageOf(blast), "GameEffect/BoomBg.png"));
        EXPECT_EQ(blast->getLocalZOrder(), 99);
        EXPECT_FLOAT_EQ(blast->getScale(), 1.f);
        EXPECT_TRUE(Near(blast->getPosition(), {480.f, 320.f}));

        frame(30);
        EXPECT_EQ(blast->getOpacity(), 255);
        frame(30);
        EXPECT_NEAR(blast->getOpacity(), 128, 2);
        frame(29);
        ASSERT_EQ(effects().size(), 1u);
        EXPECT_EQ(life->getCurHp(), 0);
        frame();
        EXPECT_TRUE(effects().empty());
        EXPECT_EQ(life->getCurHp(), c.ends ? CPlayerLife::kMaxHp : 0);
        EXPECT_EQ(g_bGameEnd, c.ends);
    }
}

TEST_F(EffectsTest, ABlastThatOutlivesItsGameLeavesTheNextGamesLivesAlone) {
    g_iLevel = 0;
    add(4, 1, {480.f, 320.f});
    frame(10);
    // A new game is built while the blast still fades on the old, leaving scene.
    newGame();
    CPlayerLife* next = CPlayerLife::getInstance();
    frame(80);
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(next->getCurHp(), 0);
}

TEST_F(EffectsTest, EffectsRemovedWithTheirLayerNeverCallBack) {
    g_iLevel = 0;
    CPlayerLife* life = CPlayerLife::getInstance();
    for (int kind : {1, 2, 3, 4, 5}) add(kind, 3, {480.f, 320.f});
    frame(10);
    m_mgr->removeFromParentAndCleanup(true);  // still held by getInstance()
    frame(400);
    EXPECT_EQ(life->getCurHp(), 0);
    EXPECT_EQ(effects().size(), 5u);  // nothing ran on them any more
}

TEST_F(EffectsTest, ALayerFreedOutsideAnySceneTakesItsEffectsAnimationsWithIt) {
    // Tests and tools may fill an effects layer that never reaches a scene.
    CEffectMgr* loose = CEffectMgr::create();
    ASSERT_NE(loose, nullptr);
    loose->retain();
    loose->addEffect(1, 2, {300.f, 300.f});
    loose->addEffect(4, 1, {300.f, 300.f});
    std::vector<eng::RefPtr<eng::Node>> pictures;
    for (eng::Node* effect : loose->getChildren())
        for (eng::Node* child : effect->getChildren()) pictures.emplace_back(child);
    ASSERT_EQ(pictures.size(), 3u);  // two halves and the blast
    frame();                         // the pool lets go of everything made above
    loose->release();
    frame();
    for (const auto& picture : pictures) {
        EXPECT_EQ(m_director->getActionManager()->getNumberOfRunningActionsInTarget(picture.get()),
                  0u);
        EXPECT_EQ(picture->getReferenceCount(), 1u);  // only ours
    }
}

}  // namespace
