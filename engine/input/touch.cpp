/*
 * Creates touches and both kinds of touch listener as autoreleased objects, which a caller must
 * retain to keep, and converts a touch's location to window points through the shared Director.
 */
#include "engine/input/touch.h"

#include "engine/core/director.h"

namespace eng {

Touch* Touch::create() {
    auto* touch = new Touch();
    touch->autorelease();
    return touch;
}

Vec2 Touch::getLocationInView() const {
    return Director::getInstance()->convertToUI(m_location);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new EventListenerTouchAllAtOnce();
    listener->autorelease();
    return listener;
}

}  // namespace eng
