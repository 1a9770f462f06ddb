// CPauseScene: the screen put over the play field when the pause button is pressed.
#pragma once

#include "engine/scene/layer.h"

class CPauseScene : public eng::Layer {
public:
    static CPauseScene* create();

    const char* getDescription() const override { return "CPauseScene"; }
};
