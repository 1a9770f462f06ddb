// ActionManager: one element per node that has actions, in order of the node's first action.
//
// An element retains its node and its actions (a node whose last action ends lives on to the
// end of the frame). While update() runs, elements are only marked
// dead (erased afterwards) and each node's actions are stepped from a retained snapshot, so a
// call-back may remove its own node, stop every action or run new ones.
#include "engine/actions/action_manager.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/scene/node.h"

namespace eng {

struct ActionManager::Impl {
    struct Element {
        RefPtr<Node> target;
        std::vector<RefPtr<Action>> actions;  // order of running
        bool paused = false;
        bool alive = true;
    };

    std::vector<std::unique_ptr<Element>> elements;  // order of each node's first action
    std::unordered_map<const Node*, Element*> byTarget;
    bool updating = false;
    bool dirty = false;  // some element is dead

    Element* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }
    static bool holds(const Element& e, const Action* action) {
        return std::any_of(e.actions.begin(), e.actions.end(),
                           [action](const RefPtr<Action>& a) { return a.get() == action; });
    }
    // Forgets the element. Its node goes to the frame's pool rather than being released here:
    // the node's last action may end inside one of the node's own methods (stopAllActions from
    // cleanup, a call-back), which must finish on a live object.
    void kill(Element* e) {
        e->alive = false;
        byTarget.erase(e->target.get());
        dirty = true;
        e->target->retain();
        e->target->autorelease();
        e->target.reset();
        compact();
    }
    void compact() {
        if (!dirty || updating) return;
        dirty = false;
        std::vector<std::unique_ptr<Element>> live;
        std::vector<std::unique_ptr<Element>> dead;
        live.reserve(elements.size());
        for (auto& e : elements) (e->alive ? live : dead).push_back(std::move(e));
        elements.swap(live);
    }
    // Takes the action out of its element and stops it.
    void detach(Element* e, Action* action) {
        auto it = std::find_if(e->actions.begin(), e->actions.end(),
                               [action](const RefPtr<Action>& a) { return a.get() == action; });
        if (it == e->actions.end()) return;
        RefPtr<Action> hold = std::move(*it);
        e->actions.erase(it);
        hold->stop();
        if (e->actions.empty() && e->alive) kill(e);
    }
};

ActionManager::ActionManager() : m_impl(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() = default;

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        ENG_ERROR("runAction: %s is null; ignored", action ? "the node" : "the action");
        return;
    }
    if (action->getTarget()) {
        ENG_ERROR("runAction: the action is already running on a node; ignored");
        return;
    }
    Impl::Element* e = m_impl->find(target);
    if (!e) {
        auto element = std::make_unique<Impl::Element>();
        element->target = target;
        e = element.get();
        m_impl->elements.push_back(std::move(element));
        m_impl->byTarget.emplace(target, e);
    }
    e->paused = paused;
    e->actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    if (Impl::Element* e = m_impl->find(action->getOriginalTarget())) m_impl->detach(e, action);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Impl::Element* e = m_impl->find(target);
    if (!e) return;
    for (auto& action : e->actions) {
        if (action->getTag() == tag) {
            m_impl->detach(e, action.get());
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Impl::Element* e = m_impl->find(target);
    if (!e) return;
    RefPtr<Node> holdTarget = e->target;
    std::vector<RefPtr<Action>> actions = std::move(e->actions);
    e->actions.clear();
    m_impl->kill(e);
    for (auto& action : actions) action->stop();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Impl::Element* e = m_impl->find(target);
    if (!e) return nullptr;
    for (auto& action : e->actions)
        if (action->getTag() == tag) return action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Impl::Element* e = m_impl->find(target);
    return e ? e->actions.size() : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (Impl::Element* e = m_impl->find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Impl::Element* e = m_impl->find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    Impl& impl = *m_impl;
    impl.updating = true;
    std::vector<RefPtr<Action>> snapshot;
    // Nodes that get their first action during the step start with the next frame.
    const size_t count = impl.elements.size();
    for (size_t i = 0; i < count; ++i) {
        Impl::Element& e = *impl.elements[i];
        if (!e.alive || e.paused) continue;
        RefPtr<Node> holdTarget = e.target;
        snapshot = e.actions;
        for (RefPtr<Action>& action : snapshot) {
            if (!e.alive || e.paused) break;
            if (!Impl::holds(e, action.get())) continue;  // removed by an earlier call-back
            action->step(dt);
            if (action->isDone() && e.alive) impl.detach(&e, action.get());
        }
    }
    snapshot.clear();
    impl.updating = false;
    impl.compact();
}

}  // namespace eng
