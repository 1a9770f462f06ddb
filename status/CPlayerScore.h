// CPlayerScore: the score of the game being played, shown at the top left of the play scene.
#pragma once

#include "engine/scene/layer.h"

class CPlayerScore : public eng::Layer {
public:
    // The score counter of the current game, made on first use and held until DelScore().
    static CPlayerScore* getInstance();
    // Forgets the current score counter; the next getInstance() makes a new one.
    static void DelScore();
    static CPlayerScore* create();

    bool init() override;

    // Adds points times the score multiplier g_iCurTime.
    void increaseScore(int points);
    int getCurScore() const { return m_iCurScore; }
    // Shakes the score display when a bomb goes off.
    void shakeScene();

    const char* getDescription() const override { return "CPlayerScore"; }

private:
    static CPlayerScore* s_pScore;  // held (retained) from getInstance() until DelScore()

    int m_iCurScore = 0;  // the score; never below 0
};
