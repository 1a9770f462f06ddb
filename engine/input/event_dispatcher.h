// EventDispatcher: hands touches to listeners at scene-graph priority.
//
// Priority follows drawing: the node drawn last (topmost) is offered a touch first. Listeners of
// nodes that are not in the running scene, or whose node is paused, get nothing.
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
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);
    bool hasListenersFor(const Node* node) const;

    // Touch input from the platform, already in design points. A finger id that goes down
    // while it is already down is treated as up-then-down.
    void touchesBegan(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesMoved(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesEnded(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesCancelled(const std::vector<std::pair<int, Vec2>>& touches);
    // Fingers currently down.
    size_t activeTouchCount() const;
    // Cancels every finger that is down (scene replaced, window lost focus).
    void cancelAllTouches();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace eng
