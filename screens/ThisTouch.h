// ThisTouch: the touch guard that every popup puts on itself, and the three builders of the
// two-image buttons that nearly every screen uses.
//
// The builders return a sprite menu item without callback or position; the caller binds its
// handler, places it and puts it into its screen's menu. The item's touch area is always the
// normal image's unscaled size; only the look changes with the scales. A picture that cannot be
// loaded is shown as the engine's placeholder square, which then gives the touch area.
#pragma once

#include <string>

#include "engine/base/ref.h"

namespace eng {
class MenuItemSprite;
class Node;
}  // namespace eng

class ThisTouch : public eng::Ref {
public:
    // The one toolbox of the process, made on first use and never destroyed.
    static ThisTouch* getInstance();

    // Guards the layer: a touch that nothing drawn above it takes is claimed and swallowed
    // here, so nothing drawn beneath it (screens, menus, the blade) sees any of that touch.
    // The guard works while the layer is in the running scene and goes with the layer.
    void AddTouth(eng::Node* layer);

    // A button whose selected image is drawn at pressedScale about the button's centre.
    eng::MenuItemSprite* createFrameMenu(const std::string& normalFile,
                                         const std::string& selectedFile, float pressedScale);
    // A button drawn at normalScale, and at pressedScale while pressed, about its centre; it
    // still reacts only inside the normal image's unscaled size.
    eng::MenuItemSprite* BlowCreateFrameMenu(const std::string& normalFile,
                                             const std::string& selectedFile, float normalScale,
                                             float pressedScale);
    // A button whose two images are mirrored left to right.
    eng::MenuItemSprite* FileFrameMenu(const std::string& normalFile,
                                       const std::string& selectedFile);

private:
    ThisTouch() = default;

    static ThisTouch* s_pTouch;
};
