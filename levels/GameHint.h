// GameHint: a small layer with two uses. The start hint covers the play field of a level game
// with a picture that says how to play and holds the game paused until the player taps it. The
// end hint flashes a short red message for half a second when the player asks for a level that
// is not open yet. A new instance is made for every use; it removes itself when done.
#pragma once

#include "engine/scene/layer.h"

class GameHint : public eng::Layer {
public:
    static GameHint* create();

    // Builds the start hint and posts "LevelHint"; the play scene adds the layer at z 8. The
    // level number is accepted but every level shows the same picture.
    void BeginHint(int level);
    // Press handler of the start hint: posts "LevelHint" again, starts play, removes the hint.
    void TouchContinue(eng::Ref* sender);

    // Builds the end hint; the caller adds the layer at z 10. It puts up no guard and pauses
    // nothing.
    void EndHint();
    // One-shot callback 0.5 s after EndHint: removes the end hint.
    void LevelHint(float dt);

    const char* getDescription() const override { return "GameHint"; }

    static constexpr int kEndHintTag = 100;        // tag of the end hint's label
    static constexpr float kEndHintTime = 0.5f;    // seconds the end hint shows
    static constexpr int kLastOpenableLevel = 15;  // above this pass level no level is left to open

private:
    void removeHint();
};
