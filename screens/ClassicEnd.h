// ClassicEnd: the screen that ends a classic game after the third miss. Built over the play
// field (the play scene adds it at layout::kOverPlayZ, play already paused), it stores a better
// best score at once, shows this game's score and the best including this game, and leads home (the
// mode select) or to another classic game. A gift offer (gift 4) is put over it.
#pragma once

#include "engine/scene/layer.h"

class ClassicEnd : public eng::Layer {
public:
    static ClassicEnd* create();

    // The build: stores the best, shows the scores and buttons, then guards the layer.
    bool init() override;

    // Button handlers.
    void ToHome(eng::Ref* sender);
    void ReToPlay(eng::Ref* sender);

    // --- For the automation state dump ---
    int getShownScore() const { return m_iShownScore; }
    int getShownBest() const { return m_iShownBest; }
    // This game's score beat the best classic score stored before it.
    bool IsNewBest() const { return m_bNewBest; }

    const char* getDescription() const override { return "ClassicEnd"; }

private:
    int m_iShownScore = 0;    // this game's score, as the score label shows it
    int m_iShownBest = 0;     // the best classic score after this game, as the best label shows it
    bool m_bNewBest = false;  // this game set a new best; set once by the build
};
