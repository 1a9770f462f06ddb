/*
 * Places pictures, score digits and buttons for screens laid over the play field, and switches to
 * the next scene. A button comes back unattached, so the caller must put it into a menu, while
 * pictures and scores join their parent at once. Both ways out end in ReplaceBy, where null stands
 * for any failed step.
 */
#include "screens/EndScreenParts.h"

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/core/transition_page_turn.h"
#include "engine/scene/label_atlas.h"
#include "engine/scene/sprite.h"
#include "screens/ThisTouch.h"

namespace end_screen {

void AddPicture(eng::Node* parent, const std::string& file, const eng::Vec2& at, float scale,
                int z) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    sprite->setPosition(at);
    sprite->setScale(scale);
    parent->addChild(sprite, z);
}

eng::MenuItemSprite* Button(const std::string& file, float pressedScale, const eng::Vec2& at,
                            const eng::MenuCallback& onPress) {
    // One file serves both states, so only pressedScale makes a press visible.
    eng::MenuItemSprite* button =
        ThisTouch::getInstance()->createFrameMenu(file, file, pressedScale);
    button->setCallback(onPress);
    button->setPosition(at);
    return button;
}

void AddScore(eng::Node* parent, int value, const eng::Vec2& at) {
    eng::LabelAtlas* label =
        eng::LabelAtlas::create(std::to_string(value), "fonts/Score.png", 20, 25, '0');
    if (!label) return;
    label->setPosition(at);
    parent->addChild(label, 6);
}

namespace {
void ReplaceBy(eng::Scene* transition) {
    if (!transition) {
        ENG_ERROR("end screen: the next scene could not be made; staying");
        return;
    }
    eng::Director::getInstance()->replaceScene(transition);
}
}  // namespace

void FadeTo(eng::Scene* scene) {
    // A null scene skips the transition, so ReplaceBy logs it and the current scene keeps running.
    ReplaceBy(scene ? eng::TransitionFade::create(kTransitionTime, scene) : nullptr);
}

void PageTurnTo(eng::Scene* scene) {
    ReplaceBy(scene ? eng::TransitionPageTurn::create(kTransitionTime, scene, false) : nullptr);
}

}  // namespace end_screen
