// AdvScene: the popup that offers the player one gift. A dimmed backdrop and the gift's picture,
// which grows from a tenth of its size to full size in 0.3 s, with an accept and a close button
// on the picture. Accepting grants the gift (the grant's "AdvLayer" then takes the offer away);
// closing grants nothing and, on a classic play scene that is still being set up, starts play.
//
// Every offer observes "AdvLayer" from addAdvScene until it leaves the running scene, so one
// grant removes every offer still open (two can be up while one scene fades into the next).
#pragma once

#include <string>
#include <vector>

#include "engine/scene/layer.h"

namespace eng {
class Sprite;
}

class AdvScene : public eng::Layer {
public:
    static AdvScene* create();

    // Sets no gift yet and guards the layer: nothing under the popup gets touches while it shows.
    bool init() override;
    // Fills the offer for gift giftId (1 to 4 have pictures). Callers add the layer at
    // layout::kPopupZ.
    void addAdvScene(int giftId);

    // Accept button: grants the gift offered.
    void BuyCurGift(eng::Ref* sender);
    // Close button: starts a classic game that this offer was holding back, then removes the offer.
    void ToCancel(eng::Ref* sender);
    // Observer of "AdvLayer": removes the offer; the pause is left as it is.
    void DelScene(eng::Ref* sender);

    // Called when the layer leaves the running scene: it stops observing "AdvLayer".
    void onExit() override;

    int getGiftId() const { return m_iGiftId; }
    // The gift picture that carries the buttons; null before addAdvScene.
    eng::Sprite* getGiftPicture() const { return m_pGift; }

    const char* getDescription() const override { return "AdvScene"; }

    static constexpr float kGrowTime = 0.3f;  // seconds for the picture to reach full size

    static constexpr const char* kBackdrop = "PauseScene/PauseScene.png";
    static constexpr const char* kBuy = "BuyScene/Buy.png";
    static constexpr const char* kCancel = "BuyScene/Cancel.png";
    // "BuyScene/Gift_<giftId>.png".
    static std::string GiftPicture(int giftId);
    // Every picture an offer of giftId shows, the largest first.
    static std::vector<std::string> Pictures(int giftId);

private:
    void removeOffer();

    int m_iGiftId = 0;               // the gift offered; 0 until addAdvScene sets it
    eng::Sprite* m_pGift = nullptr;  // weak: the gift picture, a child of the layer
};
