#include "rewards/CGameTime.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <ctime>
#include <string>

#include "engine/base/app_config.h"
#include "engine/base/device_clock.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scheduler.h"
#include "engine/net/http_client.h"
#include "engine/services/settings_store.h"
#include "records/PlayerProp.h"
#include "rewards/SignDayManage.h"

CGameTime* CGameTime::s_pGameTime = nullptr;

namespace {

constexpr const char* kTimerKey = "tamseltimer";
constexpr size_t kLoggedBodyBytes = 256;  // a garbage answer can be 64 KiB; the log needs less

// The body read as atoi reads it (leading white space, an optional sign, decimal digits up to
// the first other byte; 0 without digits), but without atoi's undefined overflow: a number too
// big for 64 bits stays at the largest value.
int64_t parseLikeAtoi(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > (INT64_MAX - 9) / 10) {
            value = INT64_MAX;
            break;
        }
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// A count of seconds the clock can hold, or 0 (no time known). The clock is a 32-bit int:
// before 1970 or after January 2038 is no time we can count days with.
int toClock(int64_t seconds) {
    return seconds > 0 && seconds <= INT_MAX ? static_cast<int>(seconds) : 0;
}

std::string joinUrl(std::string base, const char* path) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + path;
}

}  // namespace

CGameTime* CGameTime::getInstance() {
    if (!s_pGameTime) s_pGameTime = new CGameTime();
    return s_pGameTime;
}

void CGameTime::ResetInstance() {
    if (!s_pGameTime) return;
    s_pGameTime->m_answers.close();
    if (eng::Director* director = eng::Director::peekInstance())
        director->getScheduler()->unschedule(kTimerKey, s_pGameTime);
    s_pGameTime->release();
    s_pGameTime = nullptr;
}

// --- The clock ---

void CGameTime::getLocalTime(bool netTime) {
    if (netTime) {
        requestNetTime();
        return;
    }
    m_iNowTime = toClock(eng::DeviceClock::now());
    if (m_iNowTime == 0) ENG_WARN("the device clock is not a time we can count days with");
    startTimer();
}

bool CGameTime::hasTimeService() {
    return !eng::AppConfig::getInstance().getString(eng::AppConfig::kTimeService).empty();
}

void CGameTime::requestNetTime() {
    const std::string base = eng::AppConfig::getInstance().getString(eng::AppConfig::kTimeService);
    if (base.empty()) {
        ENG_WARN("no time service set: the time is not asked for");
        return;
    }
    eng::HttpRequest* request = eng::HttpRequest::create();
    request->setUrl(joinUrl(base, kRequestPath));
    request->setRequestType(eng::HttpRequest::Type::Get);
    request->setTag(kRequestTag);
    request->setResponseCallback([clock = m_answers.handle()](eng::HttpResponse* response) {
        if (CGameTime* gameTime = clock.get()) gameTime->onHttpComplete(response);
    });
    ++m_iRequests;
    ENG_DEBUG("time request %s", request->getUrl().c_str());
    eng::HttpClient::getInstance()->send(request);
}

void CGameTime::onHttpComplete(eng::HttpResponse* response) {
    // A later request makes a new client.
    eng::HttpClient::destroyInstance();
    if (!response) return;
    const eng::HttpRequest* request = response->getHttpRequest();
    ENG_LOG("HTTP Status: %d, tag = %s", response->getResponseCode(),
            request ? request->getTag().c_str() : "");
    if (!response->isSucceed()) {
        ENG_WARN("response failed");
        ENG_WARN("error buffer:%s", eng::printable(response->getErrorBuffer()).c_str());
        return;
    }
    const std::string& body = response->getResponseData();
    ENG_LOG("%s", eng::printable(body.substr(0, kLoggedBodyBytes)).c_str());
    m_iNowTime = toClock(parseLikeAtoi(body));
    if (m_iNowTime == 0)
        ENG_WARN("the time service's answer is not a time; no daily reward until a good one");
    startTimer();
}

void CGameTime::startTimer() {
    eng::Director* director = eng::Director::getInstance();
    // Scheduling the same key on the same target again keeps the one timer.
    director->getScheduler()->schedule([this](float dt) { tamseltimer(dt); },
                                       static_cast<eng::Ref*>(this), 1.f,
                                       eng::Scheduler::REPEAT_FOREVER, 0.f, false, kTimerKey);
}

void CGameTime::tamseltimer(float) {
    // An unknown clock stays unknown: counting up from 0 would soon pass any stored day end and
    // hand out a reward on no real time at all.
    if (m_iNowTime != 0 && m_iNowTime < INT_MAX) ++m_iNowTime;
}

// --- Days ---

long CGameTime::sameDayTime(long t, int days) {
    const time_t when = static_cast<time_t>(t);
    tm local{};
    if (!localtime_r(&when, &local)) return t;
    local.tm_mday += days;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 59;
    // Let mktime work out whether summer time is in force at that moment: the flag of t's own
    // moment would put the day end an hour off on the days the clocks change.
    local.tm_isdst = -1;
    const time_t end = mktime(&local);
    return end == static_cast<time_t>(-1) ? t : static_cast<long>(end);
}

void CGameTime::getSignGift() {
    const int now = getNowTime();
    ENG_LOG("%d", now);
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    const int last = store->getIntegerForKey(kPlayerTimeKey);
    int day = store->getIntegerForKey(kSignDayKey);
    if (now <= last) {
        ENG_LOG("Sign to Defeat!");
        m_bSign = false;
        return;
    }
    ++day;
    if (day > kCycleDays || day < 1 || sameDayTime(last, 1) < now) day = 1;

    const long dayEnd = sameDayTime(now, 0);
    const int stored = dayEnd > INT_MAX ? INT_MAX : static_cast<int>(dayEnd);
    // All of the day's writes land together or not at all.
    eng::SettingsBatch batch;
    store->setIntegerForKey(kPlayerTimeKey, stored);
    ENG_LOG("Time:%d", stored);
    if (SignGift* gift = SignDayManage::getInstance()->toSignGetProp(day)) {
        for (const eng::RefPtr<SignProp>& line : gift->getProp()) {
            PlayerProp::getInstance()->addProp(line->m_iPropId, line->m_iPropNum);
            ENG_LOG("Gift:%d  %d", line->m_iPropId, line->m_iPropNum);
        }
    }
    store->setIntegerForKey(kSignDayKey, day);
    m_bSign = true;
}
