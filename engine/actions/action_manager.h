// ActionManager: owns the running actions of every node and steps them each frame.
#pragma once

#include <memory>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    // Retains the action and starts it on target. Paused targets' actions do not advance.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Called by the director as a frame starts, before input: an action run from then on, by
    // anyone, is first stepped in the next frame.
    void beginFrame();
    // Steps every action of every unpaused target, except those run in this frame; finished
    // actions are stopped and released. Safe against actions (or call-backs) that remove
    // actions or nodes while it runs. Without beginFrame() calls, every update() is a frame.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace eng
