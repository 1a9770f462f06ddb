// CGameSelect: the mode select scene, where the player picks the level or the classic mode (a
// third mode shows as coming soon). For its first second only the background shows; then the
// buttons are built: the three mode buttons fly in from the edges and nudge, the daily reward is
// asked for (and shown when it was given), and a gift offer for gift 1 covers the screen.
#pragma once

#include "engine/scene/scene.h"

class CGameSelect : public eng::Scene {
public:
    // Makes and builds a new mode select scene; the caller makes it the running scene.
    static CGameSelect* CreateGameSelect();

    // Adds the background and schedules ButtonMgr a second later.
    bool init() override;

    // Builds the buttons; building them sets the game back to the classic mode (g_iLevel = -1).
    void ButtonMgr(float dt);

    void LevelPattern(eng::Ref* sender);    // level mode: page turn to the level select
    void EndlessPattern(eng::Ref* sender);  // classic mode: fade into a classic game
    void WaitToOpen(eng::Ref* sender);      // coming soon: only clicks
    void StoreScene(eng::Ref* sender);      // opens the store
    void GameReturn(eng::Ref* sender);      // back: fade into a new main menu
    void GameSettle(eng::Ref* sender);      // opens the sound settings

    const char* getDescription() const override { return "CGameSelect"; }

    static constexpr float kButtonDelay = 1.f;     // seconds of background alone
    static constexpr float kFlyInTime = 1.f;       // seconds for a mode button to reach its place
    static constexpr float kNudgeTime = 0.1f;      // each half of the nudge at the end
    static constexpr float kNudge = 20.f;          // points of the nudge
    static constexpr float kTransitionTime = 1.f;  // every way out of the mode select
};
