// CPlayerScore: the score of the game being played, shown at the top left of the play scene
// under its title picture. Every increase is multiplied by the score multiplier g_iCurTime.
//
// In a level game a row under the score tells the target: three small stars, lit for each star
// the score has earned, and the score of the next star beside them; once all three are earned,
// the row is lit in full and the number goes.
#pragma once

#include "app/PlayComponent.h"
#include "engine/base/ref.h"
#include "engine/scene/layer.h"
#include "levels/CLevelTask.h"

namespace eng {
class LabelAtlas;
class LabelTTF;
class Sprite;
}  // namespace eng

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

    // --- The target row (level games) ---
    // The score of the next star, or 0 when every star is earned or no target is shown.
    int getNextStarScore() const;
    // How many of the row's stars are lit.
    int getLitStars() const;

    const char* getDescription() const override { return "CPlayerScore"; }

    static constexpr int kTargetStarTag = 300;  // tags of the row's stars, 300 to 302
    static constexpr int kNextStarTag = 310;    // tag of the next star's score

private:
    void ShowScore();
    // Builds the target row when a level game with a task record is played.
    void BuildTargetRow(float top);
    void ShowTarget();

    eng::LabelAtlas* m_pScoreLabel = nullptr;   // the digits; a child of this layer (weak)
    int m_iCurScore = 0;                        // the score; 0 at creation, never below 0
    eng::RefPtr<CurTask> m_pTask;               // the level's task; null in classic games
    eng::Sprite* m_pTargetStar[3] = {};         // the row's stars; children (weak)
    eng::LabelTTF* m_pNextStarLabel = nullptr;  // the next star's score; a child (weak)
};
