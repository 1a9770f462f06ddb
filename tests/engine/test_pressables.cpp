// What a finger could press now: the list agrees with what a real tap does, a popup's guard
// hides everything beneath it, the back key presses the topmost close button, and a control
// whose picture is lost is still listed, pressed and closed under its picture's name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame.h"
#include "engine/ui/button.h"
#include "engine/ui/pressables.h"
#include "test_input_fixture.h"

namespace {

using pelmora_test::SceneTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A picture of w x h points that knows its resource name, without any file behind it.
eng::Sprite* picture(const std::string& name, float w = 80.f, float h = 40.f) {
    eng::Sprite* sprite = eng::Sprite::create();
    sprite->setTextureRect({0.f, 0.f, w, h});
    sprite->setResourceName(name);
    return sprite;
}

class PressablesTest : public SceneTest {
protected:
    // A menu item showing `image`, centred on `at`, in its own menu on `parent` at z.
    eng::MenuItemSprite* addItem(eng::Node* parent, const std::string& image, eng::Vec2 at,
                                 int z = 0) {
        auto* item =
            eng::MenuItemSprite::create(picture(image), picture(image + ".down"),
                                        [this, image](eng::Ref*) { pressed.push_back(image); });
        item->setPosition(at);
        parent->addChild(eng::Menu::create(item, nullptr), z);
        return item;
    }
    // A popup: a layer whose guard swallows every touch that nothing drawn above it takes.
    eng::Layer* addPopup(int z) {
        eng::Layer* popup = addLayer(z);
        auto* guard = eng::EventListenerTouchOneByOne::create();
        guard->setSwallowTouches(true);
        guard->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
        dispatcher()->addEventListenerWithSceneGraphPriority(guard, popup);
        return popup;
    }
    std::vector<std::string> images() const {
        std::vector<std::string> out;
        for (const eng::Pressable& p : eng::Pressables::now()) out.push_back(p.image);
        return out;
    }
    // Taps the centre of every listed pressable and records what was activated.
    std::vector<std::string> tapEach() {
        std::vector<std::string> hit;
        for (const eng::Pressable& p : eng::Pressables::now()) {
            pressed.clear();
            tap(p.centre.x, p.centre.y);
            hit.insert(hit.end(), pressed.begin(), pressed.end());
        }
        return hit;
    }

    std::vector<std::string> pressed;
};

TEST_F(PressablesTest, ListsTopmostFirstWithTheCentreAndSizeOnScreen) {
    eng::Layer* scaled = addLayer(2);
    scaled->setScale(2.f);
    scaled->setPosition(100.f, 50.f);
    addItem(scaled, "Big.png", {50, 50});
    addItem(m_scene, "Low.png", {400, 100}, 1);
    auto* button = eng::ui::Button::createWithImages(picture("Widget.png", 60, 30));
    button->setPosition({500, 300});
    m_scene->addChild(button, 3);

    const std::vector<eng::Pressable> all = eng::Pressables::now();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].image, "Widget.png");
    EXPECT_EQ(all[1].image, "Big.png");
    EXPECT_EQ(all[2].image, "Low.png");
    // The scaled layer doubles the 80 x 40 item about the layer's origin.
    EXPECT_FLOAT_EQ(all[1].centre.x, 200.f);
    EXPECT_FLOAT_EQ(all[1].centre.y, 150.f);
    EXPECT_FLOAT_EQ(all[1].size.width, 160.f);
    EXPECT_FLOAT_EQ(all[1].size.height, 80.f);
    EXPECT_FLOAT_EQ(all[0].size.width, 60.f);
}

TEST_F(PressablesTest, LeavesOutWhatATouchWouldNotReach) {
    struct Case {
        const char* name;
        void (*hide)(eng::MenuItem* item, eng::Node* layer);
    };
    const Case cases[] = {
        {"item hidden", [](eng::MenuItem* item, eng::Node*) { item->setVisible(false); }},
        {"ancestor hidden", [](eng::MenuItem*, eng::Node* layer) { layer->setVisible(false); }},
        {"item disabled", [](eng::MenuItem* item, eng::Node*) { item->setEnabled(false); }},
        {"menu disabled",
         [](eng::MenuItem* item, eng::Node*) {
             static_cast<eng::Menu*>(item->getParent())->setEnabled(false);
         }},
        {"out of the scene", [](eng::MenuItem*, eng::Node* layer) { layer->removeFromParent(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Layer* layer = addLayer(1);
        eng::MenuItem* item = addItem(layer, "Gone.png", {200, 200});
        layer->retain();  // kept alive across the removal case
        ASSERT_THAT(images(), ElementsAre("Gone.png"));
        c.hide(item, layer);
        EXPECT_THAT(images(), IsEmpty());
        layer->removeFromParent();
        layer->release();
    }
}

TEST_F(PressablesTest, APopupsGuardHidesWhatIsBeneathItButNotItsOwnButtons) {
    addItem(m_scene, "Under.png", {200, 200}, 1);
    addItem(m_scene, "Beside.png", {500, 200}, 1);
    eng::Layer* popup = addPopup(5);
    addItem(popup, "Close.png", {300, 300}, 1);
    // Drawn above the popup: not covered by it.
    addItem(m_scene, "Above.png", {500, 100}, 6);

    EXPECT_THAT(images(), ElementsAre("Above.png", "Close.png"));
    // The honest answer: a tap at each listed centre presses exactly that button, and a tap on
    // the covered ones presses nothing.
    EXPECT_THAT(tapEach(), ElementsAre("Above.png", "Close.png"));
    pressed.clear();
    tap(200, 200);
    tap(500, 200);
    EXPECT_THAT(pressed, IsEmpty());

    popup->removeFromParent();
    // Equal z: the later one is drawn over the earlier one.
    EXPECT_THAT(images(), ElementsAre("Above.png", "Beside.png", "Under.png"));
}

TEST_F(PressablesTest, AListenerThatDoesNotSwallowCoversNothing) {
    addItem(m_scene, "Under.png", {200, 200}, 1);
    eng::Layer* overlay = addLayer(5);
    auto* watcher = eng::EventListenerTouchOneByOne::create();
    watcher->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    dispatcher()->addEventListenerWithSceneGraphPriority(watcher, overlay);
    EXPECT_THAT(images(), ElementsAre("Under.png"));
    EXPECT_THAT(tapEach(), ElementsAre("Under.png"));
}

TEST_F(PressablesTest, AMenuHoldingATouchOffersNoOtherPress) {
    addItem(m_scene, "A.png", {200, 200}, 1);
    down(200, 200);
    EXPECT_THAT(images(), IsEmpty());
    up(200, 200);
    EXPECT_THAT(images(), ElementsAre("A.png"));
}

TEST_F(PressablesTest, TheBackKeyPressesTheTopmostCloseButtonOnly) {
    eng::Layer* lower = addPopup(5);
    addItem(lower, "LowerClose.png", {300, 300}, 1)->setClosesPopup(true);
    eng::Layer* upper = addPopup(6);
    addItem(upper, "UpperOk.png", {200, 100}, 1);
    eng::MenuItem* upperClose = addItem(upper, "UpperClose.png", {400, 100}, 1);
    upperClose->setClosesPopup(true);
    upperClose->setCallback([upper, this](eng::Ref*) {
        pressed.push_back("UpperClose.png");
        upper->removeFromParent();  // a close button takes its popup away
    });

    EXPECT_TRUE(eng::Pressables::pressTopmostCloseButton());
    EXPECT_THAT(pressed, ElementsAre("UpperClose.png"));
    EXPECT_TRUE(eng::Pressables::pressTopmostCloseButton());
    EXPECT_THAT(pressed, ElementsAre("UpperClose.png", "LowerClose.png"));
    lower->setVisible(false);
    EXPECT_FALSE(eng::Pressables::pressTopmostCloseButton());
}

// Every way a control gets a picture from a file, with that file missing: the control shows the
// placeholder square, keeps its touch area and is listed and pressed under the file's name.
TEST_F(PressablesTest, AControlWhosePictureIsMissingShowsThePlaceholderAndIsPressed) {
    constexpr float kSide = float(eng::TextureCache::kPlaceholderSide);
    struct Case {
        const char* name;
        // Builds the control on `layer` centred on (x, y); `hit` is called when it is pressed.
        std::function<eng::Node*(eng::Node* layer, const std::string& file,
                                 std::function<void()> hit)>
            build;
    };
    auto inMenu = [](eng::Node* layer, eng::MenuItemSprite* item) {
        layer->addChild(eng::Menu::create(item, nullptr));
        return item;
    };
    const Case cases[] = {
        {"menu item image",
         [&](eng::Node* layer, const std::string& file, std::function<void()> hit) {
             return inMenu(layer, eng::MenuItemImage::create(file, file + ".down",
                                                             [hit](eng::Ref*) { hit(); }));
         }},
        {"menu item of plain sprites",
         [&](eng::Node* layer, const std::string& file, std::function<void()> hit) {
             return inMenu(layer, eng::MenuItemSprite::create(eng::Sprite::create(file),
                                                              eng::Sprite::create(file),
                                                              [hit](eng::Ref*) { hit(); }));
         }},
        {"button from files",
         [](eng::Node* layer, const std::string& file, std::function<void()> hit) {
             auto* button = eng::ui::Button::create(file, file + ".down");
             button->addClickEventListener([hit](eng::Ref*) { hit(); });
             layer->addChild(button);
             return button;
         }},
        {"button of plain sprites",
         [](eng::Node* layer, const std::string& file, std::function<void()> hit) {
             auto* button = eng::ui::Button::createWithImages(eng::Sprite::create(file));
             button->addClickEventListener([hit](eng::Ref*) { hit(); });
             layer->addChild(button);
             return button;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string("Missing/") + c.name + ".png";
        eng::Layer* layer = addLayer(1);
        layer->setScale(1.5f);  // the touch area follows the placeholder through every scale
        int hits = 0;
        eng::Node* control = c.build(layer, file, [&hits] { ++hits; });
        control->setPosition(200, 150);

        const std::vector<eng::Pressable> all = eng::Pressables::now();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].image, file);
        EXPECT_EQ(all[0].size, eng::Size(kSide * 1.5f, kSide * 1.5f));
        EXPECT_EQ(all[0].centre, eng::Vec2(300, 225));
        const eng::Node* normal = nullptr;
        if (auto* item = dynamic_cast<eng::MenuItemSprite*>(control))
            normal = item->getNormalImage();
        else
            normal = static_cast<eng::ui::Button*>(control)->getNormalImage();
        const auto* sprite = dynamic_cast<const eng::Sprite*>(normal);
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(sprite->isVisible());
        ASSERT_NE(sprite->getTexture(), nullptr) << "a placeholder is drawn, not nothing";
        EXPECT_EQ(sprite->getTexture()->getContentSize(), eng::Size(kSide, kSide));

        tap(all[0].centre.x + kSide * 0.7f, all[0].centre.y);  // inside, near the edge
        EXPECT_EQ(hits, 1);
        tap(all[0].centre.x + kSide * 0.8f, all[0].centre.y);  // just outside
        EXPECT_EQ(hits, 1);
        layer->removeFromParent();
    }
}

TEST_F(PressablesTest, TheBackKeyClosesAPopupWhoseCloseButtonLostItsPicture) {
    addItem(m_scene, "Under.png", {200, 200}, 1);
    eng::Layer* popup = addPopup(5);
    auto* close = eng::MenuItemImage::create("Missing/Close.png", "Missing/Close.png",
                                             [popup, this](eng::Ref*) {
                                                 pressed.push_back("close");
                                                 popup->removeFromParent();
                                             });
    close->setClosesPopup(true);
    close->setPosition(300, 300);
    popup->addChild(eng::Menu::create(close, nullptr));
    ASSERT_THAT(images(), ElementsAre("Missing/Close.png"));

    EXPECT_TRUE(eng::Pressables::pressTopmostCloseButton());
    EXPECT_THAT(pressed, ElementsAre("close"));
    EXPECT_THAT(images(), ElementsAre("Under.png"));
}

TEST_F(PressablesTest, ALostPictureIsLoggedOnceHoweverManyControlsShowIt) {
    const std::string line = "image Missing/Shared.png is shown as a 64 x 64 placeholder";
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        addItem(m_scene, "Other.png", {100, 100});  // named pictures that never were files
        m_scene->addChild(eng::Menu::create(
            eng::MenuItemImage::create("Missing/Shared.png", "Missing/Shared.png"), nullptr));
        m_scene->addChild(eng::ui::Button::create("Missing/Shared.png", "Missing/Shared.png"));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    size_t count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << log;
    EXPECT_EQ(log.find("Other.png"), std::string::npos) << "a sprite made in memory is no loss";
}

TEST_F(PressablesTest, ASpriteNamesThePictureItShows) {
    eng::Sprite* fromFile = eng::Sprite::create("missing/Button.png");
    EXPECT_EQ(fromFile->getResourceName(), "missing/Button.png");  // kept though the load failed
    fromFile->setSpriteFrame(eng::SpriteFrame::create(nullptr, {0, 0, 4, 4}));
    EXPECT_EQ(fromFile->getResourceName(), "");
    EXPECT_EQ(eng::Sprite::createWithSpriteFrameName("missing/Frame.png")->getResourceName(),
              "missing/Frame.png");
}

}  // namespace
