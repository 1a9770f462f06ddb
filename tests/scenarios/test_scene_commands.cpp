// The press command's choice among several buttons of one picture: counted topmost first, and
// a count beyond them stops the script with status 3.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "automation/scene_commands.h"
#include "automation/script_runner.h"
#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/support/counting_script_host.h"
#include "tests/support/test_world.h"

namespace {

// Runs real director frames; finger events go straight to the touch dispatch in design points
// (no window to convert through).
class DirectorHost : public test_support::CountingScriptHost {
public:
    void runFrame() override { eng::Director::getInstance()->mainLoop(1.f / 60.f); }
    void injectEvent(const eng::PlatformEvent& e) override {
        eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
        const std::vector<std::pair<int, eng::Vec2>> touch{{e.finger, {e.x, e.y}}};
        if (e.type == eng::PlatformEvent::Type::FingerDown) dispatcher->touchesBegan(touch);
        if (e.type == eng::PlatformEvent::Type::FingerUp) dispatcher->touchesEnded(touch);
    }
};

class PressCommand : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ResetWorld();
        eng::Scene* scene = eng::Scene::create();
        // Three buttons of one picture, drawn in the order left, right, middle (z 0, 0, 1).
        const struct {
            const char* name;
            float x;
            int z;
        } buttons[] = {{"left", 100, 0}, {"right", 500, 0}, {"middle", 300, 1}};
        for (const auto& b : buttons) {
            eng::Sprite* image = eng::Sprite::create();
            image->setTextureRect({0, 0, 60, 30});
            image->setResourceName("Same.png");
            std::string name = b.name;
            auto* item = eng::MenuItemSprite::create(
                image, nullptr, [this, name](eng::Ref*) { pressed.push_back(name); });
            item->setPosition(b.x, 200);
            scene->addChild(eng::Menu::create(item, nullptr), b.z);
        }
        eng::Director::getInstance()->runWithScene(scene);
        host.runFrame();
        pelmora::SceneCommands::install(runner);
    }
    void TearDown() override { test_support::ResetWorld(); }
    int run(const std::string& script) {
        EXPECT_TRUE(runner.parse(script, "s.txt"));
        return runner.run();
    }

    DirectorHost host;
    std::ostringstream out;
    pelmora::ScriptRunner runner{host, out};
    std::vector<std::string> pressed;
};

TEST_F(PressCommand, CountsButtonsOfOnePictureTopmostFirst) {
    EXPECT_EQ(run("press Same.png\npress Same.png 2\npress Same.png 3\n"), 0);
    EXPECT_EQ(pressed, (std::vector<std::string>{"middle", "right", "left"}));
}

TEST_F(PressCommand, ACountBeyondTheButtonsStopsTheScriptWithStatusThree) {
    EXPECT_EQ(run("press Same.png 4\npress Same.png\n"), pelmora::ScriptRunner::kNotFound);
    EXPECT_TRUE(pressed.empty()) << "nothing runs after the failed press";
}

}  // namespace
