// GameStore: the store, a popup over the mode select. The six items in two rows of three, a buy
// button under each and a close button. The buy button of item n (tag n) grants gift n + 4 at
// once, the gift that stands for that item; the store stays open, so several can be taken in a
// row. Places use the visible size only (the origin is not added).
#pragma once

#include "engine/base/geometry.h"
#include "engine/scene/layer.h"

class GameStore : public eng::Layer {
public:
    static constexpr int kItems = 6;
    static constexpr int kGiftOfItem = 4;  // gift number = item number + 4

    static GameStore* create();

    // The build: background, frame, title, the six pictures each with its buy button, the close
    // button, then the touch guard.
    bool init() override;

    // Press handler of the six buy buttons (the pressed item, by its tag).
    void BuyToProp(eng::Ref* sender);
    // Press handler of the close button.
    void ToCancel(eng::Ref* sender);

    // Where the picture of item `item` (1 to 6) stands; its buy button is 80 points below.
    static eng::Vec2 ItemPlace(int item, const eng::Size& visible);

    const char* getDescription() const override { return "GameStore"; }
};
