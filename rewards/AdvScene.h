// AdvScene: the popup that offers the player one gift. It closes itself when a gift grant posts
// "AdvLayer".
#pragma once

#include "engine/scene/layer.h"

class AdvScene : public eng::Layer {
public:
    static AdvScene* create();

    bool init() override;
    // Fills the offer for gift giftId and starts listening for "AdvLayer" (until the offer is
    // removed or freed: the observer belongs to the layer).
    void addAdvScene(int giftId);
    // Observer of "AdvLayer": removes the offer.
    void DelScene(eng::Ref* sender);

    int getGiftId() const { return m_iGiftId; }

    const char* getDescription() const override { return "AdvScene"; }

private:
    int m_iGiftId = 0;  // the gift offered; set by addAdvScene
};
