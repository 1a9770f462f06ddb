#include "engine/services/notification_center.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/ref.h"

namespace eng {

NotificationCenter* NotificationCenter::getInstance() {
    // Never destroyed: nodes freed during the process's exit still unregister safely.
    static NotificationCenter* center = new NotificationCenter();
    return center;
}

void NotificationCenter::addObserver(Ref* owner, const std::string& name, Handler handler) {
    add(owner, owner, name, std::move(handler));
}

void NotificationCenter::addObserver(const void* owner, const std::string& name, Handler handler) {
    add(owner, nullptr, name, std::move(handler));
}

void NotificationCenter::add(const void* owner, Ref* ref, const std::string& name,
                             Handler handler) {
    if (!owner || !handler) {
        ENG_ERROR("addObserver \"%s\": %s is null; ignored", name.c_str(),
                  owner ? "the handler" : "the owner");
        return;
    }
    // A record created here is empty, so the duplicate check below cannot return and leave it
    // without observers. An existing record passes its paused state on to the new observer.
    OwnerRecord& record = m_byOwner[owner];
    for (const Observer* observer : record.observers) {
        if (observer->name == name) {
            ENG_DEBUG("observer %p of \"%s\" is registered already", owner, name.c_str());
            return;
        }
    }
    auto observer = std::make_shared<Observer>();
    observer->owner = owner;
    observer->ref = ref;
    observer->name = name;
    observer->handler = std::move(handler);
    // The raw pointer has to be taken first: the next line moves the shared pointer away and
    // leaves it null.
    record.observers.push_back(observer.get());
    m_byName[name].observers.push_back(std::move(observer));
}

// The caller must have taken the observer out of m_byOwner already, because compact() may free it
// before this returns.
void NotificationCenter::remove(Observer* observer) {
    observer->removed = true;
    NameList& list = m_byName[observer->name];
    ++list.removed;
    compact(list);
}

void NotificationCenter::compact(NameList& list) {
    if (m_postDepth > 0 || list.removed * 2 <= list.observers.size()) return;
    // Handlers are destroyed after the list is consistent again: a captured object's destructor
    // may come back here.
    // The list of the dead reuses the room of the last compaction (see Scheduler's compact).
    std::vector<std::shared_ptr<Observer>> dead;
    dead.swap(m_spareDead);
    dead.reserve(list.removed);
    std::erase_if(list.observers, [&](std::shared_ptr<Observer>& observer) {
        if (!observer->removed) return false;
        dead.push_back(std::move(observer));
        return true;
    });
    list.removed = 0;
    dead.clear();
    if (m_spareDead.capacity() < dead.capacity()) m_spareDead.swap(dead);
}

void NotificationCenter::removeObserver(const Ref* owner, const std::string& name) {
    // Without the cast this overload would call itself forever.
    removeObserver(static_cast<const void*>(owner), name);
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    auto it = m_byOwner.find(owner);
    if (it == m_byOwner.end()) return;
    std::vector<Observer*>& observers = it->second.observers;
    auto found = std::find_if(observers.begin(), observers.end(),
                              [&](const Observer* observer) { return observer->name == name; });
    if (found == observers.end()) return;
    Observer* observer = *found;
    observers.erase(found);
    // The paused flag goes with the record, so an owner that registers again starts unpaused.
    if (observers.empty()) m_byOwner.erase(it);
    remove(observer);
}

void NotificationCenter::removeAllObservers(const Ref* owner) {
    removeAllObservers(static_cast<const void*>(owner));
}

void NotificationCenter::removeAllObservers(const void* owner) {
    auto it = m_byOwner.find(owner);
    if (it == m_byOwner.end()) return;  // the usual case for a node: nothing to do
    std::vector<Observer*> observers = std::move(it->second.observers);
    // Erased before the loop, so a handler's destructor that calls back here finds no record.
    // Sweeps during the loop free only marked observers, which keeps the pointers still ahead
    // valid.
    m_byOwner.erase(it);
    for (Observer* observer : observers) remove(observer);
}

void NotificationCenter::pauseObservers(const Ref* owner) {
    // An owner without observers has no record, so pausing it is not remembered for later
    // registrations.
    auto it = m_byOwner.find(owner);
    if (it != m_byOwner.end()) it->second.paused = true;
}

void NotificationCenter::resumeObservers(const Ref* owner) {
    auto it = m_byOwner.find(owner);
    if (it != m_byOwner.end()) it->second.paused = false;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    auto listIt = m_byName.find(name);
    if (listIt == m_byName.end()) return;
    // A snapshot of the observers at the moment of the post: observers may add or remove
    // observers (their own included) while they run. The shared pointers keep a removed
    // observer's handler alive until its own call has returned.
    std::vector<std::shared_ptr<Observer>> targets;
    for (const auto& observer : listIt->second.observers)
        if (!observer->removed) targets.push_back(observer);
    if (targets.empty()) return;
    RefPtr<Ref> keepAlive(object);
    ++m_postDepth;
    for (const auto& observer : targets) {
        // Checked for each call: an earlier observer may have removed or paused this one.
        if (observer->removed) continue;
        // Looked up anew for each call, since a handler may erase the record or rehash the map.
        auto owner = m_byOwner.find(observer->owner);
        if (owner != m_byOwner.end() && owner->second.paused) continue;
        RefPtr<Ref> holdOwner(observer->ref);
        observer->handler(object);
    }
    --m_postDepth;
    // A nested post only brings the depth from 2 to 1; the sweep waits for the outermost one.
    if (m_postDepth == 0) {
        NameList& list = m_byName[name];
        compact(list);
    }
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    auto it = m_byName.find(name);
    if (it == m_byName.end()) return 0;
    // Paused observers still count; marked ones do not: 5 entries with 2 marked give 3.
    return it->second.observers.size() - it->second.removed;
}

}  // namespace eng
