// CLevelSelect: the level select scene, where the player picks one of the 16 levels.
// For now only its backdrop: the back button of the level end screen leads here.
#pragma once

#include "engine/scene/scene.h"

class CLevelSelect : public eng::Scene {
public:
    // Makes and builds a new level select scene; the caller makes it the running scene.
    static CLevelSelect* CreateLevelSelect();

    bool init() override;

    const char* getDescription() const override { return "CLevelSelect"; }
};
