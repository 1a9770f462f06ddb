// Index: registration / priority order / touch dispatch / finger bookkeeping.
#include "engine/input/event_dispatcher.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/input/touch.h"
#include "engine/scene/scene.h"

namespace eng {

namespace {

using Phase = Event::TouchPhase;

// Ties a finger id to its Touch. The reference here keeps the bare pointers in the listeners'
// m_claimedTouches valid, and the flag is kept per finger so that it outlives the listener that
// swallowed.
struct ActiveTouch {
    RefPtr<Touch> touch;
    bool swallowed = false;  // claimed at its start by a swallowing listener
};

// Removes every occurrence and does nothing when the touch is absent, so finish() can run it over
// listeners that never claimed the touch.
void eraseTouch(std::vector<Touch*>& touches, const Touch* touch) {
    touches.erase(std::remove(touches.begin(), touches.end(), touch), touches.end());
}

bool holds(const std::vector<Touch*>& touches, const Touch* touch) {
    return std::find(touches.begin(), touches.end(), touch) != touches.end();
}

// Tested when the snapshot is built and again just before a listener is called, because an earlier
// handler may have changed the answer. unregister() clears the node, hence the null check before
// isRunning().
bool isEligible(const EventListener* listener) {
    if (!listener->isRegistered() || !listener->isEnabled() || listener->isPaused()) return false;
    const Node* node = listener->getAssociatedNode();
    return node && node->isRunning();
}

}  // namespace

// The count for a node in listenersOnNode equals the number of entries in listeners bound to it;
// addEventListenerWithSceneGraphPriority() and unregister() must change both together. Its keys
// are bare pointers that keep no node alive.
struct EventDispatcher::Impl {
    std::vector<RefPtr<EventListener>> listeners;          // order of registration
    std::unordered_map<const Node*, int> listenersOnNode;  // how many listeners each node has
    std::map<int, ActiveTouch> touches;                    // fingers that are down, by id

    void unregister(EventListener* listener);
    // Live listeners of the running scene, topmost node first, as a retained snapshot.
    std::vector<RefPtr<EventListener>> listenersByPriority();
    void collectDrawOrder(Node* node, std::vector<Node*>& out);
    // Offers one phase of the given touches (already updated to their new locations).
    void dispatch(Phase phase, const std::vector<RefPtr<Touch>>& changed);
    // Ends or cancels the touches, then forgets them.
    void finish(Phase phase, const std::vector<std::pair<int, Vec2>>& input);
};

// --- Registration ---

EventDispatcher::EventDispatcher() : m_impl(std::make_unique<Impl>()) {}

// A listener may be retained elsewhere and outlive the dispatcher. It is left unregistered,
// unbound and without claims, since the touches it points at are released along with m_impl.
EventDispatcher::~EventDispatcher() {
    for (auto& listener : m_impl->listeners) {
        listener->setRegistered(false);
        listener->setAssociatedNode(nullptr);
        if (listener->getType() == EventListener::Type::TouchOneByOne)
            static_cast<EventListenerTouchOneByOne*>(listener.get())->m_claimedTouches.clear();
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        ENG_ERROR("addEventListenerWithSceneGraphPriority: %s is null; listener ignored",
                  listener ? "the node" : "the listener");
        return;
    }
    // A listener has one node and one entry. A second entry would survive unregister(), which
    // erases a single one, and would upset the counts per node.
    if (listener->isRegistered()) {
        ENG_ERROR("addEventListenerWithSceneGraphPriority: listener already registered; ignored");
        return;
    }
    listener->setAssociatedNode(node);
    listener->setRegistered(true);
    // unregister() leaves the paused flag as it was, so a listener removed while paused and added
    // again would otherwise stay silent.
    listener->setPaused(false);
    m_impl->listeners.emplace_back(listener);
    ++m_impl->listenersOnNode[node];
}

void EventDispatcher::Impl::unregister(EventListener* listener) {
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    // Covers a listener that was never added or is already out, so removing twice changes nothing.
    if (it == listeners.end()) return;
    RefPtr<EventListener> keep = *it;  // the erase must not free it under our feet
    listeners.erase(it);
    // Must run before the association is cleared below, as the node is the key. The entry goes at
    // zero because lookups elsewhere take its mere presence to mean the node has listeners: with
    // two listeners, 2 becomes 1 and stays, then 1 becomes 0 and is erased.
    if (auto count = listenersOnNode.find(listener->getAssociatedNode());
        count != listenersOnNode.end() && --count->second <= 0)
        listenersOnNode.erase(count);
    // A dispatch in progress may still hold this listener in its snapshot; the cleared flag makes
    // isEligible() skip it there.
    listener->setRegistered(false);
    listener->setAssociatedNode(nullptr);
    if (listener->getType() == EventListener::Type::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->m_claimedTouches.clear();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener) m_impl->unregister(listener);
}

void EventDispatcher::retireEventListenersForTarget(Node* node) {
    if (!node || !m_impl->listenersOnNode.count(node)) return;
    // Handlers are dropped while the association still tells whose listener it is; the removal
    // that follows clears it.
    for (auto& listener : m_impl->listeners)
        if (listener->getAssociatedNode() == node) listener->clearHandlers();
    removeEventListenersForTarget(node);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    if (m_impl->listenersOnNode.count(node)) {
        // Collected first because unregister() erases from listeners, which would invalidate a
        // loop running over it.
        std::vector<RefPtr<EventListener>> bound;
        for (auto& listener : m_impl->listeners)
            if (listener->getAssociatedNode() == node) bound.push_back(listener);
        for (auto& listener : bound) m_impl->unregister(listener.get());
    }
    // Children are visited even when this node has no listener of its own.
    if (recursive)
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
}

// Sets a flag and leaves claims in place: a listener resumed before the finger lifts goes on
// following its touch, while one still paused at the lift loses the claim in finish().
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Most nodes have no listener: they cost a lookup, not a walk over every listener.
    if (m_impl->listenersOnNode.count(node))
        for (auto& listener : m_impl->listeners)
            if (listener->getAssociatedNode() == node) listener->setPaused(true);
    if (recursive)
        for (Node* child : node->getChildren()) pauseEventListenersForTarget(child, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Most nodes have no listener: they cost a lookup, not a walk over every listener.
    if (m_impl->listenersOnNode.count(node))
        for (auto& listener : m_impl->listeners)
            if (listener->getAssociatedNode() == node) listener->setPaused(false);
    if (recursive)
        for (Node* child : node->getChildren()) resumeEventListenersForTarget(child, true);
}

bool EventDispatcher::hasListenersFor(const Node* node) const {
    return m_impl->listenersOnNode.count(node) > 0;
}

// --- Priority order ---

// Same walk as Node::visit, so touch order is exactly the reverse of what the player sees.
void EventDispatcher::Impl::collectDrawOrder(Node* node, std::vector<Node*>& out) {
    // Leaving here drops the whole subtree, so its nodes get no rank and their listeners are
    // passed over.
    if (!node->isVisible()) return;
    node->sortAllChildren();
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    // Children at z -1, 0 and 2 give the order: child -1, the node itself, child 0, child 2. Both
    // loops share i, so the second resumes where the negative ones end.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectDrawOrder(children[i], out);
    if (listenersOnNode.count(node)) out.push_back(node);
    for (; i < children.size(); ++i) collectDrawOrder(children[i], out);
}

std::vector<RefPtr<EventListener>> EventDispatcher::Impl::listenersByPriority() {
    std::vector<RefPtr<EventListener>> ordered;
    Scene* scene = Director::getInstance()->getRunningScene();
    // An empty result silences the handlers only; fingers are still tracked and finish() still
    // forgets those that lift.
    if (!scene || scene->isTransition() || listeners.empty()) return ordered;
    std::vector<Node*> drawOrder;
    collectDrawOrder(scene, drawOrder);
    std::unordered_map<const Node*, size_t> rank;  // 0 = topmost
    // Reverses the draw order: for nodes drawn A, B, C the ranks are C 0, B 1, A 2.
    for (size_t i = 0; i < drawOrder.size(); ++i) rank[drawOrder[i]] = drawOrder.size() - 1 - i;
    // The rank test comes first: it only compares pointers, so a listener whose node was freed
    // without a clean-up is never dereferenced.
    for (auto& listener : listeners)
        if (rank.count(listener->getAssociatedNode()) && isEligible(listener.get()))
            ordered.push_back(listener);
    // Listeners on one node have equal ranks; a stable sort keeps them in order of registration.
    std::stable_sort(ordered.begin(), ordered.end(), [&](const auto& a, const auto& b) {
        return rank[a->getAssociatedNode()] < rank[b->getAssociatedNode()];
    });
    return ordered;
}

// --- Touch dispatch ---

void EventDispatcher::Impl::dispatch(Phase phase, const std::vector<RefPtr<Touch>>& changed) {
    // Taken once for the whole batch: a listener added by a handler is not offered this phase, and
    // one removed stays alive until the loops end.
    std::vector<RefPtr<EventListener>> ordered = listenersByPriority();
    std::vector<Touch*> forAllAtOnce;

    // Looked up afresh each time: a handler may cancel every touch under our feet.
    auto activeOf = [this](const Touch* touch) -> ActiveTouch* {
        // The id alone is not enough, since a handler may have led to the finger's entry being
        // replaced by another Touch with the same id.
        auto it = touches.find(touch->getId());
        return it != touches.end() && it->second.touch == touch ? &it->second : nullptr;
    };
    for (const RefPtr<Touch>& touch : changed) {
        bool stopped = false;
        for (const RefPtr<EventListener>& base : ordered) {
            if (base->getType() != EventListener::Type::TouchOneByOne) continue;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(base.get());
            if (!isEligible(listener)) continue;  // removed or paused by an earlier handler
            Event event(phase);
            if (phase == Phase::Began) {
                // Declining does not end the offer unless the handler also stopped the event; that
                // withholds the touch from the multi-touch listeners too, for this phase.
                if (!listener->onTouchBegan || !listener->onTouchBegan(touch.get(), &event)) {
                    if (event.isStopped()) {
                        stopped = true;
                        break;
                    }
                    continue;
                }
                if (!listener->isRegistered()) continue;  // it removed itself while claiming
                listener->m_claimedTouches.push_back(touch.get());
                // Recorded on the finger, so later phases stay hidden from multi-touch listeners
                // even if this claimer is removed. The entry is gone if the handler cancelled all
                // touches.
                if (ActiveTouch* active = activeOf(touch.get());
                    active && listener->isSwallowTouches())
                    active->swallowed = true;
            } else {
                if (!holds(listener->m_claimedTouches, touch.get())) continue;
                // The claim is dropped before the handler runs, so a handler that calls
                // cancelAllTouches() does not get the same touch a second time as cancelled.
                if (phase != Phase::Moved) eraseTouch(listener->m_claimedTouches, touch.get());
                const auto& handler = phase == Phase::Moved   ? listener->onTouchMoved
                                      : phase == Phase::Ended ? listener->onTouchEnded
                                                              : listener->onTouchCancelled;
                if (handler) handler(touch.get(), &event);
            }
            // Swallowing ends the one-by-one round without setting stopped; multi-touch listeners
            // are then kept out by the finger's swallowed flag. Claimers that do not swallow let
            // lower claimers have the phase as well.
            if (listener->isSwallowTouches() || event.isStopped()) {
                stopped = event.isStopped();
                break;
            }
        }
        // Looked up after the handlers have run: a touch they cancelled has no entry left and must
        // not reach the multi-touch listeners as if it were still down.
        ActiveTouch* active = activeOf(touch.get());
        if (active && !active->swallowed && !stopped) forAllAtOnce.push_back(touch.get());
    }

    if (forAllAtOnce.empty()) return;
    for (const RefPtr<EventListener>& base : ordered) {
        if (base->getType() != EventListener::Type::TouchAllAtOnce || !isEligible(base.get()))
            continue;
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base.get());
        const auto& handler = phase == Phase::Began   ? listener->onTouchesBegan
                              : phase == Phase::Moved ? listener->onTouchesMoved
                              : phase == Phase::Ended ? listener->onTouchesEnded
                                                      : listener->onTouchesCancelled;
        if (!handler) continue;
        Event event(phase);
        // One call carries the whole batch. The bare pointers hold for its duration because the
        // caller's changed vector retains the touches.
        handler(forAllAtOnce, &event);
        if (event.isStopped()) break;
    }
}

void EventDispatcher::Impl::finish(Phase phase, const std::vector<std::pair<int, Vec2>>& input) {
    std::vector<RefPtr<Touch>> changed;
    for (const auto& [id, location] : input) {
        auto it = touches.find(id);
        if (it == touches.end()) continue;
        // Passing false keeps the start location and turns the last location into the previous
        // one: a finger last at (10, 10) that lifts at (12, 10) reports a delta of (2, 0).
        it->second.touch->setTouchInfo(id, location, false);
        changed.push_back(it->second.touch);
    }
    if (changed.empty()) return;
    // Runs while the entries still exist, because dispatch() reads the swallowed flag from them
    // and treats a touch without one as gone.
    dispatch(phase, changed);
    for (const RefPtr<Touch>& touch : changed) {
        // Claimers that were skipped (hidden, paused) must not keep a touch that has lifted.
        for (auto& listener : listeners)
            if (listener->getType() == EventListener::Type::TouchOneByOne)
                eraseTouch(
                    static_cast<EventListenerTouchOneByOne*>(listener.get())->m_claimedTouches,
                    touch.get());
        // Searched again because handlers may have changed the map. The comparison spares a new
        // touch that has taken over the id.
        auto it = touches.find(touch->getId());
        if (it != touches.end() && it->second.touch == touch) touches.erase(it);
    }
}

void EventDispatcher::touchesBegan(const std::vector<std::pair<int, Vec2>>& input) {
    std::vector<RefPtr<Touch>> began;
    for (const auto& [id, location] : input) {
        if (auto old = m_impl->touches.find(id); old != m_impl->touches.end()) {
            ENG_DEBUG("finger %d went down while down; ending its previous touch", id);
            // Ends at the last known location, as the new one belongs to the new touch. It has to
            // come before the entry is overwritten, or the old claimers would never hear of the
            // end.
            m_impl->finish(Phase::Ended, {{id, old->second.touch->getLocation()}});
        }
        RefPtr<Touch> touch = Touch::create();
        touch->setTouchInfo(id, location, true);
        // The entry must be in place before dispatch(), which marks it swallowed or uses it to
        // pass the touch on to multi-touch listeners.
        m_impl->touches[id] = ActiveTouch{touch, false};
        began.push_back(touch);
    }
    if (!began.empty()) m_impl->dispatch(Phase::Began, began);
}

void EventDispatcher::touchesMoved(const std::vector<std::pair<int, Vec2>>& input) {
    std::vector<RefPtr<Touch>> changed;
    for (const auto& [id, location] : input) {
        auto it = m_impl->touches.find(id);
        if (it == m_impl->touches.end()) continue;
        // Each move shifts the location into the previous one, so getDelta() is the step since the
        // last update, not since the start.
        it->second.touch->setTouchInfo(id, location, false);
        changed.push_back(it->second.touch);
    }
    if (!changed.empty()) m_impl->dispatch(Phase::Moved, changed);
}

void EventDispatcher::touchesEnded(const std::vector<std::pair<int, Vec2>>& input) {
    m_impl->finish(Phase::Ended, input);
}

void EventDispatcher::touchesCancelled(const std::vector<std::pair<int, Vec2>>& input) {
    m_impl->finish(Phase::Cancelled, input);
}

// --- Touch queries ---

std::vector<Node*> EventDispatcher::touchTargetsAt(const Vec2& point) {
    std::vector<Node*> targets;
    for (const RefPtr<EventListener>& base : m_impl->listenersByPriority()) {
        if (base->getType() != EventListener::Type::TouchOneByOne) continue;
        auto* listener = static_cast<EventListenerTouchOneByOne*>(base.get());
        // A listener that cannot say is taken to claim the touch on its own node.
        Node* claimant = listener->wouldClaim     ? listener->wouldClaim(point)
                         : listener->onTouchBegan ? listener->getAssociatedNode()
                                                  : nullptr;
        // A listener that would decline is passed over even if it swallows, just as swallowing in
        // dispatch() takes effect on a claim.
        if (!claimant) continue;
        targets.push_back(claimant);
        if (listener->isSwallowTouches()) break;
    }
    return targets;
}

// --- Finger bookkeeping ---

size_t EventDispatcher::activeTouchCount() const {
    // Entries go only after the handlers have run, so a handler for a lifting finger still finds
    // it counted.
    return m_impl->touches.size();
}

void EventDispatcher::cancelAllTouches() {
    // A copy, because finish() erases from the map being read here. Each touch is cancelled where
    // it was last seen.
    std::vector<std::pair<int, Vec2>> down;
    for (const auto& [id, active] : m_impl->touches)
        down.emplace_back(id, active.touch->getLocation());
    if (!down.empty()) m_impl->finish(Phase::Cancelled, down);
}

}  // namespace eng
