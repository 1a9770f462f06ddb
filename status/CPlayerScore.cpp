#include "status/CPlayerScore.h"

#include <cstdio>
#include <string>

#include "app/GlobalState.h"
#include "engine/actions/action_interval.h"
#include "engine/core/director.h"
#include "engine/scene/label_atlas.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/sprite.h"
#include "levels/CLevelTask.h"
#include "levels/LevelStars.h"

namespace {
// The target row, under the score digits: stars 30 points apart from x 34, the next star's
// score from x 114, all centred on one line.
constexpr float kRowBelowTop = 100.f;
constexpr float kFirstStarX = 34.f;
constexpr float kStarStep = 30.f;
constexpr float kNextStarLeft = 114.f;
constexpr float kNextStarSize = 34.f;
// A star not yet earned: the same star, darkened.
const eng::Color3B kUnlitStar{80, 70, 60};
}  // namespace

CPlayerScore* CPlayerScore::create() {
    return eng::createWith<CPlayerScore>();
}

bool CPlayerScore::init() {
    if (!Layer::init()) return false;
    m_iCurScore = 0;

    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    if (eng::Sprite* title = eng::Sprite::create("GameMain/SceneTitle.png")) {
        title->setPosition(50.f, visible.height - 50.f);
        addChild(title, 1);
    }
    // The label's lower-left corner sits on its position.
    m_pScoreLabel = eng::LabelAtlas::create("0", "fonts/GameScore.png", 17, 29, '0');
    if (m_pScoreLabel) {
        m_pScoreLabel->setPosition(80.f, visible.height - 70.f);
        addChild(m_pScoreLabel, 2);
    }
    BuildTargetRow(visible.height);
    return true;
}

// --- The target row ---

void CPlayerScore::BuildTargetRow(float top) {
    if (IsClassic()) return;
    m_pTask = CLevelTask::getInstance()->getCurTask(g_iLevel);
    if (!m_pTask) return;
    const float y = top - kRowBelowTop;
    for (int i = 0; i < 3; ++i) {
        m_pTargetStar[i] = eng::Sprite::create("GameMain/TargetStar.png");
        if (!m_pTargetStar[i]) continue;
        m_pTargetStar[i]->setPosition(kFirstStarX + kStarStep * float(i), y);
        m_pTargetStar[i]->setTag(kTargetStarTag + i);
        addChild(m_pTargetStar[i], 2);
    }
    m_pNextStarLabel = eng::LabelTTF::create("", "fonts/Marker Felt.ttf", kNextStarSize);
    m_pNextStarLabel->setTag(kNextStarTag);
    m_pNextStarLabel->setColor(eng::Color3B{255, 236, 150});
    m_pNextStarLabel->setPositionY(y);
    addChild(m_pNextStarLabel, 2);
    ShowTarget();
}

void CPlayerScore::ShowTarget() {
    if (!m_pTask) return;
    const int lit = level_stars::StarsFor(m_iCurScore, *m_pTask);
    for (int i = 0; i < 3; ++i)
        if (m_pTargetStar[i])
            m_pTargetStar[i]->setColor(i < lit ? eng::Color3B::WHITE : kUnlitStar);
    const int next = level_stars::NextStarScore(m_iCurScore, *m_pTask);
    m_pNextStarLabel->setVisible(next > 0);
    if (next > 0) {
        m_pNextStarLabel->setString(std::to_string(next));
        // The label is centred on its position; its left edge stays put as the number grows.
        m_pNextStarLabel->setPositionX(kNextStarLeft +
                                       m_pNextStarLabel->getContentSize().width / 2.f);
    }
}

int CPlayerScore::getNextStarScore() const {
    return m_pTask ? level_stars::NextStarScore(m_iCurScore, *m_pTask) : 0;
}

int CPlayerScore::getLitStars() const {
    return m_pTask ? level_stars::StarsFor(m_iCurScore, *m_pTask) : 0;
}

void CPlayerScore::ShowScore() {
    if (!m_pScoreLabel) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", m_iCurScore);
    m_pScoreLabel->setString(text);
    ShowTarget();
}

void CPlayerScore::increaseScore(int points) {
    // With a multiplier of 2, 3 points add 6.
    m_iCurScore += g_iCurTime * points;
    ShowScore();
}

void CPlayerScore::reduceScore(int points) {
    m_iCurScore -= points;
    // Taking 8 from 5 gives -3, which is stored as 0.
    if (m_iCurScore < 1) m_iCurScore = 0;
    ShowScore();
}

// Moves are relative, so a shake started while another runs adds to it and both together
// still end where they began.
void CPlayerScore::shakeScene() {
    eng::MoveBy* left = eng::MoveBy::create(0.2f, eng::Vec2(-20.f, 0.f));
    eng::MoveBy* right = eng::MoveBy::create(0.2f, eng::Vec2(20.f, 0.f));
    if (!left || !right) return;
    // After the 0.4 second wait, x goes to -20, back to 0, to 20 and back to 0, in four moves of
    // 0.2 seconds.
    eng::Sequence* shake = eng::Sequence::create(eng::DelayTime::create(0.4f), left,
                                                 left->reverse(), right, right->reverse());
    if (shake) runAction(shake);
}
