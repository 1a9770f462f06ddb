// GameHint: a small layer with two uses. The start hint covers the play field of a level game
// with a card that says how to play, with the level's three star scores and what opens the next
// level, and holds the game paused until the player taps it. The end hint shows a short red
// message for two seconds, long enough to read, when the player asks for a level that is not
// open yet. A new instance is made for every use; it removes itself when done.
#pragma once

#include "engine/base/geometry.h"
#include "engine/scene/layer.h"

class GameHint : public eng::Layer {
public:
    static GameHint* create();

    // Builds the start hint and posts "LevelHint"; the play scene adds the layer at z 8. Every
    // level shows the same picture; the level's star scores stand on it as labels.
    void BeginHint(int level);
    // Press handler of the start hint: posts "LevelHint" again, starts play, removes the hint.
    void TouchContinue(eng::Ref* sender);

    // Builds the end hint; the caller adds the layer at layout::kPopupZ. It puts up no guard and
    // pauses nothing.
    void EndHint();
    // One-shot callback kEndHintTime after EndHint: removes the end hint.
    void LevelHint(float dt);

    const char* getDescription() const override { return "GameHint"; }

    // The scale of the hint picture, drawn for 960 x 640: as large as the visible area shows it
    // whole.
    static float PictureScale(const eng::Size& visible);

    static constexpr int kEndHintTag = 100;     // tag of the end hint's label
    static constexpr float kEndHintTime = 2.f;  // seconds the end hint shows
    static constexpr int kStarScoreTag = 200;   // tags of the one-, two- and three-star scores
    static constexpr int kRuleTag = 210;        // tag of the line on what opens the next level

private:
    // The level's star scores and the next-level line, on the picture centred on `centre`.
    void ShowTargets(int level, const eng::Vec2& centre, float scale);
    void removeHint();
};
