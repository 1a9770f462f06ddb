/*
 * Tracks which game's component slots are filled. Slots report in through adopt, and the list is
 * emptied when the owner dies or a newer one is constructed.
 */
#include "app/PlayOwner.h"

#include <algorithm>

PlayOwner* PlayOwner::s_pCurrent = nullptr;

PlayOwner::PlayOwner() {
    if (s_pCurrent) s_pCurrent->forgetAll();
    s_pCurrent = this;
}

PlayOwner::~PlayOwner() {
    // A replaced owner was emptied by its successor's constructor and must leave the successor
    // current.
    if (!isCurrent()) return;
    forgetAll();
    s_pCurrent = nullptr;
}

PlayOwner* PlayOwner::current() {
    return s_pCurrent && !s_pCurrent->m_bForgetting ? s_pCurrent : nullptr;
}

void PlayOwner::forgetAll() {
    // A component freed here may reach for another from its destructor: it gets null.
    m_bForgetting = true;
    // Moved out first, so the loop walks a list that no release can change.
    const std::vector<void (*)()> forgets = std::move(m_forgets);
    m_forgets.clear();
    for (void (*forget)() : forgets) forget();
    m_bForgetting = false;
}

void PlayOwner::adopt(void (*forget)()) {
    if (std::find(m_forgets.begin(), m_forgets.end(), forget) == m_forgets.end())
        m_forgets.push_back(forget);
}
