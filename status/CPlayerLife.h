// CPlayerLife: the misses of a classic game, shown as three life icons at the top right; the
// third miss ends the game. "Hp" counts the misses, up from 0.
#pragma once

#include "app/PlayComponent.h"
#include "engine/scene/layer.h"

namespace eng {
class Sprite;
}

class CPlayerLife : public eng::Layer, public PlayComponent<CPlayerLife> {
public:
    static constexpr int kMaxHp = 3;

    // getInstance() and peek() come from PlayComponent; DelPlayerLife forgets the instance.
    static void DelPlayerLife() { forget(); }
    static CPlayerLife* create();

    // No miss yet, three icons showing.
    bool init() override;

    // One more miss: the leftmost icon still showing goes. Nothing after the third.
    void reduceHp();
    // One miss less: the icon lost last comes back. Nothing with no miss recorded.
    void increaseHp();
    // Misses so far, counting up from 0.
    int getCurHp() const { return m_iCurHp; }
    // Sets the misses at once (the bomb blast sets 3); the icons are left as they are.
    void setCurHp(int hp) { m_iCurHp = hp; }

    const char* getDescription() const override { return "CPlayerLife"; }

private:
    eng::Sprite* m_pHpSprite[kMaxHp] = {};  // the life icons, left to right; children (weak)
    int m_iCurHp = 0;                       // misses so far, 0 to 3
};
