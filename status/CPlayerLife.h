// CPlayerLife: the misses of a classic game, shown as three life icons; the third miss ends it.
#pragma once

#include "engine/scene/layer.h"

class CPlayerLife : public eng::Layer {
public:
    // The lives counter of the current game, made on first use and held until DelPlayerLife().
    static CPlayerLife* getInstance();
    // Forgets the current lives counter; the next getInstance() makes a new one.
    static void DelPlayerLife();
    static CPlayerLife* create();

    bool init() override;

    // Misses so far, counting up from 0.
    int getCurHp() const { return m_iCurHp; }
    // Sets the misses at once; the icons are left as they are.
    void setCurHp(int hp) { m_iCurHp = hp; }

    const char* getDescription() const override { return "CPlayerLife"; }

private:
    static CPlayerLife* s_pPlayerLife;  // held (retained) from getInstance() until DelPlayerLife()

    int m_iCurHp = 0;  // misses so far, 0 to 3
};
