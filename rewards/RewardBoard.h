// What the sign-in screen and the store build alike: the menu background and the wooden frame
// behind their contents, a title over the frame's top edge, and buttons that sit each alone in a
// menu of their own. Places are measured from the lower-left corner of the visible area's size
// (the origin is not added), as both screens place everything.
#pragma once

#include <string>

#include "engine/base/geometry.h"

namespace eng {
class MenuItemSprite;
class Node;
class Sprite;
}  // namespace eng

namespace reward_board {

// The title stands this far above the centre of the frame.
inline constexpr float kTitleRise = 250.f;

// Background "GameMenu/GameMenuBg.png" scaled by W / 960 (z 1), frame
// "LevelSelect/SelectRect.png" (z 2), both centred, and the title `titleFile` above them (z 3).
void AddBoard(eng::Node* layer, const std::string& titleFile);
// A sprite of `file` centred on `at`, added to `parent` at z.
eng::Sprite* AddPicture(eng::Node* parent, const std::string& file, const eng::Vec2& at, int z);
// Puts `item` alone into a menu at (0, 0) added to `parent` at z; nothing when item is null.
void AddInOwnMenu(eng::Node* parent, eng::MenuItemSprite* item, int z);

}  // namespace reward_board
