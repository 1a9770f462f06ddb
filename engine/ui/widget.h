// Widget: the base of the touchable UI controls (button, page view, boxes).
//
// A touch-enabled widget owns a swallowing one-touch-at-a-time listener at scene-graph
// priority. A touch that starts on its content rectangle (in its own space, and inside every
// clipping ancestor such as a page view) is claimed and reported to its touch callback:
// BEGAN, then MOVED for every move, then ENDED when it is released on the widget or CANCELED when
// it is released elsewhere or cancelled. While the finger is on it the widget is highlighted.
//
// Each phase is also offered to the nearest ancestor widget (interceptTouchEvent) before the
// widget reacts: this is how a page view scrolls when a drag starts on a button inside it. An
// ancestor that takes the touch over calls cancelTouchByParent(): the widget reports CANCELED
// once and ignores the rest of that touch.
#pragma once

#include <functional>

#include "engine/input/touch.h"
#include "engine/scene/node.h"
#include "engine/ui/layout_parameter.h"

namespace eng::ui {

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    static Widget* create();
    bool init() override;

    // A disabled widget takes no touch and shows its disabled look; disabling also lets go of a
    // touch it follows (CANCELED).
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Bright is the normal look; not bright is the disabled look.
    void setBright(bool bright);
    bool isBright() const { return m_bright; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // Off by default (buttons and page views switch it on).
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return m_swallowTouches; }
    // Whether touch phases are offered to the ancestor widgets (on by default).
    void setPropagateTouchEvents(bool propagate) { m_propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return m_propagateTouchEvents; }

    void addTouchEventListener(const TouchCallback& callback) { m_touchCallback = callback; }
    // Called after ENDED: a tap released on the widget.
    void addClickEventListener(const ClickCallback& callback) { m_clickCallback = callback; }

    // True when the design point lies on the content rectangle and inside clipping ancestors.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // True when a new touch at the design point would be claimed by this widget now (the
    // test onTouchBegan makes, without its effects): enabled, touch-enabled, shown with every
    // ancestor, not following a touch, and hit.
    virtual bool wouldClaimTouchAt(const Vec2& worldPoint) const;
    // True for widgets whose rectangle limits the touch area of what they hold.
    virtual bool clipsChildTouches() const { return false; }

    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const { return m_layoutParameter.get(); }
    // Edges of the bounding box in the parent's space.
    float getLeftBoundary() const { return getBoundingBox().getMinX(); }
    float getRightBoundary() const { return getBoundingBox().getMaxX(); }
    float getBottomBoundary() const { return getBoundingBox().getMinY(); }
    float getTopBoundary() const { return getBoundingBox().getMaxY(); }

    const Vec2& getTouchBeganPosition() const { return m_touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return m_touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return m_touchEndPosition; }

    // Called by a descendant widget for each phase of a touch it follows, before it reacts.
    // The default hands it on to the next ancestor widget.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    // Called by an ancestor that takes over the touch this widget follows.
    void cancelTouchByParent();

    // Called when the widget enters the running scene; registers its listener again if a
    // clean-up took it away.
    void onEnter() override;
    // Called when the widget leaves the running scene; a touch it follows is dropped silently.
    void onExit() override;

    const char* getDescription() const override { return "Widget"; }

protected:
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // Called when the look must change to normal, pressed (highlighted) or disabled.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}

    Widget* getParentWidget() const;
    void propagateTouchEvent(TouchEventType type, Touch* touch);
    void report(TouchEventType type);
    void updatePressState();
    void registerListener();

    bool m_enabled = true;
    bool m_bright = true;
    bool m_highlighted = false;
    bool m_touchEnabled = false;
    bool m_swallowTouches = true;
    bool m_propagateTouchEvents = true;
    bool m_touchActive = false;        // following a touch it claimed
    bool m_cancelledByParent = false;  // an ancestor took the current touch over
    Vec2 m_touchBeganPosition;         // design points; set at each phase
    Vec2 m_touchMovePosition;
    Vec2 m_touchEndPosition;
    TouchCallback m_touchCallback;
    ClickCallback m_clickCallback;
    RefPtr<LayoutParameter> m_layoutParameter;
    RefPtr<EventListenerTouchOneByOne> m_listener;  // made when touch is first enabled
};

}  // namespace eng::ui
