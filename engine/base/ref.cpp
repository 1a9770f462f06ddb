/*
 * Deletes an object when its last reference is released; the pool only holds references whose
 * release is put off until clear().
 */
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
    // Swapped out first, because a release may run a destructor that pools more objects, which
    // would invalidate the loop's iterators.
    draining.swap(m_objects);
    for (Ref* object : draining) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace eng
