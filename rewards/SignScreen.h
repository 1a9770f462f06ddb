// SignScreen: the popup that shows the daily reward just given. The seven days of the cycle, a
// taken mark on every day up to and including the one just rewarded, and a close button. The
// mode select adds it at layout::kPopupZ right after the clock service gave the reward; the reward
// is in the inventory already, so the layer gives nothing itself.
//
// The day pictures carry their day number as tag: days 1 to 4 on the upper row, 5 to 7 on the
// lower one. Places use the visible size only (the origin is not added).
#pragma once

#include "engine/base/geometry.h"
#include "engine/scene/layer.h"

class SignScreen : public eng::Layer {
public:
    static constexpr int kDays = 7;

    static SignScreen* create();

    // The build: background, frame, title, the seven days, a mark on each of the days taken (the
    // stored "SignDay"), the close button, then the touch guard.
    bool init() override;

    // Press handler of the close button.
    void CancelSign(eng::Ref* sender);

    // Where the picture of day `day` (1 to 7) stands on a visible area of size `visible`.
    static eng::Vec2 DayPlace(int day, const eng::Size& visible);
    // The day number read from the store when the layer was built (0 before any reward).
    int getSignDay() const { return m_iSignDay; }

    const char* getDescription() const override { return "SignScreen"; }

private:
    int m_iSignDay = 0;  // "SignDay" as the build read it
};
