// What the sign-in screen and the store build alike: the menu background and the wooden frame
// behind their contents and a title over the frame's top edge. Places are measured from the
// lower-left corner of the visible area's size (the origin is not added), as both screens place
// everything.
#pragma once

#include <functional>
#include <string>

namespace eng {
class Node;
class Ref;
}  // namespace eng

namespace reward_board {

// The title stands this far above the centre of the frame.
inline constexpr float kTitleRise = 250.f;

// Background "GameMenu/GameMenuBg.png" scaled by W / 960 (z 1), frame
// "LevelSelect/SelectRect.png" (z 2), both centred, and the title `titleFile` above them (z 3).
void AddBoard(eng::Node* layer, const std::string& titleFile);

// The close button at the frame's upper right, "SignDay/Cancel.png" pressed at 0.8, alone in a
// menu at z; Escape in a window presses it, so the board closes as by a tap.
void AddCloseButton(eng::Node* layer, std::function<void(eng::Ref*)> onPress, int z);

}  // namespace reward_board
