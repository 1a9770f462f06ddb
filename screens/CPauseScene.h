// CPauseScene: the screen put over the play field when the pause button is pressed. The play
// scene has already set g_nPause and adds this layer at layout::kOverPlayZ. It offers resume,
// replay, back to the select screen of the mode being played, and the sound settings. Leaving
// through replay or back stores nothing of the game that was interrupted.
#pragma once

#include "engine/scene/layer.h"

class CPauseScene : public eng::Layer {
public:
    static CPauseScene* create();

    // The build: backdrop, logo, the four buttons, then the touch guard.
    bool init() override;

    // Button handlers.
    void PauseCancel(eng::Ref* sender);  // resume the game where it stopped
    void Restart(eng::Ref* sender);      // the same game again from its start
    void ReturnLevel(eng::Ref* sender);  // back to the level select or the mode select
    void SettingBt(eng::Ref* sender);    // the sound settings over this screen

    const char* getDescription() const override { return "CPauseScene"; }
};
