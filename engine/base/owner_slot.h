// OwnerSlot<T> and OwnerHandle<T>: how work that finishes late (an image decoded, an HTTP
// answer, a sound that has ended) reaches the object that asked for it, or learns that the
// object has gone and does nothing.
//
// The owner keeps an OwnerSlot<T> member filled with itself. A callback that may run after the
// owner has gone captures a handle from that slot, never `this`:
//
//     eng::OwnerSlot<CGameLoading> m_self{this};  // the owner's member
//     ...
//     cache->addImageAsync(file, [self = m_self.handle()](eng::Texture2D* texture) {
//         if (CGameLoading* loading = self.get()) loading->loadingCallBack(texture);
//     });
//
// A handle's get() answers the owner until the slot is closed (by close() when the owner stops
// taking answers, by reset() when it hands over to another, or by the slot's destructor with
// the owner's), and null from then on, also once the owner has been freed. A handle keeps no
// owner alive: a screen that has left is freed on time with loads still on their way.
//
// Threads: get(), close() and reset() on the main thread only (completions reach it through the
// director's queue). A handle may be copied, moved and destroyed on any thread, as a worker does
// with the job that carried it: the cell they share is counted atomically.
#pragma once

#include <memory>
#include <utility>

namespace eng {

template <class T>
class OwnerSlot;

template <class T>
class OwnerHandle {
public:
    // A handle from no slot: answers null.
    OwnerHandle() = default;

    // The owner, or null once its slot has been closed.
    T* get() const { return m_cell ? *m_cell : nullptr; }

private:
    friend class OwnerSlot<T>;
    explicit OwnerHandle(std::shared_ptr<T*> cell) : m_cell(std::move(cell)) {}

    std::shared_ptr<T*> m_cell;  // the owner while its slot is open, then null
};

template <class T>
class OwnerSlot {
public:
    // A closed slot: its handles answer null until reset() gives it an owner.
    OwnerSlot() = default;
    explicit OwnerSlot(T* owner) { reset(owner); }
    ~OwnerSlot() { close(); }
    // An owner that is copied or moved is another object: it makes a slot of its own.
    OwnerSlot(const OwnerSlot&) = delete;
    OwnerSlot& operator=(const OwnerSlot&) = delete;

    // A handle for a callback to carry; it answers this slot's owner until the slot is closed.
    OwnerHandle<T> handle() const { return OwnerHandle<T>(m_cell); }
    T* get() const { return m_cell ? *m_cell : nullptr; }

    // Every handle given out so far answers null from now on; later handles too.
    void close() {
        if (!m_cell) return;
        *m_cell = nullptr;
        m_cell.reset();
    }
    // Closes the handles given out so far; later handles answer `owner` (null: the slot stays
    // closed).
    void reset(T* owner) {
        close();
        if (owner) m_cell = std::make_shared<T*>(owner);
    }

private:
    std::shared_ptr<T*> m_cell;  // shared with the handles; null while the slot is closed
};

}  // namespace eng
