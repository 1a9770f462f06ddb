/*
 * Lists what a touch could press now and lets the back key use that list. now() collects
 * candidates from the running scene in draw order, walks them backwards so the topmost comes
 * first, and keeps those the event dispatcher would reach at their centre.
 * pressTopmostCloseButton() takes the first close button in the list, and installBackKey() hands
 * that call to the director.
 */
#include "engine/ui/pressables.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/ui/button.h"

namespace eng {

namespace {

// Menu items count even when disabled; the dispatcher query in now() decides whether a touch
// reaches them.
bool isCandidate(const Node* node) {
    if (dynamic_cast<const MenuItem*>(node)) return true;
    const auto* widget = dynamic_cast<const ui::Widget*>(node);
    return widget && widget->isTouchEnabled();
}

// Candidates in draw order (the walk Node::visit makes), hidden subtrees left out: nothing in
// them takes a touch.
void collectInDrawOrder(Node* node, std::vector<Node*>& out) {
    if (!node->isVisible()) return;
    node->sortAllChildren();
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    // Children with negative z are drawn before their parent, the others after it. With children
    // at -1, 0 and 5 the order is -1, the node, 0, 5. The split relies on the sort above.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectInDrawOrder(children[i], out);
    if (isCandidate(node)) out.push_back(node);
    for (; i < children.size(); ++i) collectInDrawOrder(children[i], out);
}

Pressable describe(Node* node) {
    // Menu items and widgets both take touches on their content size from their origin.
    const Size content = node->getContentSize();
    // For a rotated node this is the upright box around it, so the size can exceed the node's own,
    // while the centre stays the node's centre.
    const Rect area =
        node->getNodeToWorldTransform().applyToRect(Rect(0.f, 0.f, content.width, content.height));
    Pressable pressable;
    pressable.node = node;
    pressable.image = Pressables::normalImageOf(node);
    pressable.centre = {area.getMidX(), area.getMidY()};
    pressable.size = area.size;
    return pressable;
}

}  // namespace

std::string Pressables::normalImageOf(const Node* node) {
    const Node* image = nullptr;
    if (const auto* item = dynamic_cast<const MenuItemSprite*>(node))
        image = item->getNormalImage();
    else if (const auto* button = dynamic_cast<const ui::Button*>(node))
        image = button->getNormalImage();
    // A null image passes through the cast as null, so nodes of other kinds and missing images
    // both give an empty name.
    const auto* sprite = dynamic_cast<const Sprite*>(image);
    return sprite ? sprite->getResourceName() : std::string();
}

std::vector<Pressable> Pressables::now() {
    std::vector<Pressable> pressables;
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!scene || scene->isTransition()) return pressables;
    std::vector<Node*> candidates;
    collectInDrawOrder(scene, candidates);
    EventDispatcher* dispatcher = director->getEventDispatcher();
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        Pressable pressable = describe(*it);
        const std::vector<Node*> reached = dispatcher->touchTargetsAt(pressable.centre);
        // Being reached is enough; the candidate need not be the first target in the list.
        if (std::find(reached.begin(), reached.end(), *it) != reached.end())
            pressables.push_back(std::move(pressable));
    }
    return pressables;
}

bool Pressables::pressTopmostCloseButton() {
    for (const Pressable& pressable : now()) {
        auto* item = dynamic_cast<MenuItem*>(pressable.node);
        if (!item || !item->closesPopup()) continue;
        ENG_DEBUG("back key: pressing the close button %s",
                  pressable.image.empty() ? "(no image name)" : pressable.image.c_str());
        RefPtr<MenuItem> keep(item);  // its activation may remove the popup it sits on
        item->selected();
        item->unselected();
        item->activate();
        // Leave at once: the activation may have destroyed nodes that the rest of the list still
        // points to.
        return true;
    }
    return false;
}

void Pressables::installBackKey() {
    Director::getInstance()->setBackKeyHandler([] {
        if (!pressTopmostCloseButton()) ENG_DEBUG("back key: no close button can be pressed now");
    });
}

}  // namespace eng
