// The computer player in a window, between the window and the director: a person's fingers never
// reach the game while it plays, the keys do, and between games it presses the buttons it is
// meant to (and no other) once they have come to rest.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "automation/autoplay/autoplay_platform.h"
#include "engine/actions/action_interval.h"
#include "engine/core/director.h"
#include "engine/platform/headless_platform.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/support/test_world.h"

namespace {

using eng::PlatformEvent;
using Type = eng::PlatformEvent::Type;
constexpr float kFrame = 1.f / 60.f;

class AutoplayWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ResetWorld();
        eng::WindowConfig config;
        config.width = 960;
        config.height = 640;
        ASSERT_TRUE(window.open(config));
        autoplay = std::make_unique<pelmora::AutoplayPlatform>(window);
        director = eng::Director::getInstance();
        director->setPlatform(autoplay.get());
        director->setDesignResolutionSize(960.f, 640.f, eng::ResolutionPolicy::FixedWidth);
    }
    void TearDown() override {
        test_support::ResetWorld();
        autoplay.reset();
        window.close();
    }

    // A scene with one button of picture `image` at (x, y), moving by (dx, 0) over `moveFor`
    // seconds first when that is above 0. Its presses are counted in `pressed`, by the frame.
    void showButton(const std::string& image, float x, float y, float moveFor = 0.f,
                    float dx = 0.f) {
        eng::Scene* scene = eng::Scene::create();
        eng::Sprite* picture = eng::Sprite::create();
        picture->setTextureRect({0, 0, 80, 40});
        picture->setResourceName(image);
        auto* item = eng::MenuItemSprite::create(picture, nullptr,
                                                 [this](eng::Ref*) { pressed.push_back(frame); });
        item->setPosition(x, y);
        if (moveFor > 0.f) item->runAction(eng::MoveBy::create(moveFor, {dx, 0.f}));
        scene->addChild(eng::Menu::create(item, nullptr));
        director->runWithScene(scene);
    }
    void runFrames(int n) {
        for (int i = 0; i < n; ++i, ++frame) director->mainLoop(kFrame);
    }

    eng::HeadlessPlatform window;
    std::unique_ptr<pelmora::AutoplayPlatform> autoplay;
    eng::Director* director = nullptr;
    int frame = 0;
    std::vector<int> pressed;
};

TEST_F(AutoplayWindow, APersonsFingersAreDroppedAndTheKeysGoThrough) {
    for (Type type : {Type::FingerDown, Type::FingerMove, Type::FingerUp, Type::FingerCancel,
                      Type::Back, Type::ToggleStats, Type::ToggleFullscreen, Type::Quit}) {
        PlatformEvent event;
        event.type = type;
        event.x = 100.f;
        event.y = 100.f;
        window.injectEvent(event);
    }
    std::vector<PlatformEvent> out;
    autoplay->pollEvents(out);
    std::vector<Type> types;
    for (const PlatformEvent& event : out) types.push_back(event.type);
    EXPECT_EQ(types, (std::vector<Type>{Type::Back, Type::ToggleStats, Type::ToggleFullscreen,
                                        Type::Quit}));
    EXPECT_EQ(autoplay->ignoredTouches(), 1) << "one touch: its down, moves and lift";
}

// A person's tap on a button between games presses nothing either.
TEST_F(AutoplayWindow, APersonsTapOnAButtonPressesNothing) {
    showButton("GameMenu/GameExit.png", 480.f, 320.f);
    runFrames(1);
    for (Type type : {Type::FingerDown, Type::FingerUp}) {
        PlatformEvent event;
        event.type = type;
        event.x = 480.f;
        event.y = 320.f;
        window.injectEvent(event);
        runFrames(1);
    }
    runFrames(60);
    EXPECT_TRUE(pressed.empty());
}

TEST_F(AutoplayWindow, BetweenGamesItPressesItsButtonsOnceTheyRestAndNoOthers) {
    // Frames at 60 a second: the rest before a press, then the tap's down and its lift.
    const int rest = int(pelmora::AutoplayPlatform::kRestBeforePress / kFrame + 0.5f);
    struct Case {
        const char* image;
        float x;
        float moveFor;  // seconds the button slides in first
        float dx;
        bool pressed;
        int earliest;  // first frame the press may come at
    };
    const Case cases[] = {
        {"BuyScene/Cancel.png", 480.f, 0.f, 0.f, true, rest},
        {"GameMain/Hint.png", 480.f, 0.f, 0.f, true, rest},
        {"GameEnd/ReStare.png", 200.f, 1.f, 300.f, true, 60 + rest},
        // Sliding in from outside the window: pressed once it has come in and stopped.
        {"GameEnd/ReStare.png", 1200.f, 1.f, -600.f, true, 60 + rest},
        {"BuyScene/Buy.png", 480.f, 0.f, 0.f, false, 0},            // the offer's accept
        {"PauseScene/PauseCancel.png", 480.f, 0.f, 0.f, false, 0},  // a person paused
        {"GameMenu/GameExit.png", 480.f, 0.f, 0.f, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " from x " + std::to_string(int(c.x)));
        TearDown();
        SetUp();
        frame = 0;
        pressed.clear();
        showButton(c.image, c.x, 320.f, c.moveFor, c.dx);
        runFrames(240);
        if (!c.pressed) {
            EXPECT_TRUE(pressed.empty());
            continue;
        }
        ASSERT_FALSE(pressed.empty());
        EXPECT_GE(pressed[0], c.earliest);
        EXPECT_LE(pressed[0], c.earliest + 4);
        // A button that stays after its press (this one does nothing) is pressed again only
        // after another rest.
        for (size_t i = 1; i < pressed.size(); ++i) EXPECT_GT(pressed[i] - pressed[i - 1], rest);
        EXPECT_EQ(autoplay->presses(), int(pressed.size()));
    }
}

}  // namespace
