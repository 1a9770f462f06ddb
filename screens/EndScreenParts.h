// What the two end screens build alike: pictures, their buttons, the score labels in the digit
// atlas, and the fade to the next scene.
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

// A sprite of `file` centred on `at`, scaled, added to `parent` at z.
void AddPicture(eng::Node* parent, const std::string& file, const eng::Vec2& at, float scale,
                int z);
// A two-image button of `file` that draws itself at `pressedScale` while pressed.
eng::MenuItemSprite* Button(const std::string& file, float pressedScale, const eng::Vec2& at,
                            const eng::MenuCallback& onPress);
// `value` in the score digits ("fonts/Score.png", 20 x 25), lower-left corner on `at`, z 6.
void AddScore(eng::Node* parent, int value, const eng::Vec2& at);
// Makes `scene` the running scene through a fade of kTransitionTime; a scene that could not be
// made is logged and the current one stays.
void FadeTo(eng::Scene* scene);
// The same through a page turned forwards.
void PageTurnTo(eng::Scene* scene);

}  // namespace end_screen
