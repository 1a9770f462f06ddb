// CGameTime: the game's own clock and the daily sign-in reward.
//
// The clock (seconds since the epoch, 0 while no time is known) is set from the network time
// service when the main menu is built, or from the device clock when no service is set, and a
// one-second timer counts it up from there. getSignGift() gives the next day of the seven-day
// cycle once per local calendar day: day 1, 2, ... 7 on consecutive days, then 1 again; a day
// without a reward starts the cycle again at 1. The settings keys "PlayerTime" (the last second
// of the local day of the last reward) and "SignDay" (that reward's day number) are this
// class's.
//
// Everything runs on the main thread; the time request is sent without waiting and its answer
// comes back through the HTTP client's completion at a later frame.
#pragma once

#include "engine/base/owner_slot.h"
#include "engine/base/ref.h"

namespace eng {
class HttpResponse;
}

class CGameTime : public eng::Ref {
public:
    static constexpr const char* kPlayerTimeKey = "PlayerTime";
    static constexpr const char* kSignDayKey = "SignDay";
    static constexpr const char* kRequestTag = "getTime";
    static constexpr const char* kRequestPath = "/time.php";
    static constexpr int kCycleDays = 7;

    // The one clock of the process, made on first use and never destroyed.
    static CGameTime* getInstance();
    // The clock if it has been made; never makes it (the state dump reads through this).
    static CGameTime* peekInstance() { return s_pGameTime; }

    // true: asks the time service (the clock is set when the answer arrives). false: sets the
    // clock at once from the device clock and starts the one-second timer. The main menu
    // passes hasTimeService(), so a player without a service still gets the daily reward.
    void getLocalTime(bool netTime);
    // A time service is set (--time-service or the config file's time_service).
    static bool hasTimeService();
    // Sends GET <time service>/time.php with the tag "getTime"; nothing is sent (a log line
    // says so) when no time service is set.
    void requestNetTime();
    // The completion of the time request: a good answer sets the clock and starts the timer; a
    // failed exchange leaves the clock as it was.
    void onHttpComplete(eng::HttpResponse* response);
    // The one-second timer: one second more on a known clock.
    void tamseltimer(float dt);

    int getNowTime() const { return m_iNowTime; }
    // The last second (23:59:59 local time) of the local calendar day `days` days after t's.
    static long sameDayTime(long t, int days);

    // Gives today's reward if it has not been given yet, and sets getSign() to whether it did.
    void getSignGift();
    bool getSign() const { return m_bSign; }

    // Time requests sent since the process started (for the state dump).
    int getRequestCount() const { return m_iRequests; }

    // Forgets the clock, the timer and the count; answers still on their way are ignored.
    // Tests start each case from a clock that knows nothing.
    static void ResetInstance();

private:
    CGameTime() = default;
    void startTimer();

    static CGameTime* s_pGameTime;

    int m_iNowTime = 0;    // seconds since the epoch; 0 while no time is known
    bool m_bSign = false;  // the last getSignGift gave a reward
    int m_iRequests = 0;   // time requests sent
    // What the time answers reach this clock through; closed by ResetInstance, so that an
    // answer to a forgotten clock's request is dropped instead of setting the next clock.
    eng::OwnerSlot<CGameTime> m_answers{this};
};
