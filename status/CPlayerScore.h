// CPlayerScore: the score of the game being played, shown at the top left of the play scene
// under its title picture. Every increase is multiplied by the score multiplier g_iCurTime.
#pragma once

#include "app/PlayComponent.h"
#include "engine/scene/layer.h"

namespace eng {
class LabelAtlas;
}

class CPlayerScore : public eng::Layer, public PlayComponent<CPlayerScore> {
public:
    // getInstance() and peek() come from PlayComponent; DelScore forgets the instance.
    static void DelScore() { forget(); }
    static CPlayerScore* create();

    // Score 0, the title picture and the digits.
    bool init() override;

    // Adds points times the score multiplier g_iCurTime.
    void increaseScore(int points);
    // Takes points away (not multiplied); the score never goes below 0.
    void reduceScore(int points);
    int getCurScore() const { return m_iCurScore; }
    // Shakes the score display (title and digits) sideways and back, over 1.2 seconds.
    void shakeScene();

    const char* getDescription() const override { return "CPlayerScore"; }

private:
    void ShowScore();

    eng::LabelAtlas* m_pScoreLabel = nullptr;  // the digits; a child of this layer (weak)
    int m_iCurScore = 0;                       // the score; 0 at creation, never below 0
};
