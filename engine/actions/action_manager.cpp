// ActionManager: one element per node that has actions, in order of the node's first action.
//
// An element retains its node and its actions (a node whose last action ends lives on to the
// end of the frame). Elements are only marked dead and erased later: at the end of a step, and
// outside one once the dead are half of the list, so that removing n nodes one by one costs
// O(n) in all. Each node's actions are stepped from a retained snapshot, so a call-back may
// remove its own node, stop every action or run new ones.
//
// An action first advances in the frame after the one it was run in, whoever ran it: a touch
// handler before this frame's step, a frame update or timer after it, or a call-back during it.
#include "engine/actions/action_manager.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/scene/node.h"

namespace eng {

struct ActionManager::Impl {
    struct Running {
        RefPtr<Action> action;
        uint64_t frame = 0;  // the frame it was run in; it is first stepped in the next one
    };
    struct Element {
        RefPtr<Node> target;
        std::vector<Running> actions;  // order of running
        bool paused = false;
        bool alive = true;
    };

    std::vector<std::unique_ptr<Element>> elements;  // order of each node's first action
    std::unordered_map<const Node*, Element*> byTarget;
    bool updating = false;
    size_t dead = 0;     // elements marked dead, still in the list
    uint64_t frame = 1;  // the current frame; see beginFrame()
    // True when update() has run since the last beginFrame(); true at first, so that what
    // was scheduled before the first step counts in it.
    bool steppedThisFrame = true;

    Element* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }
    static std::vector<Running>::iterator position(Element& e, const Action* action) {
        return std::find_if(e.actions.begin(), e.actions.end(),
                            [action](const Running& r) { return r.action.get() == action; });
    }
    static bool holds(Element& e, const Action* action) {
        return position(e, action) != e.actions.end();
    }
    // Forgets the element. Its node goes to the frame's pool rather than being released here:
    // the node's last action may end inside one of the node's own methods (stopAllActions from
    // cleanup, a call-back), which must finish on a live object.
    void kill(Element* e) {
        e->alive = false;
        byTarget.erase(e->target.get());
        ++dead;
        e->target->retain();
        e->target->autorelease();
        e->target.reset();
        compact(false);
    }
    // Erases dead elements: always at the end of a step (`force`), otherwise once they are half
    // of the list. A dead element holds nothing (its node and actions are gone already).
    void compact(bool force) {
        if (dead == 0 || updating || (!force && dead * 2 <= elements.size())) return;
        std::erase_if(elements, [](const std::unique_ptr<Element>& e) { return !e->alive; });
        dead = 0;
    }
    // Takes the action out of its element and stops it.
    void detach(Element* e, Action* action) {
        auto it = position(*e, action);
        if (it == e->actions.end()) return;
        RefPtr<Action> hold = std::move(it->action);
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
    e->actions.push_back({RefPtr<Action>(action), m_impl->frame});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    if (Impl::Element* e = m_impl->find(action->getOriginalTarget())) m_impl->detach(e, action);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Impl::Element* e = m_impl->find(target);
    if (!e) return;
    for (auto& running : e->actions) {
        if (running.action->getTag() == tag) {
            m_impl->detach(e, running.action.get());
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Impl::Element* e = m_impl->find(target);
    if (!e) return;
    RefPtr<Node> holdTarget = e->target;
    std::vector<Impl::Running> actions = std::move(e->actions);
    e->actions.clear();
    m_impl->kill(e);
    for (auto& running : actions) running.action->stop();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Impl::Element* e = m_impl->find(target);
    if (!e) return nullptr;
    for (auto& running : e->actions)
        if (running.action->getTag() == tag) return running.action.get();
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

void ActionManager::beginFrame() {
    ++m_impl->frame;
    m_impl->steppedThisFrame = false;
}

void ActionManager::update(float dt) {
    Impl& impl = *m_impl;
    // Called again with no beginFrame() in between (a caller that only steps): each step is a
    // frame of its own.
    if (impl.steppedThisFrame) ++impl.frame;
    impl.steppedThisFrame = true;
    impl.updating = true;
    std::vector<Impl::Running> snapshot;
    const size_t count = impl.elements.size();
    for (size_t i = 0; i < count; ++i) {
        Impl::Element& e = *impl.elements[i];
        if (!e.alive || e.paused) continue;
        RefPtr<Node> holdTarget = e.target;
        snapshot = e.actions;
        for (Impl::Running& running : snapshot) {
            if (!e.alive || e.paused) break;
            if (running.frame == impl.frame) continue;  // run in this frame: starts in the next
            Action* action = running.action.get();
            if (!Impl::holds(e, action)) continue;  // removed by an earlier call-back
            action->step(dt);
            if (action->isDone() && e.alive) impl.detach(&e, action);
        }
    }
    snapshot.clear();
    impl.updating = false;
    impl.compact(true);
}

}  // namespace eng
