// CEffect: one short-lived picture of the play field, built from an effect kind and a number,
// running its own animation and removing itself when done.
//
// Kinds (n in brackets):  1 fruit halves (fruit type)  2 combo banner (tier 1-3)
//   3 juice spray (fruit type)  4 bomb blast (unused)  5 juice stain (fruit type)
//   6 frozen-screen overlay (unused; removed only by CEffectMgr::SelSon(6))
//
// Every timed end is an action or one-shot of the effect or of its own sprite, so removing the
// effect with clean-up ends it: no callback ever runs for an effect that has left.
#pragma once

#include "engine/base/geometry.h"
#include "engine/scene/layer.h"

namespace eng {
class ParticleSystem;
class Sprite;
}  // namespace eng

class CEffect : public eng::Layer {
public:
    static CEffect* create();
    bool init() override;

    // Builds the content of effect `kind` for number n at pos (play-scene points) and starts its
    // animation and its end. A kind outside 1 to 6 builds nothing.
    void createEff(int kind, int n, const eng::Vec2& pos);
    // One-shot callback: removes the effect from its parent with clean-up.
    void deleteMyself(float dt);
    // End of the bomb blast: in the classic mode all lives are lost; the effect removes itself.
    void DelSprite();
    // One movement step of the fruit halves.
    void PartSpeed();
    // Called every frame for the fruit halves (kind 1) only.
    void update(float dt) override;

    const char* getDescription() const override { return "CEffect"; }

private:
    static constexpr float kStepTime = 0.025f;   // seconds between two steps of the halves
    static constexpr float kHalvesGone = -50.f;  // y below which the right half has left

    eng::ParticleSystem* m_pParticle = nullptr;  // juice spray of kind 3, else null (weak)
    eng::Sprite* m_pHalf[2] = {};                // left and right half of kind 1, else null (weak)
    int m_iSpeedX = 5;                           // sideways step of each half, points per step
    int m_iSpeedY = 2;                           // fall of each half, points per step; +1 a step
    float m_fStepTime = 0.f;                     // seconds gathered towards the next step
    bool m_bOver = false;                        // the halves have left the screen
};
