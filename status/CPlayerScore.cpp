/*
 * Keeps the running score and draws it as digits beside a title picture. Both score changes update
 * the number first and then call ShowScore, so the label follows it; without a label the score
 * still counts. The shake moves the whole layer, and with it the title and digits.
 */
#include "status/CPlayerScore.h"

#include <cstdio>

#include "app/GlobalState.h"
#include "engine/actions/action_interval.h"
#include "engine/core/director.h"
#include "engine/scene/label_atlas.h"
#include "engine/scene/sprite.h"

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
    return true;
}

void CPlayerScore::ShowScore() {
    if (!m_pScoreLabel) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", m_iCurScore);
    m_pScoreLabel->setString(text);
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
