// Index: construction / transform and geometry / tree / lifecycle / scheduling and actions /
// drawing.
#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/action.h"
#include "engine/actions/action_manager.h"
#include "engine/core/director.h"
#include "engine/core/scheduler.h"
#include "engine/input/event_dispatcher.h"
#include "engine/scene/scene.h"
#include "engine/services/notification_center.h"

namespace eng {

namespace {
// Global arrival counter: a node that arrives later than a sibling is drawn above it on equal z.
unsigned s_nextOrderOfArrival = 1;
const std::string kUpdateKey = "__update";
}  // namespace

// --- Construction ---

Node* Node::create() {
    return createWith<Node>();
}

Node::Node() = default;

// Runs when the last reference goes. The children get no exit or cleanup call here; each is only
// unlinked and released.
Node::~Node() {
    // A node freed without clean-up must not leave timers or listeners keyed by its address: a
    // later node allocated there would inherit them.
    if (Director* director = Director::peekInstance()) {
        director->getScheduler()->unscheduleAllForTarget(this);
        director->getEventDispatcher()->retireEventListenersForTarget(this);
    }
    NotificationCenter::getInstance()->removeAllObservers(this);
    for (Node* child : m_children) {
        // Each child carries the reference taken in addChild(). The parent link is cleared before
        // the release because a child still retained elsewhere outlives this node and would
        // otherwise point to freed memory.
        child->setParent(nullptr);
        child->release();
    }
}

// --- Transform and geometry ---

void Node::setPosition(const Vec2& p) {
    m_position = p;
    // The setters only mark the matrix stale; the next getNodeToParentTransform() rebuilds it, so
    // several changes in a row cost one rebuild. Descendants need no mark, as their matrices are
    // relative to their parent.
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    m_anchorPoint = anchor;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    m_ignoreAnchor = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    m_contentSize = size;
    // The size counts here because the anchor is a fraction of it: a new size moves the anchor
    // point in points.
    markTransformDirty();
}

void Node::setScaleX(float s) {
    m_scaleX = s;
    markTransformDirty();
}

void Node::setScaleY(float s) {
    m_scaleY = s;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    m_rotation = degrees;
    markTransformDirty();
}

uint8_t Node::getDisplayedOpacity() const {
    unsigned opacity = m_opacity;
    // Each step truncates: 200 under a parent at 128 gives 200 * 128 / 255 = 100, and a
    // grandparent at 128 brings that to 50. The products need the wider type, since 255 * 255 does
    // not fit in a byte.
    for (const Node* p = m_parent; p; p = p->m_parent) opacity = opacity * p->m_opacity / 255;
    return static_cast<uint8_t>(opacity);
}

// Const but caching: the matrix and its flag are mutable. The returned reference is to that cache,
// so its contents change at the first call after a setter.
const AffineTransform& Node::getNodeToParentTransform() const {
    if (!m_transformDirty) return m_transform;
    // Scale and rotate about the anchor point, then put the anchor point at the position.
    Vec2 anchorInPoints{m_anchorPoint.x * m_contentSize.width,
                        m_anchorPoint.y * m_contentSize.height};
    // With y up a positive angle turns anticlockwise, hence the minus. At 90 degrees and scale 1,
    // cos is 0 and sin is -1, so the point (1, 0) maps to (0, -1).
    float radians = -m_rotation * std::numbers::pi_v<float> / 180.f;  // clockwise degrees
    float cosR = std::cos(radians);
    float sinR = std::sin(radians);
    AffineTransform t;
    t.a = cosR * m_scaleX;
    t.b = sinR * m_scaleX;
    t.c = -sinR * m_scaleY;
    t.d = cosR * m_scaleY;
    Vec2 placed = m_position;
    // Adds the same offset that is subtracted below, so the two cancel and the node's origin lands
    // on the position. Scale and rotation then act about the origin.
    if (m_ignoreAnchor) placed += t.apply(anchorInPoints);
    Vec2 anchorMoved = t.apply(anchorInPoints);
    // Size 100 x 50, anchor (0.5, 0.5), scale 2, position (200, 100): the anchor (50, 25) moves to
    // (100, 50), so the translation is (100, 50). With the anchor ignored it is (200, 100).
    t.tx = placed.x - anchorMoved.x;
    t.ty = placed.y - anchorMoved.y;
    m_transform = t;
    m_transformDirty = false;
    return m_transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // The argument of concat() is the inner transform, applied first, so each ancestor wraps what
    // has been gathered so far. visit() builds the same product from the root down.
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    // The whole chain to the root is multiplied and inverted on each call; to convert many points,
    // keep the result of getWorldToNodeTransform().
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(
        Rect(0.f, 0.f, m_contentSize.width, m_contentSize.height));
}

// --- Tree ---

void Node::addChild(Node* child, int localZOrder, int tag) {
    assert(child && "addChild: child is null");
    assert(child != this && "addChild: a node cannot be its own child");
    if (!child || child->m_parent) {
        // A negated string literal is false, so this fires when the child already has a parent.
        // With asserts compiled out the call does nothing and the child stays where it was.
        assert(!child || !child->m_parent || !"addChild: the child already has a parent");
        return;
    }
    // Balanced by the release in detachChild() or in the destructor.
    child->retain();
    child->m_localZOrder = localZOrder;
    // A fresh number on each add: a node removed and added again goes above its siblings of equal
    // z.
    child->m_orderOfArrival = s_nextOrderOfArrival++;
    // -1 means "keep the tag the child already has".
    if (tag != -1) child->m_tag = tag;
    child->setParent(this);
    m_children.push_back(child);
    m_reorderDirty = true;
    // The child enters only once it is linked and listed, so its handlers can reach the parent and
    // onEnter() can copy the parent's leaving state.
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    // Direct children only. When tags repeat, the first in the list wins, and sorting can change
    // which one that is.
    for (Node* child : m_children)
        if (child->m_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : m_children)
        if (child->m_name == name) return child;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent's reference may be the last one, so this node may be gone when the call returns;
    // the caller must not touch it afterwards.
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    detachChild(child, static_cast<size_t>(it - m_children.begin()), cleanup);
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    // Exit handlers and cleanup run while the parent link still stands, so they can still reach
    // the parent and the scene. The release comes last because it may free the child.
    if (child->m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, timers, actions, listeners and observers stay registered but paused, and
    // the next onEnter() resumes them.
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

// Taking the last child each time shifts no others. This calls detachChild() directly, not the
// virtual removeChild().
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!m_children.empty()) detachChild(m_children.back(), m_children.size() - 1, cleanup);
}

void Node::setLocalZOrder(int z) {
    if (m_localZOrder == z) return;
    m_localZOrder = z;
    // The list is only flagged here and sorted at the next visit(). The arrival number is kept, so
    // a node put back to its old z regains its old place among its siblings.
    if (m_parent) m_parent->m_reorderDirty = true;
}

void Node::sortAllChildren() {
    if (!m_reorderDirty) return;
    // For example (z 1, arrival 5), (z 0, arrival 7), (z 0, arrival 6) becomes (0, 6), (0, 7), (1,
    // 5).
    std::stable_sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
        if (a->m_localZOrder != b->m_localZOrder) return a->m_localZOrder < b->m_localZOrder;
        return a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_reorderDirty = false;
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->m_parent) root = root->m_parent;
    // Null when the topmost node is not a Scene, as in a subtree not yet added to one. A Scene
    // without a parent returns itself.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// --- Lifecycle ---
// Children are walked over a snapshot: a handler may add or remove siblings.

void Node::onEnter() {
    // Set before the walk, so a child added by a handler enters at once through addChild().
    m_running = true;
    // A node added to a scene that is already on its way out holds still with it.
    m_leaving = m_parent && m_parent->m_leaving;
    // The RefPtrs keep alive a child that a sibling's handler removes. The checks then skip it,
    // and also skip one that was removed and added back, since it has already entered.
    std::vector<RefPtr<Node>> snapshot(m_children.begin(), m_children.end());
    for (auto& child : snapshot)
        if (child->m_parent == this && !child->m_running) child->onEnter();
    Director* director = Director::getInstance();
    // Only timers and actions are held back; listeners and observers resume in either case.
    if (!m_leaving) {
        director->getScheduler()->resumeTarget(this);
        director->getActionManager()->resumeTarget(this);
    }
    director->getEventDispatcher()->resumeEventListenersForTarget(this);
    NotificationCenter::getInstance()->resumeObservers(this);
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> snapshot(m_children.begin(), m_children.end());
    for (auto& child : snapshot)
        if (child->m_parent == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    // The outgoing scene stays on screen for the whole transition but no longer runs: whatever
    // it still had going (a countdown, a delayed callback) would act for a screen the player has
    // already left.
    m_leaving = true;
    Director* director = Director::getInstance();
    director->getScheduler()->pauseTarget(this);
    director->getActionManager()->pauseTarget(this);
    // A child added during this walk is not in the snapshot, but it copies the leaving flag from
    // its parent in onEnter() and so holds still too.
    std::vector<RefPtr<Node>> snapshot(m_children.begin(), m_children.end());
    for (auto& child : snapshot)
        if (child->m_parent == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    Director* director = Director::getInstance();
    director->getScheduler()->pauseTarget(this);
    director->getActionManager()->pauseTarget(this);
    // Listeners and observers pause here and not in onExitTransitionDidStart(), so they stay live
    // while the transition runs.
    director->getEventDispatcher()->pauseEventListenersForTarget(this);
    NotificationCenter::getInstance()->pauseObservers(this);
    // Cleared before the walk, so a child that a handler adds now is not entered into a scene
    // being left.
    m_running = false;
    std::vector<RefPtr<Node>> snapshot(m_children.begin(), m_children.end());
    for (auto& child : snapshot)
        if (child->m_parent == this && child->m_running) child->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    NotificationCenter::getInstance()->removeAllObservers(this);
    std::vector<RefPtr<Node>> snapshot(m_children.begin(), m_children.end());
    // No parent check here: a child removed by a sibling's cleanup is still cleaned up. The
    // children stay attached, and the node can register timers and listeners anew.
    for (auto& child : snapshot) child->cleanup();
}

// --- Scheduling and actions ---

void Node::scheduleUpdate() {
    // A node may schedule before it is on the running scene, for instance in init(): the timer is
    // registered paused and onEnter() resumes it.
    Director::getInstance()->getScheduler()->scheduleUpdate(this, startsPaused());
}

void Node::unscheduleUpdate() {
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(
        std::move(callback), this, interval, Scheduler::REPEAT_FOREVER, 0.f, startsPaused(), key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // Interval 0 and no repeats leave a single call after the delay. Until then unschedule() with
    // the same key cancels it.
    Director::getInstance()->getScheduler()->schedule(std::move(callback), this, 0.f, 0, delay,
                                                      startsPaused(), key);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

Action* Node::runAction(Action* action) {
    assert(action && "runAction: action is null");
    if (!action) return nullptr;
    Director::getInstance()->getActionManager()->addAction(action, this, startsPaused());
    return action;
}

void Node::stopAllActions() {
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // The action alone says what to remove; this node is not passed, unlike in stopActionByTag().
    Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- Drawing ---

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform,
                 uint8_t parentOpacity) {
    // A hidden node hides its whole subtree, and its children are not sorted until it is shown
    // again.
    if (!m_visible) return;
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    uint8_t opacity = static_cast<uint8_t>(unsigned(m_opacity) * parentOpacity / 255);
    sortAllChildren();
    // The index is shared by both loops: with children at z -1, 0 and 2, the first is drawn, then
    // this node, then the other two. The list is walked without a snapshot, so drawing must not
    // add or remove children.
    size_t i = 0;
    for (; i < m_children.size() && m_children[i]->m_localZOrder < 0; ++i)
        m_children[i]->visit(renderer, world, opacity);
    draw(renderer, world, opacity);
    for (; i < m_children.size(); ++i) m_children[i]->visit(renderer, world, opacity);
}

}  // namespace eng
