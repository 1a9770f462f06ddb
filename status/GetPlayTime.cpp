#include "status/GetPlayTime.h"

#include <algorithm>

#include "app/ClockText.h"
#include "app/GlobalState.h"
#include "app/PeriodicStep.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/scene/label_atlas.h"
#include "levels/CLevelTask.h"

namespace {

constexpr int kGlyphW = 17;  // glyph cell of "fonts/GameScore.png", points

}  // namespace

GetPlayTime* GetPlayTime::create() {
    return eng::createWith<GetPlayTime>();
}

bool GetPlayTime::init() {
    if (!Layer::init()) return false;
    m_fTick = 0.f;
    m_fTimeLeft = 0.f;
    m_pTimeLabel = nullptr;
    m_bGameOver = false;
    m_bPauseTime = false;
    madeRule();

    // The first text has a blank on each side of the colon; every count writes it without.
    m_pTimeLabel = eng::LabelAtlas::create(ClockText(kClockFormatSpaced, WholeSeconds(m_fTimeLeft)),
                                           "fonts/GameScore.png", kGlyphW, 29, '0');
    if (m_pTimeLabel) {
        PlaceLabel();
        addChild(m_pTimeLabel, 3);
    }
    scheduleUpdate();
    return true;
}

void GetPlayTime::madeRule() {
    if (IsClassic()) return;
    if (const CurTask* task = CLevelTask::getInstance()->getCurTask(g_iLevel)) {
        m_fTimeLeft = task->m_fTime;
        return;
    }
    ENG_WARN("level %d has no task record; its clock starts at %g seconds", g_iLevel,
             double(kNoTaskTime));
    m_fTimeLeft = kNoTaskTime;
}

void GetPlayTime::update(float dt) {
    if (g_nPause) return;
    // The tick restarts every second even while the clock is suspended, so the slow-fruit item
    // holds the clock for exactly the whole seconds it lasts.
    if (PeriodicStep(m_fTick, dt, 1.f)) CountDown();
}

void GetPlayTime::CountDown() {
    if (m_bPauseTime) return;
    m_fTimeLeft -= 1.f;
    ShowTime(kClockFormat);
    if (m_fTimeLeft <= 0.f) m_bGameOver = true;
}

void GetPlayTime::ShowTime(const char* format) {
    if (!m_pTimeLabel) return;
    m_pTimeLabel->setString(ClockText(format, WholeSeconds(m_fTimeLeft)));
    PlaceLabel();
}

void GetPlayTime::PlaceLabel() {
    constexpr float kLeft = 100.f;                   // "m:ss" starts this far from the right edge
    constexpr float kRight = kLeft - 4.f * kGlyphW;  // and ends this far from it
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const float width = m_pTimeLabel->getContentSize().width;
    m_pTimeLabel->setPosition(std::min(visible.width - kLeft, visible.width - kRight - width),
                              visible.height - 50.f);
}

std::string GetPlayTime::getTimeText() const {
    return m_pTimeLabel ? m_pTimeLabel->getString() : std::string();
}
