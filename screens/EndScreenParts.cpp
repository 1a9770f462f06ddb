#include "screens/EndScreenParts.h"

#include <algorithm>
#include <limits>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/core/transition_page_turn.h"
#include "engine/scene/label_atlas.h"
#include "engine/scene/sprite.h"
#include "items/CItemManage.h"
#include "screens/PopupParts.h"
#include "screens/ScreenLayout.h"
#include "screens/ThisTouch.h"

namespace end_screen {

namespace {

// Points kept free between a side button and the item buttons beside it.
constexpr float kItemBarGap = 10.f;
// Never drawn smaller than this, even in a window far narrower than any phone's.
constexpr float kSmallestBoard = 0.6f;

// Calls `visit` with the box, in world space, of every menu item under `node`.
template <class Visit>
void ForEachItemBox(const eng::Node* node, const Visit& visit) {
    for (const eng::Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        if (dynamic_cast<const eng::MenuItem*>(child)) {
            const eng::Rect box = child->getBoundingBox();
            const eng::Node* parent = child->getParent();
            const eng::Vec2 low = parent->convertToWorldSpace(box.origin);
            const eng::Vec2 high = parent->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
            visit(eng::Rect(low, eng::Size(high.x - low.x, high.y - low.y)));
        }
        ForEachItemBox(child, visit);
    }
}

}  // namespace

Board FitBoard(const eng::Vec2& centre, float leftReach, float rightReach) {
    Board board{centre, 1.f};
    const CItemManage* bar = CItemManage::peek();
    if (!bar || !bar->isVisible() || leftReach <= 0.f || rightReach <= 0.f) return board;
    // The item buttons stand in a column at each side of the play field.
    float leftEdge = -std::numeric_limits<float>::infinity();
    float rightEdge = std::numeric_limits<float>::infinity();
    ForEachItemBox(bar, [&](const eng::Rect& box) {
        if (box.getMidX() < centre.x)
            leftEdge = std::max(leftEdge, box.getMaxX());
        else
            rightEdge = std::min(rightEdge, box.getMinX());
    });
    const float leftRoom = (centre.x - leftEdge - kItemBarGap) / leftReach;
    const float rightRoom = (rightEdge - kItemBarGap - centre.x) / rightReach;
    board.scale = std::clamp(std::min(leftRoom, rightRoom), kSmallestBoard, 1.f);
    return board;
}

float HalfWidth(const eng::Node* button) {
    return button ? button->getContentSize().width / 2.f : 0.f;
}

void AddBackdrop(eng::Node* parent, const eng::Size& win) {
    popup_parts::AddPicture(parent, "PauseScene/PauseScene.png",
                            {win.width / 2.f, win.height / 2.f}, layout::CoverScale(win), 0);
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

void AddScore(eng::Node* parent, int value, const eng::Vec2& at, float scale) {
    eng::LabelAtlas* label =
        eng::LabelAtlas::create(std::to_string(value), "fonts/Score.png", 20, 25, '0');
    if (!label) return;
    label->setPosition(at);
    label->setScale(scale);
    parent->addChild(label, 6);
}

void AddNewBest(eng::Node* parent, const Board& board, const eng::Vec2& scoreAt) {
    // Right of where six digits would end and over the top edge of the slot, so that it hides
    // no digit of any score a game reaches.
    popup_parts::AddPicture(parent, "GameEnd/NewBest.png",
                            board.at(scoreAt + eng::Vec2(185.f, 22.f)), board.scale, 7);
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
