// What the two end screens build alike: the board they lay their panel on, pictures, their
// buttons, the score labels in the digit atlas, the new-best badge, and the fade to the next
// scene.
#pragma once

#include <string>

#include "engine/base/geometry.h"
#include "engine/scene/menu.h"

namespace eng {
class Node;
class Scene;
}  // namespace eng

namespace end_screen {

inline constexpr float kTransitionTime = 1.f;  // seconds of every way out of an end screen

// The panel of an end screen with the big buttons at its sides, laid out as offsets from the
// screen's centre. Where the window is too narrow for the side buttons to stand clear of the
// item bar beneath, the whole board is drawn smaller about the centre.
struct Board {
    eng::Vec2 centre;
    float scale = 1.f;
    eng::Vec2 at(const eng::Vec2& offset) const { return centre + offset * scale; }
};

// The board centred on `centre` whose left side reaches `leftReach` points out and whose right
// side `rightReach` (at scale 1), kept clear of the running item bar's buttons.
Board FitBoard(const eng::Vec2& centre, float leftReach, float rightReach);
// Half the width of a button, as its touch area is at scale 1.
float HalfWidth(const eng::Node* button);

// The dimmed backdrop "PauseScene/PauseScene.png", drawn for 960 x 640, over the whole window
// of size `win` at z 0, whatever its shape.
void AddBackdrop(eng::Node* parent, const eng::Size& win);
// A two-image button of `file` that draws itself at `pressedScale` while pressed.
eng::MenuItemSprite* Button(const std::string& file, float pressedScale, const eng::Vec2& at,
                            const eng::MenuCallback& onPress);
// `value` in the score digits ("fonts/Score.png", 20 x 25), lower-left corner on `at`, z 6.
void AddScore(eng::Node* parent, int value, const eng::Vec2& at, float scale = 1.f);
// The "New best!" badge, stuck over the right end of the score's slot whose digits begin at
// `scoreAt` on the board.
void AddNewBest(eng::Node* parent, const Board& board, const eng::Vec2& scoreAt);
// Makes `scene` the running scene through a fade of kTransitionTime; a scene that could not be
// made is logged and the current one stays.
void FadeTo(eng::Scene* scene);
// The same through a page turned forwards.
void PageTurnTo(eng::Scene* scene);

}  // namespace end_screen
