// CEffectMgr: the layer of the play scene that holds every short-lived effect of the play field
// (each one a CEffect tagged with its kind) and carries the play field's background picture.
#pragma once

#include "app/PlayComponent.h"
#include "engine/base/geometry.h"
#include "engine/scene/layer.h"

// Effect kinds of addEffect.
enum EffectKind {
    kEffectHalves = 1,
    kEffectBanner = 2,
    kEffectSpray = 3,
    kEffectBlast = 4,
    kEffectStain = 5,
    kEffectFrost = 6,
};

class CEffectMgr : public eng::Layer, public PlayComponent<CEffectMgr> {
public:
    // getInstance() and peek() come from PlayComponent; DelEffMgr forgets the instance.
    static void DelEffMgr() { forget(); }
    static CEffectMgr* create();
    // A layer freed without ever being cleaned up (it never reached a scene) stops its effects'
    // animations, which would otherwise keep the effects alive after it.
    ~CEffectMgr() override;

    // Called once when the layer is created: puts up the background.
    bool init() override;

    // Adds an effect of `kind` (1 to 6) for number n at pos, in play-scene points, over the
    // effects added before it.
    void addEffect(int kind, int n, const eng::Vec2& pos);
    // Removes the first effect of `kind`, with clean-up; nothing when there is none.
    void SelSon(int kind);

    const char* getDescription() const override { return "CEffectMgr"; }
};
