#include "engine/base/ref.h"

#include <algorithm>

namespace eng {

void Ref::release() {
    assert(m_referenceCount > 0 && "release on a freed object");
    if (--m_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::clear() {
    std::vector<Ref*> draining;
    draining.swap(m_objects);
    for (Ref* object : draining) object->release();
    // The pool keeps its room for the next frame unless a release filled it anew: regrowing a
    // list of 100,000 each frame is a run of ever larger blocks from the allocator.
    draining.clear();
    if (m_objects.empty()) m_objects.swap(draining);
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace eng
