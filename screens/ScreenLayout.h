// How the game's screens stack their layers and size their full-screen pictures, in one place so
// that a popup always covers a screen's buttons and an end screen always covers the play field.
#pragma once

#include <algorithm>

#include "engine/base/geometry.h"
#include "engine/core/director.h"

namespace layout {

// --- Layers, from the bottom ---
// Backgrounds and pictures sit at z 0 and 1 below these.
inline constexpr int kMenuZ = 5;    // a screen's (or a popup's) menu of buttons
inline constexpr int kPopupZ = 10;  // a popup over a screen: settings, store, offer, hint, sign-in
inline constexpr int kOverPlayZ = 20;  // the pause screen and the end screens over the play field

// --- Full-screen pictures ---
// Backgrounds, backdrops and overlays are drawn for a window of this size in points.
inline constexpr float kDrawnWidth = 960.f;
inline constexpr float kDrawnHeight = 640.f;

// The visible area every full-screen picture is sized against.
inline eng::Size VisibleSize() {
    return eng::Director::getInstance()->getVisibleSize();
}

// Stretched to the visible width (the height follows the picture's own aspect).
inline float WidthScale(const eng::Size& visible) {
    return visible.width / kDrawnWidth;
}
inline float WidthScale() {
    return WidthScale(VisibleSize());
}

// Covering the whole visible area whatever its shape; the longer side may be cut.
inline float CoverScale(const eng::Size& visible) {
    return std::max(visible.width / kDrawnWidth, visible.height / kDrawnHeight);
}
inline float CoverScale() {
    return CoverScale(VisibleSize());
}

// As large as the visible area shows it whole.
inline float FitScale(const eng::Size& visible) {
    return std::min(visible.width / kDrawnWidth, visible.height / kDrawnHeight);
}

}  // namespace layout
