// Index: layout parameters / state and look / listener / touch handling / propagation.
#include "engine/ui/widget.h"

#include <utility>

#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/touch.h"

namespace eng::ui {

// --- Layout parameters ---

LayoutParameter* LayoutParameter::create() {
    auto* parameter = new LayoutParameter();
    // The caller gets no reference of its own; the parameter lasts only if something keeps it, as
    // a widget's RefPtr does.
    parameter->autorelease();
    return parameter;
}

LinearLayoutParameter* LinearLayoutParameter::create() {
    auto* parameter = new LinearLayoutParameter();
    parameter->autorelease();
    return parameter;
}

// --- State and look ---

Widget* Widget::create() {
    return createWith<Widget>();
}

bool Widget::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void Widget::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled && m_touchActive) {
        RefPtr<Widget> keep(this);
        // Cleared before the handler runs, so the later phases of this touch are ignored.
        m_touchActive = false;
        // Written directly, since setBright below refreshes the look in any case.
        m_highlighted = false;
        report(TouchEventType::CANCELED);
    }
    setBright(enabled);
}

void Widget::setBright(bool bright) {
    m_bright = bright;
    updatePressState();
}

void Widget::setHighlighted(bool highlighted) {
    // Moves call this over and over; the look is refreshed only on a real change.
    if (m_highlighted == highlighted) return;
    m_highlighted = highlighted;
    updatePressState();
}

void Widget::updatePressState() {
    // The disabled look wins over the pressed one. A highlight set meanwhile is remembered and
    // shows once the widget is bright again.
    if (!m_bright)
        onPressStateChangedToDisabled();
    else if (m_highlighted)
        onPressStateChangedToPressed();
    else
        onPressStateChangedToNormal();
}

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    m_layoutParameter = parameter;
}

// --- Listener ---

void Widget::registerListener() {
    // The listener is made once and reused when touch is switched off and on. Its lambdas hold a
    // bare pointer, because a counted one would make widget and listener keep each other alive.
    if (!m_listener) {
        m_listener = EventListenerTouchOneByOne::create();
        m_listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        m_listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        m_listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        m_listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        m_listener->wouldClaim = [this](const Vec2& point) -> Node* {
            return wouldClaimTouchAt(point) ? this : nullptr;
        };
    }
    // Passed on here as well, since the flag may have been set before there was a listener.
    m_listener->setSwallowTouches(m_swallowTouches);
    // Both setTouchEnabled and onEnter come through here; the check prevents a second
    // registration.
    if (!m_listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            m_listener.get(), this);
}

void Widget::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    if (enabled) {
        registerListener();
    } else {
        if (m_listener && m_listener->isRegistered())
            Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener.get());
        // The touch is dropped without a CANCELED report, unlike in setEnabled.
        m_touchActive = false;
        setHighlighted(false);
    }
}

void Widget::setSwallowTouches(bool swallow) {
    m_swallowTouches = swallow;
    if (m_listener) m_listener->setSwallowTouches(swallow);
}

void Widget::onEnter() {
    Node::onEnter();
    if (m_touchEnabled) registerListener();
}

void Widget::onExit() {
    // A flag left set would make wouldClaimTouchAt refuse every touch after the widget enters a
    // scene again.
    m_touchActive = false;
    m_cancelledByParent = false;
    setHighlighted(false);
    Node::onExit();
}

// --- Touch handling ---

bool Widget::hitTest(const Vec2& worldPoint) const {
    // A widget without an area is never hit.
    if (m_contentSize.width <= 0.f || m_contentSize.height <= 0.f) return false;
    Vec2 local = convertToNodeSpace(worldPoint);
    if (!Rect(0.f, 0.f, m_contentSize.width, m_contentSize.height).containsPoint(local))
        return false;
    // Each clipping ancestor must contain the point too, so the part of a button that sticks out
    // of a page view takes no touch.
    for (const Node* p = getParent(); p; p = p->getParent())
        if (auto* clip = dynamic_cast<const Widget*>(p);
            clip && clip->clipsChildTouches() && !clip->hitTest(worldPoint))
            return false;
    return true;
}

void Widget::report(TouchEventType type) {
    // The click callback is read after the touch callback has run, so callers must hold a
    // reference to the widget across this call.
    if (m_touchCallback) {
        TouchCallback callback = m_touchCallback;  // the callback may replace itself
        callback(this, type);
    }
    if (type == TouchEventType::ENDED && m_clickCallback) {
        ClickCallback callback = m_clickCallback;
        callback(this);
    }
}

bool Widget::wouldClaimTouchAt(const Vec2& worldPoint) const {
    // An active touch refuses a second finger.
    if (m_touchActive || !m_enabled || !m_touchEnabled) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return hitTest(worldPoint);
}

bool Widget::onTouchBegan(Touch* touch, Event* event) {
    (void)event;
    if (!wouldClaimTouchAt(touch->getLocation())) return false;
    m_touchBeganPosition = touch->getLocation();
    RefPtr<Widget> keep(this);  // a handler may remove the widget
    // Both flags must be set before the ancestors are asked: cancelTouchByParent works only on an
    // active touch, and a late reset would erase its answer.
    m_touchActive = true;
    m_cancelledByParent = false;
    setHighlighted(true);
    propagateTouchEvent(TouchEventType::BEGAN, touch);
    // An ancestor that took over during BEGAN has already caused CANCELED. The touch is claimed
    // all the same, so that its later phases still reach the ancestors.
    if (!m_cancelledByParent) report(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* event) {
    (void)event;
    if (!m_touchActive) return;
    RefPtr<Widget> keep(this);
    m_touchMovePosition = touch->getLocation();
    // The ancestors see every move, also after they took the touch over.
    propagateTouchEvent(TouchEventType::MOVED, touch);
    // Tested again because the ancestors may just have taken the touch over or ended it.
    if (m_cancelledByParent || !m_touchActive) return;
    // The highlight goes when the finger slides off and returns when it slides back on.
    setHighlighted(hitTest(m_touchMovePosition));
    report(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event* event) {
    (void)event;
    if (!m_touchActive) return;
    RefPtr<Widget> keep(this);
    // With the touch no longer active, an ancestor's cancelTouchByParent has no effect during this
    // last phase.
    m_touchActive = false;
    m_touchEndPosition = touch->getLocation();
    propagateTouchEvent(TouchEventType::ENDED, touch);
    // Reads and clears the mark in one step; CANCELED was reported at the takeover, so nothing
    // more is.
    if (std::exchange(m_cancelledByParent, false)) return;
    // Measured before the look changes or a handler can move the widget.
    bool onWidget = hitTest(m_touchEndPosition);
    setHighlighted(false);
    report(onWidget ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* touch, Event* event) {
    (void)event;
    if (!m_touchActive) return;
    RefPtr<Widget> keep(this);
    m_touchActive = false;
    m_touchEndPosition = touch->getLocation();
    propagateTouchEvent(TouchEventType::CANCELED, touch);
    if (std::exchange(m_cancelledByParent, false)) return;
    setHighlighted(false);
    // Reported wherever the finger is, so a cancelled touch never leads to a click.
    report(TouchEventType::CANCELED);
}

// --- Propagation ---

Widget* Widget::getParentWidget() const {
    // Plain nodes in between are passed over.
    for (Node* p = getParent(); p; p = p->getParent())
        if (auto* widget = dynamic_cast<Widget*>(p)) return widget;
    return nullptr;
}

void Widget::propagateTouchEvent(TouchEventType type, Touch* touch) {
    // Only the touched widget's own setting counts; the ancestors' settings are not asked on the
    // way up.
    if (!m_propagateTouchEvents) return;
    if (Widget* parent = getParentWidget()) parent->interceptTouchEvent(type, this, touch);
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // The sender stays the touched widget, so any ancestor can cancel the right one.
    if (Widget* parent = getParentWidget()) parent->interceptTouchEvent(type, sender, touch);
}

void Widget::cancelTouchByParent() {
    // Reports at most once per touch. m_touchActive stays set on purpose: onTouchMoved must go on
    // offering moves to the ancestor that took over.
    if (!m_touchActive || m_cancelledByParent) return;
    RefPtr<Widget> keep(this);
    m_cancelledByParent = true;
    setHighlighted(false);
    report(TouchEventType::CANCELED);
}

}  // namespace eng::ui
