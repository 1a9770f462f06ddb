// GetPlayTime: the level clock, counting a level's time limit down in whole seconds.
#pragma once

#include "engine/scene/layer.h"

class GetPlayTime : public eng::Layer {
public:
    // The level clock of the current game, made on first use and held until DelTime().
    static GetPlayTime* getInstance();
    // Forgets the current level clock; the next getInstance() makes a new one.
    static void DelTime();
    static GetPlayTime* create();

    bool init() override;

    // The level's time is up.
    bool getGameOver() const { return m_bGameOver; }

    const char* getDescription() const override { return "GetPlayTime"; }

private:
    static GetPlayTime* s_pTime;  // held (retained) from getInstance() until DelTime()

    bool m_bGameOver = false;  // the time is up; never cleared
};
