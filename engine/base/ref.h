// Intrusive reference counting with an autorelease pool drained at the end of every frame.
//
// create() functions hand back an object held only by the pool: a parent node (or a RefPtr)
// must retain it before the frame ends, or it is freed when the pool drains.
#pragma once

#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() {
        assert(m_referenceCount > 0 && "retain on a freed object");
        ++m_referenceCount;
    }
    void release();
    // Hands one reference to the current frame's pool; returns this for chaining.
    Ref* autorelease();
    unsigned getReferenceCount() const { return m_referenceCount; }

protected:
    Ref() = default;

private:
    unsigned m_referenceCount = 1;
};

// Owning pointer: retains what it holds, releases it on reset or destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : m_p(p) {
        if (m_p) m_p->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.m_p) {}
    RefPtr(RefPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& o) {
        RefPtr(o).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        RefPtr(std::move(o)).swap(*this);
        return *this;
    }
    RefPtr& operator=(T* p) {
        RefPtr(p).swap(*this);
        return *this;
    }

    void reset() {
        if (T* p = std::exchange(m_p, nullptr)) p->release();
    }
    void swap(RefPtr& o) noexcept { std::swap(m_p, o.m_p); }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const RefPtr& o) const { return m_p == o.m_p; }
    bool operator==(const T* p) const { return m_p == p; }

private:
    T* m_p = nullptr;
};

// Objects waiting for the end of the frame. One pool per process, main thread only.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object) { m_objects.push_back(object); }
    // Releases every pooled reference; objects pooled during the drain wait for the next one.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
};

// The usual create(): new, init, autorelease; null (and nothing leaked) when init fails.
template <class T, class... Args>
T* createWith(Args&&... args) {
    T* object = new T();
    if (object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// A new object held only by the returned pointer, not by the pool: for records that a table
// owns from the moment they are made (and for readers that run outside the frame loop).
template <class T>
RefPtr<T> makeRef() {
    T* object = new T();
    RefPtr<T> held(object);
    object->release();  // the creation's reference; the RefPtr keeps its own
    return held;
}

}  // namespace eng
