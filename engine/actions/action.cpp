/*
 * Keeps the node an action runs on; stop() clears m_target but not m_originalTarget, by which the
 * manager still finds the action.
 */
#include "engine/actions/action.h"

namespace eng {

void Action::startWithTarget(Node* target) {
    m_target = target;
    m_originalTarget = target;
}

void Action::stop() {
    m_target = nullptr;
}

}  // namespace eng
