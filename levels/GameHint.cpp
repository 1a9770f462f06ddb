#include "levels/GameHint.h"

#include <algorithm>
#include <string>

#include "app/GlobalState.h"
#include "audio/CGameMusic.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/services/notification_center.h"
#include "levels/CLevelTask.h"
#include "records/PlayerData.h"
#include "screens/ScreenLayout.h"
#include "screens/ThisTouch.h"

namespace {
const char* const kLevelHint = "LevelHint";
const char* const kHintPicture = "GameMain/Hint.png";
const char* const kLabelFont = "fonts/Marker Felt.ttf";

// Where the labels stand on the hint picture, from its centre at scale 1: the three star
// scores in the slots of the middle card, one row per star count, and the line about the next
// level in the strip under the cards.
const eng::Vec2 kStarScoreAt[3] = {{63.f, 114.f}, {63.f, 64.f}, {63.f, 14.f}};
constexpr eng::Vec2 kRuleAt{0.f, -146.f};
constexpr float kStarScoreSize = 32.f;
constexpr float kRuleSize = 30.f;
const eng::Color3B kStarScoreColour{255, 226, 120};
const eng::Color3B kRuleColour{255, 244, 214};
}  // namespace

GameHint* GameHint::create() {
    return eng::createWith<GameHint>();
}

// --- Start hint ---

void GameHint::BeginHint(int level) {
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 centre{visible.width / 2.f, visible.height / 2.f};
    // The play field is dimmed edge to edge; the card itself is drawn for 960 x 640 and shown
    // whole in every window shape.
    if (eng::Sprite* dim = eng::Sprite::create("PauseScene/PauseScene.png")) {
        dim->setPosition(centre);
        dim->setScale(layout::CoverScale(visible));
        addChild(dim, -1);
    }
    const float scale = PictureScale(visible);
    // Pressed scale 1: the picture does not shrink under the finger.
    eng::MenuItemSprite* picture =
        ThisTouch::getInstance()->createFrameMenu(kHintPicture, kHintPicture, 1.f);
    picture->setCallback([this](eng::Ref* sender) { TouchContinue(sender); });
    picture->setPosition(centre);
    picture->setScale(scale);
    if (eng::Menu* menu = eng::Menu::create(picture, nullptr)) {
        menu->setPosition(0.f, 0.f);
        addChild(menu, 0);
    }
    ShowTargets(level, centre, scale);
    eng::NotificationCenter::getInstance()->postNotification(kLevelHint);
    // Touches beside the picture must not reach the play field while the hint shows.
    ThisTouch::getInstance()->AddTouth(this);
}

float GameHint::PictureScale(const eng::Size& visible) {
    return layout::FitScale(visible);
}

void GameHint::ShowTargets(int level, const eng::Vec2& centre, float scale) {
    auto addLabel = [&](const std::string& text, const eng::Vec2& offset, float size,
                        const eng::Color3B& colour, int tag) {
        eng::LabelTTF* label = eng::LabelTTF::create(text, kLabelFont, size);
        label->setColor(colour);
        label->setPosition(centre + offset * scale);
        label->setScale(scale);
        label->setTag(tag);
        addChild(label, 1);
    };
    const CurTask* task = CLevelTask::getInstance()->getCurTask(level);
    if (!task) {
        ENG_WARN("level %d has no task record; its hint shows no star scores", level);
        return;
    }
    const int stars[3] = {task->m_iOneStar, task->m_iTwoStar, task->m_iThreeStar};
    for (int i = 0; i < 3; ++i)
        addLabel(std::to_string(stars[i]), kStarScoreAt[i], kStarScoreSize, kStarScoreColour,
                 kStarScoreTag + i);
    addLabel(level <= PlayerData::kLastOpeningLevel ? "Two stars open the next level"
                                                    : "The last level: score for three stars!",
             kRuleAt, kRuleSize, kRuleColour, kRuleTag);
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
    const bool noneLeft = PlayerData::getInstance()->getPassLevel() > PlayerData::kLastOpeningLevel;
    const char* text = noneLeft ? "Please wait to update!" : "Get Two_Star To NextLevel!";
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 at{visible.width / 2.f, visible.height / 2.f - 100.f};
    // Red letters alone vanish on the dark boards behind them; the light plate keeps them clear.
    if (eng::Sprite* plate = eng::Sprite::create("GameMain/EndHint.png")) {
        plate->setPosition(at);
        addChild(plate, 9);
    }
    if (eng::LabelTTF* label = eng::LabelTTF::create(text, kLabelFont, 36)) {
        label->setColor(eng::Color3B{255, 0, 0});
        label->setPosition(at);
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
