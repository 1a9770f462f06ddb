// GetPlayTime: the level clock, counting a level's time limit down in whole seconds.
#pragma once

#include "app/PlayComponent.h"
#include "engine/scene/layer.h"

class GetPlayTime : public eng::Layer, public PlayComponent<GetPlayTime> {
public:
    // getInstance() and peek() come from PlayComponent; DelTime forgets the instance.
    static void DelTime() { forget(); }
    static GetPlayTime* create();

    bool init() override;

    // The level's time is up.
    bool getGameOver() const { return m_bGameOver; }

    const char* getDescription() const override { return "GetPlayTime"; }

private:
    bool m_bGameOver = false;  // the time is up; never cleared
};
