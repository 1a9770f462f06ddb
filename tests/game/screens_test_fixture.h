// What the tests of the popups share (gift offer, level hint, end screens): every image they
// load, at sizes chosen so that the layouts can be checked, the button click as a sound that
// lasts long enough to be seen sounding, and finding and pressing a menu item by its image.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/CGameMusic.h"
#include "engine/audio/audio_engine.h"
#include "engine/render/texture.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/services/notification_center.h"
#include "game_test_fixture.h"
#include "test_game_music_files.h"

namespace screens_test {

class ScreensTest : public game_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Sizes of the kind the art has; the gift picture is not the backdrop's size, so that
        // the buttons' placement in the picture's own coordinates shows.
        image("PauseScene/PauseScene.png", 960, 640);
        image("PauseScene/PauseBt.png", 90, 90);
        image("PauseScene/PauseBtSelect.png", 90, 90);
        for (int gift = 1; gift <= 4; ++gift)
            image("BuyScene/Gift_" + std::to_string(gift) + ".png", 800, 440);
        image("BuyScene/Buy.png", 120, 60);
        image("BuyScene/Cancel.png", 100, 50);
        image("GameMain/Hint.png", 900, 600);
        for (const char* name : {"GameEnd/LevelEnd.png", "GameEnd/ClassianEnd.png"})
            image(name, 620, 420);
        image("GameEnd/EndTitle.png", 300, 80);
        image("GameEnd/NewBest.png", 120, 56);
        image("GameEnd/Lock.png", 60, 70);
        image("GameMain/EndHint.png", 520, 64);
        image("GameEnd/StarPos.png", 320, 90);
        image("GameEnd/Star.png", 80, 80);
        for (const char* name :
             {"GameEnd/NextLevel.png", "GameEnd/ReStare.png", "GameEnd/Home.png"})
            image(name, 140, 140);
        for (const char* name : {"GameMenu/GameExit.png", "GameMenu/Settle.png"})
            image(name, 70, 70);
        image("fonts/Score.png", 200, 25);
        image("PauseScene/PauseLogo.png", 400, 100);
        image("PauseScene/PauseCancel.png", 140, 140);
        image("PauseScene/Restart.png", 140, 140);
        image("MusicScene/Setting.png", 480, 320);
        image("MusicScene/Button.png", 60, 60);
        image("MusicScene/Select.png", 60, 60);
        image("SignDay/Cancel.png", 40, 40);
        sound_test::WriteWav(m_resources.path() + "/GameMusic/Button.ogg", 0.5);
        sound_test::FreshMixer();
        m_music = sound_test::ResetSoundManager();
    }

    // Every menu item under `root` whose normal image is a sprite of `file`, in tree order.
    static void itemsShowing(eng::Node* root, const std::string& file,
                             std::vector<eng::MenuItemSprite*>& out) {
        if (!root) return;
        if (auto* item = dynamic_cast<eng::MenuItemSprite*>(root)) {
            auto* sprite = dynamic_cast<eng::Sprite*>(item->getNormalImage());
            if (sprite && sprite->getTexture() && sprite->getTexture()->getPath() == file)
                out.push_back(item);
        }
        for (eng::Node* child : root->getChildren()) itemsShowing(child, file, out);
    }
    // The one item under `root` showing `file`; fails the test unless there is exactly one.
    eng::MenuItemSprite* item(eng::Node* root, const std::string& file) const {
        std::vector<eng::MenuItemSprite*> found;
        itemsShowing(root, file, found);
        EXPECT_EQ(found.size(), 1u) << file;
        return found.size() == 1 ? found.front() : nullptr;
    }
    // The centre of a node's content in design points.
    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2.f, size.height / 2.f});
    }
    // A finger down and up on the centre of the item under `root` showing `file`, one frame
    // after it, as a player's tap.
    void press(eng::Node* root, const std::string& file) {
        eng::MenuItemSprite* button = item(root, file);
        ASSERT_NE(button, nullptr) << file;
        const eng::Vec2 at = centreOf(button);
        tap(at.x, at.y);
        frame();
    }
    bool clicked() const {
        for (int id : m_music->getSoundingEffects())
            if (id == kSoundButton) return true;
        return false;
    }
    // The sprites directly under `parent` made from `file`.
    static std::vector<eng::Sprite*> spritesOf(eng::Node* parent, const std::string& file) {
        std::vector<eng::Sprite*> out;
        for (eng::Node* child : parent->getChildren()) {
            auto* sprite = dynamic_cast<eng::Sprite*>(child);
            if (sprite && sprite->getTexture() && sprite->getTexture()->getPath() == file)
                out.push_back(sprite);
        }
        return out;
    }
    // The scene running once a way out of a screen (a 1-second fade) has finished.
    std::string sceneAfterTransition() {
        frame(70);
        eng::Scene* running = m_director->getRunningScene();
        return running ? running->getDescription() : "";
    }
    static size_t observers(const char* name) {
        return eng::NotificationCenter::getInstance()->observerCount(name);
    }
    static void post(const char* name) {
        eng::NotificationCenter::getInstance()->postNotification(name);
    }

    CGameMusic* m_music = nullptr;
};

}  // namespace screens_test
