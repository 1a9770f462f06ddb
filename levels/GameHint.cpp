/*
 * Shows one of two hints: a picture at the start that stays until it is pressed, or a red line of
 * text at the end that leaves on a timer. The LevelHint notification is posted both when the
 * picture goes up and when it is pressed, so an observer gets the same name twice and has to tell
 * the two apart itself. Either way the hint finishes in removeHint.
 */
#include "levels/GameHint.h"

#include "app/GlobalState.h"
#include "audio/CGameMusic.h"
#include "engine/core/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/menu.h"
#include "engine/services/notification_center.h"
#include "records/PlayerData.h"
#include "screens/ThisTouch.h"

namespace {
const char* const kLevelHint = "LevelHint";
const char* const kHintPicture = "GameMain/Hint.png";
}  // namespace

GameHint* GameHint::create() {
    return eng::createWith<GameHint>();
}

// --- Start hint ---

void GameHint::BeginHint(int level) {
    (void)level;
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    // Pressed scale 1: the picture does not shrink under the finger.
    eng::MenuItemSprite* picture =
        ThisTouch::getInstance()->createFrameMenu(kHintPicture, kHintPicture, 1.f);
    picture->setCallback([this](eng::Ref* sender) { TouchContinue(sender); });
    picture->setPosition(visible.width / 2.f, visible.height / 2.f);
    // The picture fills the width when drawn 960 wide; a visible width of 1280 scales it by about
    // 1.33.
    picture->setScale(visible.width / 960.f);
    if (eng::Menu* menu = eng::Menu::create(picture, nullptr)) {
        menu->setPosition(0.f, 0.f);
        addChild(menu, 0);
    }
    eng::NotificationCenter::getInstance()->postNotification(kLevelHint);
    // Touches beside the picture must not reach the play field while the hint shows.
    ThisTouch::getInstance()->AddTouth(this);
}

void GameHint::TouchContinue(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    eng::NotificationCenter::getInstance()->postNotification(kLevelHint);
    g_nPause = false;
    removeHint();
}

// --- End hint ---

void GameHint::EndHint() {
    // Beyond the last level that can be opened, more stars would unlock nothing, so the text asks
    // the player to wait.
    const bool noneLeft = PlayerData::getInstance()->getPassLevel() > kLastOpenableLevel;
    const char* text = noneLeft ? "Please wait to update!" : "Get Two_Star To NextLevel!";
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    if (eng::LabelTTF* label = eng::LabelTTF::create(text, "fonts/Marker Felt.ttf", 36)) {
        label->setColor(eng::Color3B{255, 0, 0});
        label->setPosition(visible.width / 2.f, visible.height / 2.f - 100.f);
        label->setTag(kEndHintTag);
        addChild(label, 10);
    }
    scheduleOnce([this](float dt) { LevelHint(dt); }, kEndHintTime, "LevelHint");
}

void GameHint::LevelHint(float dt) {
    (void)dt;
    removeHint();
}

// The children go first, with clean-up, then the layer leaves its parent. That may drop the last
// outside reference, so the layer can be freed once keep goes out of scope.
void GameHint::removeHint() {
    eng::RefPtr<GameHint> keep(this);  // the hint's own button or timer may be what called us
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
}
