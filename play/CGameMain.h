// CGameMain: the play layer. It owns the seven per-game play components for its whole life
// (app/PlayOwner.h): making it forgets the previous game's, building it makes fresh ones and
// stacks them, and freeing it forgets them, so that late callers of the game get null; every frame
// it watches for the end of the game, an item used with none in stock, a screen-shake request and,
// in the classic mode, the next step of the speed ramp.
//
// It observes "GameMain" (a gift was granted: play resumes) and "LevelHint" (a level hint was
// shown or dismissed) from the moment it is built; the observers belong to the layer and end with
// it when it leaves the running scene.
#pragma once

#include "app/PlayOwner.h"
#include "engine/scene/layer.h"

namespace eng {
class Scene;
}

class CGameMain : public eng::Layer {
public:
    // Makes a play scene for the mode and level in g_iLevel; the caller shows it.
    static eng::Scene* CreateMain();
    static CGameMain* create();

    // The build sequence: the game it makes is paused until something clears g_nPause.
    bool init() override;
    // Called every frame once the build has scheduled it; does nothing while g_nPause is set.
    void update(float dt) override;

    // The pause button's callback.
    void PauseScene(eng::Ref* sender);
    // The play layer of the running scene, or null when no play scene is running (another
    // screen, or a transition still under way).
    static CGameMain* running();
    // Called when the app comes back to the foreground: a game that was in play when the app
    // left goes behind the pause screen, as the pause button would put it, so a player who
    // returns loses no fruit before finding their place again. A game already paused (behind
    // its gift offer, its level hint, the pause screen or a popup) or ended is left as it is.
    // True when it paused the game.
    bool pauseOnReturn();
    // Observer of "GameMain".
    void MessageCallBack(eng::Ref* sender);
    // Observer of "LevelHint".
    void ShowHint(eng::Ref* sender);

    bool isShowingHint() const { return m_bShowHint; }
    int getSpeedScore() const { return m_iSpeedScore; }

    const char* getDescription() const override { return "CGameMain"; }

private:
    PlayOwner m_owner;         // this game's play components; made with the layer, before init
    bool m_bShowHint = false;  // a level hint is on screen; flipped by every "LevelHint"
    int m_iSpeedScore = 100;   // score at which the classic game next speeds up; +100 per step
};
