// PlayComponent<T>: the single-instance slot of one per-game play component (the fruit layer,
// the blade, the effects layer, the lives, the score, the item bar, the level clock).
//
// The component class derives from PlayComponent<itself>; the slot holds (retains) the instance
// from getInstance() until it is forgotten, on behalf of the current PlayOwner (see
// app/PlayOwner.h for who owns the set and when it goes):
//  - getInstance(): the instance, made with T::create() on first use while a game owns the
//    components; null when none does. Callers that can run after their game has gone (timers,
//    action call-backs, effects) must test for null and then do nothing.
//  - peek(): the instance or null; never makes one (the state dump, checks of "is this still
//    the game being played").
//  - forget(): drops the instance without destroying it (its parent may still hold it); the
//    class's own forgetting operation (DelMgr, DelPlayer, ...) calls this.
// Main thread only.
#pragma once

#include "app/PlayOwner.h"

template <class T>
class PlayComponent {
public:
    static T* getInstance() {
        if (s_pInstance) return s_pInstance;
        PlayOwner* owner = PlayOwner::current();
        if (!owner) return nullptr;
        s_pInstance = T::create();
        if (!s_pInstance) return nullptr;
        s_pInstance->retain();
        owner->adopt(&PlayComponent::forget);
        return s_pInstance;
    }
    static T* peek() { return s_pInstance; }
    static void forget() {
        T* instance = s_pInstance;
        if (!instance) return;
        // Cleared first: whatever the release frees sees no instance any more.
        s_pInstance = nullptr;
        instance->release();
    }

protected:
    PlayComponent() = default;
    ~PlayComponent() = default;

private:
    static inline T* s_pInstance = nullptr;  // held (retained) from getInstance() until forget()
};
