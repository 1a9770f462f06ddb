// What the popups build alike: pictures placed on them and buttons that stand each alone in a
// menu of their own at (0, 0), so that each can have its own z-order on the popup.
#pragma once

#include <string>

#include "engine/base/geometry.h"

namespace eng {
class MenuItemSprite;
class Node;
class Sprite;
}  // namespace eng

namespace popup_parts {

// A sprite of `file` centred on `at`, scaled, added to `parent` at z. A missing file gives an
// empty sprite (the texture cache logs it).
eng::Sprite* AddPicture(eng::Node* parent, const std::string& file, const eng::Vec2& at,
                        float scale, int z);
// Puts `item` alone into a menu at (0, 0) added to `parent` at z; nothing when item is null.
void AddInOwnMenu(eng::Node* parent, eng::MenuItemSprite* item, int z);

}  // namespace popup_parts
