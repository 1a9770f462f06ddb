// EventDispatcher: hands touches to listeners at scene-graph priority.
//
// Priority follows drawing: at every touch event the running scene is walked in draw order
// (children by local z, ties by arrival, negative z before the parent) and the node drawn last
// (topmost) is offered a touch first; listeners on one node keep their order of registration.
// A listener gets nothing while its node is not in the running scene, is paused, is inside an
// invisible subtree (a hidden popup does not block the screen beneath it) or while the listener
// is disabled. During a scene transition no listener gets touches.
//
// One-touch-at-a-time listeners are offered each new touch, topmost first; the first whose
// onTouchBegan returns true claims it, and if it swallows, no lower one-by-one listener is
// offered it. A claimed touch's moves, end and cancel go only to its claimers. A touch swallowed
// at its start stays swallowed until it lifts: multi-touch listeners never see any phase of it,
// even if its claimer goes away meanwhile. Multi-touch listeners get, in priority order, the
// touches of each phase that nobody swallowed.
//
// Handlers may add or remove listeners and nodes: dispatch runs over a retained snapshot and
// skips listeners removed meanwhile. A listener removed while it follows a touch simply gets no
// more of it.
#pragma once

#include <memory>
#include <vector>

#include "engine/base/geometry.h"

namespace eng {

class EventListener;
class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // Retains the listener and binds it to node; it works while node is in the running scene.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    // For a node being destroyed: takes its listeners out and silences them, since their
    // handlers may point at the node (a listener can outlive it in a dispatch in progress).
    void retireEventListenersForTarget(Node* node);
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);
    bool hasListenersFor(const Node* node) const;

    // Touch input from the platform, already in design points. A finger id that goes down
    // while it is already down is treated as up-then-down. Moves and ends of fingers that are
    // not down are ignored.
    void touchesBegan(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesMoved(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesEnded(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesCancelled(const std::vector<std::pair<int, Vec2>>& touches);
    // The nodes a new touch at the design point would reach now, in the order they would be
    // offered it: the claimants of the one-touch-at-a-time listeners (wouldClaim), up to and
    // including the first that swallows. Nothing is dispatched and nothing changes. Empty
    // during a transition, as dispatch is.
    std::vector<Node*> touchTargetsAt(const Vec2& point);
    // Fingers currently down.
    size_t activeTouchCount() const;
    // Cancels every finger that is down (scene replaced, window lost focus).
    void cancelAllTouches();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace eng
