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

void NotificationCenter::addObserver(void* owner, const std::string& name, Handler handler) {
    for (const auto& observer : m_observers) {
        if (observer->owner == owner && observer->name == name) {
            ENG_DEBUG("observer %p of \"%s\" is registered already", owner, name.c_str());
            return;
        }
    }
    auto observer = std::make_shared<Observer>();
    observer->owner = owner;
    observer->name = name;
    observer->handler = std::move(handler);
    m_observers.push_back(std::move(observer));
}

void NotificationCenter::removeObserver(void* owner, const std::string& name) {
    std::erase_if(m_observers, [&](const std::shared_ptr<Observer>& observer) {
        if (observer->owner != owner || observer->name != name) return false;
        observer->removed = true;
        return true;
    });
}

void NotificationCenter::removeAllObservers(void* owner) {
    std::erase_if(m_observers, [&](const std::shared_ptr<Observer>& observer) {
        if (observer->owner != owner) return false;
        observer->removed = true;
        return true;
    });
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // A snapshot of the observers at the moment of the post: observers may add or remove
    // observers (their own included) while they run. The shared pointers keep a removed
    // observer's handler alive until its own call has returned.
    std::vector<std::shared_ptr<Observer>> targets;
    for (const auto& observer : m_observers) {
        if (observer->name == name) targets.push_back(observer);
    }
    if (targets.empty()) return;
    RefPtr<Ref> keepAlive(object);
    for (const auto& observer : targets) {
        if (!observer->removed) observer->handler(object);
    }
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<size_t>(std::count_if(
        m_observers.begin(), m_observers.end(),
        [&](const std::shared_ptr<Observer>& observer) { return observer->name == name; }));
}

}  // namespace eng
