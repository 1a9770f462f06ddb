// CFruitManage: the fruit layer of the play scene. It throws the waves of fruit and bombs, holds
// everything in the air, owns the fruit speed of the game and the switches the items turn on.
#pragma once

#include "engine/scene/layer.h"

class CFruitManage : public eng::Layer {
public:
    // The fruit layer of the current game, made on first use and held until DelMgr().
    static CFruitManage* getInstance();
    // Forgets the current fruit layer; the next getInstance() makes a new one.
    static void DelMgr();
    static CFruitManage* create();

    bool init() override;

    // The fruit speed in force drops by d seconds per step and becomes the game's normal speed.
    void changeSpeed(float d);
    float getSpeed() const { return m_fBaseInterval; }
    // The play scene's screen-shake request.
    void ToShake(bool on) { m_bShake = on; }
    bool getShake() const { return m_bShake; }

    const char* getDescription() const override { return "CFruitManage"; }

private:
    static CFruitManage* s_pFruitMgr;  // held (retained) from getInstance() until DelMgr()

    bool m_bShake = false;        // a screen shake is asked of the play scene; set by ToShake
    float m_fBaseInterval = 0.f;  // seconds per step: the game's normal fruit speed
    float m_fCurInterval = 0.f;   // seconds per step: the speed given to every new object
};
