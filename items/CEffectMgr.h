// CEffectMgr: the layer of the play scene that holds every short-lived effect of the play field
// and carries its background picture.
#pragma once

#include "engine/scene/layer.h"

class CEffectMgr : public eng::Layer {
public:
    // The effects layer of the current game, made on first use and held until DelEffMgr().
    static CEffectMgr* getInstance();
    // Forgets the current effects layer without destroying it; the next getInstance() makes a
    // new one.
    static void DelEffMgr();
    static CEffectMgr* create();

    bool init() override;

    const char* getDescription() const override { return "CEffectMgr"; }

private:
    static CEffectMgr* s_pEffMgr;  // held (retained) from getInstance() until DelEffMgr()
};
