// PlayOwner: the set of per-game play components that one game owns.
//
// Who may call what, and when:
//  - The play scene (CGameMain) holds one PlayOwner for its whole life, from construction to
//    destruction. Constructing it makes it the current owner and forgets whatever an earlier
//    game still held, so a game that is replaced (replay, next level) keeps no component.
//  - While an owner is current, PlayComponent<T>::getInstance() makes T on first use and hands
//    it to the owner; peek() answers the same instance and never makes one.
//  - When the owner is destroyed (the play scene has been freed) its components are forgotten
//    and no owner is current: getInstance() and peek() answer null from then on, so a late
//    caller (a timer, a fading effect, a sound's finish callback) gets null and does nothing.
//  - Tests and benchmarks that put components together without a play scene hold a PlayOwner
//    of their own for as long as those components should live.
// Main thread only.
#pragma once

#include <vector>

class PlayOwner {
public:
    PlayOwner();
    ~PlayOwner();
    PlayOwner(const PlayOwner&) = delete;
    PlayOwner& operator=(const PlayOwner&) = delete;

    // The owner that components made now belong to, or null when no game owns them (none is
    // alive, or the current one is in the middle of forgetting its components).
    static PlayOwner* current();

    // This owner's game is the one being played (no later game has taken over).
    bool isCurrent() const { return s_pCurrent == this; }
    // Forgets every component made for this owner; the next getInstance() of each makes a new
    // one (while the owner is still current).
    void forgetAll();

    // Called by PlayComponent<T> right after it made an instance for this owner: `forget` is
    // the slot's own forgetting operation.
    void adopt(void (*forget)());

private:
    static PlayOwner* s_pCurrent;  // the owner of the game being played; null between games

    std::vector<void (*)()> m_forgets;  // forgetting operations of the slots filled, in order
    bool m_bForgetting = false;         // forgetAll() is running: nothing new may be made
};
