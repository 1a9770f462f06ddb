// Named notifications, delivered synchronously on the main thread.
//
// Observers are called in the order they registered. An observer removed while a notification is
// being delivered (by itself or by another observer) is not called afterwards in that delivery;
// one added during a delivery is called from the next post on. Owners (usually nodes) remove
// their observers in their exit step.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Ref;

class NotificationCenter {
public:
    using Handler = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();

    // A second registration of the same owner for the same name is ignored (with a debug line),
    // so a node that registers on every enter is still called once per post.
    void addObserver(void* owner, const std::string& name, Handler handler);
    void removeObserver(void* owner, const std::string& name);
    void removeAllObservers(void* owner);
    // Calls every observer of `name`; nothing happens when there is none. The object, when
    // given, is kept alive until the delivery is over.
    void postNotification(const std::string& name, Ref* object = nullptr);

    size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        void* owner;
        std::string name;
        Handler handler;
        bool removed = false;  // set on removal, so a delivery in progress skips it
    };

    std::vector<std::shared_ptr<Observer>> m_observers;  // in order of registration
};

}  // namespace eng
