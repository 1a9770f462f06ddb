// GetPlayTime: the level clock. It starts from the level's time limit, counts down one whole
// second per second of unpaused play, shows minutes and seconds at the top right of the play
// scene and raises its game-over flag once the time is used up (the play scene then ends the
// level). The slow-fruit item suspends the counting, the add-time item adds seconds.
//
// In the classic mode the clock is made (the play scene asks it every frame) but never placed in
// the scene: it never runs, its time stays 0 and it never reports game over.
#pragma once

#include <string>

#include "app/PlayComponent.h"
#include "engine/scene/layer.h"

namespace eng {
class LabelAtlas;
}

class GetPlayTime : public eng::Layer, public PlayComponent<GetPlayTime> {
public:
    // The time limit of a level that has no task record.
    static constexpr float kNoTaskTime = 60.f;

    // getInstance() and peek() come from PlayComponent; DelTime forgets the instance.
    static void DelTime() { forget(); }
    static GetPlayTime* create();

    // Creation step: the level's time limit, its first text ("1 : 30", blanks around the
    // colon), the label, and the frame update started.
    bool init() override;
    // Called every frame while the clock is in the running scene: one count per whole second
    // gathered; nothing while g_nPause is set.
    void update(float dt) override;

    // Level mode: the time left becomes the time limit of the level's task; a level without a
    // task record gets kNoTaskTime (and says so in the log). Classic mode: nothing.
    void madeRule();
    // One second counted down (unless the clock is suspended); game over once the time left is
    // 0 or less. The label shows "m:ss" from the first count on.
    void CountDown();
    // Suspends (true) or resumes (false) the counting; the slow-fruit item's start and end.
    void pauseTime(bool on) { m_bPauseTime = on; }
    // Adds seconds to the time left; the label shows them at the next count.
    void AddGameTime(float seconds) { m_fTimeLeft += seconds; }
    // The level's time is up; never cleared.
    bool getGameOver() const { return m_bGameOver; }

    // Seconds left (fractions of a limit kept), for the dump.
    float getTimeLeft() const { return m_fTimeLeft; }
    // What the label shows now.
    std::string getTimeText() const;

    const char* getDescription() const override { return "GetPlayTime"; }

private:
    // The label's text for the time left: minutes and seconds of its whole seconds, with
    // `format` given those two numbers.
    void ShowTime(const char* format);
    // Puts the label at the top right: "m:ss" starts 100 points from the right edge, and a
    // wider text (the first one, with its blanks) ends where "m:ss" ends instead of running
    // past the edge.
    void PlaceLabel();

    float m_fTick = 0.f;                      // seconds gathered towards the next count
    float m_fTimeLeft = 0.f;                  // seconds left; counts down by 1 per count
    eng::LabelAtlas* m_pTimeLabel = nullptr;  // the time shown; a child of this layer (weak)
    bool m_bGameOver = false;                 // the time is up; never cleared
    bool m_bPauseTime = false;                // counting suspended; pauseTime
};
