/*
 * An instant action is done in its first step, which raises m_done and then calls update(1);
 * CallFunc runs its function from there.
 */
#include "engine/actions/action_instant.h"

namespace eng {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float dt) {
    (void)dt;
    m_done = true;
    update(1.f);
}

CallFunc* CallFunc::create(std::function<void()> func) {
    return createWith<CallFunc>(std::move(func));
}

bool CallFunc::init(std::function<void()> func) {
    m_func = std::move(func);
    return true;
}

void CallFunc::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    m_called = false;
}

void CallFunc::update(float t) {
    (void)t;
    if (m_called) return;
    // Set before the call, so that an update() made from inside the function returns at once
    // instead of calling it again.
    m_called = true;
    if (m_func) m_func();
}

CallFunc* CallFunc::clone() const {
    return create(m_func);
}

CallFunc* CallFunc::reverse() const {
    return clone();
}

}  // namespace eng
