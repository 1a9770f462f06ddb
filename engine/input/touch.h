// Touches, events and touch listeners.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace eng {

class Node;

// One finger. Locations are in design points, origin lower left. The dispatcher makes one per
// finger that is down and holds it until the finger lifts.
class Touch : public Ref {
public:
    static Touch* create();
    int getId() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previousLocation; }
    Vec2 getStartLocation() const { return m_startLocation; }
    Vec2 getDelta() const { return m_location - m_previousLocation; }
    // The location in window points (origin top left), for code that converts it back itself
    // with Director::convertToGL.
    Vec2 getLocationInView() const;

    // Used by the dispatcher only.
    void setTouchInfo(int id, const Vec2& location, bool starting) {
        m_id = id;
        m_previousLocation = starting ? location : m_location;
        if (starting) m_startLocation = location;
        m_location = location;
    }

private:
    int m_id = 0;
    Vec2 m_location, m_previousLocation, m_startLocation;
};

// Handed to touch handlers alongside the touch.
class Event {
public:
    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    explicit Event(TouchPhase phase) : m_phase(phase) {}
    TouchPhase getPhase() const { return m_phase; }
    // Stops the event reaching any further listener.
    void stopPropagation() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }

private:
    TouchPhase m_phase;
    bool m_stopped = false;
};

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, TouchAllAtOnce };
    Type getType() const { return m_type; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    Node* getAssociatedNode() const { return m_node; }
    void setAssociatedNode(Node* node) { m_node = node; }  // dispatcher only
    bool isRegistered() const { return m_registered; }
    void setRegistered(bool registered) { m_registered = registered; }  // dispatcher only
    // Paused while the node is out of the running scene (Node::onExit / onEnter).
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }  // dispatcher only
    // Drops every handler, so a listener that outlives its node can never call into it.
    virtual void clearHandlers() = 0;

protected:
    explicit EventListener(Type type) : m_type(type) {}

private:
    Type m_type;
    bool m_enabled = true;
    bool m_registered = false;
    bool m_paused = false;
    Node* m_node = nullptr;  // weak: the listener is removed when the node is cleaned up
};

// Offered each touch alone. Returning true from onTouchBegan claims the touch: its moves and
// end then go to this listener. With swallowing on, a claimed touch reaches no listener below.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool swallow) { m_swallow = swallow; }
    bool isSwallowTouches() const { return m_swallow; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    // Answers, without side effects, which node would take a new touch at this design point
    // if onTouchBegan were offered it now (a menu: the item under the point), or null when
    // it would not claim it. EventDispatcher::touchTargetsAt() asks it. Unset: the listener
    // cannot tell, and is presumed to claim every touch, as a touch guard does.
    std::function<Node*(const Vec2&)> wouldClaim;
    void clearHandlers() override {
        wouldClaim = nullptr;
        onTouchBegan = nullptr;
        onTouchMoved = nullptr;
        onTouchEnded = nullptr;
        onTouchCancelled = nullptr;
    }

    // Touches this listener claimed and still follows; weak, the dispatcher holds every touch
    // that is down. Dispatcher's bookkeeping.
    std::vector<Touch*> m_claimedTouches;

private:
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool m_swallow = false;
};

// Offered every touch of a phase at once: those that no swallowing listener has claimed.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;
    void clearHandlers() override {
        onTouchesBegan = nullptr;
        onTouchesMoved = nullptr;
        onTouchesEnded = nullptr;
        onTouchesCancelled = nullptr;
    }

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

}  // namespace eng
