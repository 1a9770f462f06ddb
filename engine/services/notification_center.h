// Named notifications, delivered synchronously on the main thread.
//
// Observers are called in the order they registered. An observer removed while a notification is
// being delivered (by itself or by another observer) is not called afterwards in that delivery;
// one added during a delivery is called from the next post on.
//
// An observer registered with a Ref owner (a node) is bound to it: nodes drop their observers at
// clean-up and when they are freed, and pause them while they are off the running scene, so no
// game class has to unregister by hand. The owner is retained while its own observer runs, so
// an observer that removes (and frees) its node finishes on a live object. Owners that are not
// Refs (tests, plain objects) remove their observers themselves.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Ref;

class NotificationCenter {
public:
    using Handler = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();

    // A second registration of the same owner for the same name is ignored (with a debug line),
    // so a node that registers on every enter is still called once per post.
    void addObserver(Ref* owner, const std::string& name, Handler handler);
    void addObserver(const void* owner, const std::string& name, Handler handler);
    void removeObserver(const Ref* owner, const std::string& name);
    void removeObserver(const void* owner, const std::string& name);
    void removeAllObservers(const Ref* owner);
    void removeAllObservers(const void* owner);
    // A paused owner's observers are skipped by posts until it is resumed (a node that left the
    // running scene without clean-up). Observers added later share the owner's state.
    void pauseObservers(const Ref* owner);
    void resumeObservers(const Ref* owner);
    // Calls every observer of `name`; nothing happens when there is none. The object, when
    // given, is kept alive until the delivery is over.
    void postNotification(const std::string& name, Ref* object = nullptr);

    size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        const void* owner;
        Ref* ref;  // the same owner when it is reference counted: retained during its call
        std::string name;
        Handler handler;
        bool removed = false;  // set on removal, so a delivery in progress skips it
    };
    struct OwnerRecord {
        std::vector<Observer*> observers;  // usually one or two
        bool paused = false;
    };
    struct NameList {
        std::vector<std::shared_ptr<Observer>> observers;  // in order of registration
        size_t removed = 0;                                // entries marked removed, not yet erased
    };

    void add(const void* owner, Ref* ref, const std::string& name, Handler handler);
    void remove(Observer* observer);
    // Erases removed entries once they are half the list and no post is running: node removal
    // stays constant time per node, however many nodes observe one name.
    void compact(NameList& list);

    std::unordered_map<std::string, NameList> m_byName;
    std::unordered_map<const void*, OwnerRecord> m_byOwner;  // only owners with observers
    std::vector<std::shared_ptr<Observer>> m_spareDead;      // empty; room kept for compact()
    int m_postDepth = 0;                                     // posts running (they may nest)
};

}  // namespace eng
