// AutoplayPlatform: the computer player in a window (--autoplay), for demos and for timing real
// play. It stands between the window and the director: every poll hands on the window's own
// events and adds the computer's finger for the coming frame, so the game is played through the
// same input path as a mouse or a finger, in the window's own frames (wall time, whatever the
// display's rate).
//
// In a game it is the autoplayer of headless scripts (auto_player.h). Between games it does what
// a player who only wants to play does: it declines the gift offer, taps the level hint away and
// presses replay on the end screen, each button once it has stood still for half a second (so
// that someone watching sees what is pressed). It never presses anything on the pause screen.
//
// A person's clicks and touches are ignored while it plays: the mouse is finger 0, the finger the
// computer swipes with, and a press of a person's would race the computer's. The keys still work
// (Escape pauses and resumes, F3, F11) and closing the window ends the game.
#pragma once

#include <string>
#include <vector>

#include "automation/autoplay/auto_player.h"
#include "engine/platform/forwarding_platform.h"

namespace pelmora {

class AutoplayPlatform : public eng::ForwardingPlatform {
public:
    // Buttons pressed between games, the first of them on screen that a touch would reach.
    static const std::vector<std::string>& buttonsBetweenGames();
    // Seconds a button stands still before it is pressed.
    static constexpr float kRestBeforePress = 0.5f;

    explicit AutoplayPlatform(eng::Platform& inner);
    // Logs the run's figures (swipes, presses).
    ~AutoplayPlatform() override;

    // The window's events without a person's fingers, then the computer's for the next frame.
    void pollEvents(std::vector<eng::PlatformEvent>& out) override;

    int presses() const { return m_presses; }
    int ignoredTouches() const { return m_ignoredTouches; }

private:
    // What the finger does at the next frame when no game is in play: a tap on the first of
    // buttonsBetweenGames() on screen, once it has rested.
    std::vector<autoplay::FingerAction> pressBetweenGames();
    void inject(const std::vector<autoplay::FingerAction>& actions,
                std::vector<eng::PlatformEvent>& out) const;

    autoplay::AutoPlayer m_player;
    std::vector<eng::PlatformEvent> m_events;  // reused between polls

    // The button being watched before its press: its picture, where it stood at the last frame,
    // and for how long it has stood there.
    std::string m_restingImage;
    eng::Vec2 m_restingAt;
    float m_rested = 0.f;
    bool m_tapDown = false;  // a tap's finger went down at m_restingAt: it lifts next frame

    int m_presses = 0;
    int m_ignoredTouches = 0;
};

}  // namespace pelmora
