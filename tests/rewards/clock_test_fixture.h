// What the clock-service tests share: a director on the headless platform (the one-second timer
// and the HTTP completions run in its frames), a fresh store in a scratch folder, a known
// sign-in table, an empty inventory, a clock that knows nothing, and the time zone of Berlin,
// whose clocks change on the last Sundays of March and October.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/base/app_config.h"
#include "engine/base/device_clock.h"
#include "engine/net/http_client.h"
#include "engine/services/settings_store.h"
#include "records/PlayerProp.h"
#include "rewards/CGameTime.h"
#include "rewards/SignDayManage.h"
#include "tests/game/game_test_fixture.h"
#include "tests/support/temp_dir.h"

namespace clock_test {

// Day d gives item d once (item 1 for day 7, which gives three); day 3 has no entry.
inline constexpr const char* kSignTable = R"([
  {"day": 1, "prop": [{"id": 1, "num": 1}]},
  {"day": 2, "prop": [{"id": 2, "num": 1}]},
  {"day": 4, "prop": [{"id": 4, "num": 1}]},
  {"day": 5, "prop": [{"id": 5, "num": 1}]},
  {"day": 6, "prop": [{"id": 6, "num": 1}]},
  {"day": 7, "prop": [{"id": 1, "num": 3}]}
])";

using Items = std::array<int, 6>;

// Seconds since the epoch of a Berlin wall-clock time (never one of the hour the clocks skip
// or repeat).
inline long Local(int year, int month, int day, int hour, int minute, int second) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<long>(mktime(&t));
}

class ClockTest : public game_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        const char* zone = std::getenv("TZ");
        m_previousZone = zone ? zone : "";
        m_hadZone = zone != nullptr;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        setenv("no_proxy", "127.0.0.1", 1);  // test servers are never behind a proxy
        eng::SettingsStore::getInstance()->open(m_data.file("settings.db"));
        SignDayManage::getInstance()->loadFromText(kSignTable, "sign.json");
        PlayerProp::ResetInstance();
        PlayerProp::getInstance()->ReadProp();
        CGameTime::ResetInstance();
    }
    void TearDown() override {
        test_support::ResetWorld();
        eng::SettingsStore::getInstance()->close();
        if (m_hadZone)
            setenv("TZ", m_previousZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        GameTest::TearDown();
    }

    static CGameTime* clock() { return CGameTime::getInstance(); }
    static int stored(const char* key) {
        return eng::SettingsStore::getInstance()->getIntegerForKey(key);
    }
    // The inventory as the game sees it, checked against what is stored under "Item_%d".
    static Items items() {
        Items counts{};
        for (int id = 1; id <= 6; ++id) {
            counts[id - 1] = PlayerProp::getInstance()->FindPropNum(id);
            EXPECT_EQ(counts[id - 1], stored(("Item_" + std::to_string(id)).c_str()))
                << "item " << id << " in memory and in the store differ";
        }
        return counts;
    }
    // The clock set from the device clock at `seconds`, then the reward asked for.
    void signAt(long seconds) {
        eng::DeviceClock::pin(seconds);
        clock()->getLocalTime(false);
        clock()->getSignGift();
    }

    test_support::TempDir m_data{"pelmora-clock"};

private:
    std::string m_previousZone;
    bool m_hadZone = false;
};

}  // namespace clock_test
