// The daily reward and the store through the real executable, walked through the menus as a
// player walks them. The sign-in screen across days of the device clock (through `time`) and
// against a real pelmora-timed: day 1 on a fresh start, nothing twice a day, the next day the
// next day of the cycle, day 1 again after a gap and after day 7, with the inventory and the two
// keys checked after each visit and the marks counted in the node tree. The store: three grants
// of one gift, the counts stored, and the mode select answering again once it is closed.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "rewards/CGameTime.h"
#include "scenarios/scenario_test.h"
#include "tests/support/timed_process.h"

namespace {

using namespace scenario_test;
using Counts = std::array<int, 6>;  // items 1 to 6

// The gift offer that covers each menu, closed once its picture has grown (0.3 s).
// From the main menu to the mode select with its buttons built and its gift offer closed: start,
// the loading screen until its pictures are in, and time enough for its second and the fade.
const std::string kToModeSelect =
    std::string(kCloseOffer) + "press GameMenu/GameState.png\nsettle\nwait 4\n" + kCloseOffer;
// From the mode select back to a new main menu (1 s fade), its offer still up.
const char* const kBackToMenu = "press GameMenu/GameExit.png\nwait 1.1\n";
const char* const kCloseSign = "press SignDay/Cancel.png\nframes 1\n";

// 2036-07-18 11:20 UTC: later than any real first visit, and eight days before it still fit the
// game's 32-bit clock.
constexpr long long kPinned = 2100000000;
constexpr long long kDay = 86400;

bool CanPress(const rapidjson::Value& dump, const char* image) {
    for (const auto& b : dump["buttons"].GetArray())
        if (b["image"].IsString() && std::strcmp(b["image"].GetString(), image) == 0) return true;
    return false;
}

int Stored(const rapidjson::Value& dump, const char* key) {
    const rapidjson::Value& store = dump["store"];
    return store.HasMember(key) ? store[key].GetInt() : 0;
}

Counts CountsOf(const rapidjson::Value& dump) {
    Counts c{};
    for (int i = 0; i < 6; ++i) c[size_t(i)] = dump["items"]["counts"][i].GetInt();
    return c;
}

// The taken marks on the sign-in screen of a node tree: its sprites above the day pictures.
int Marks(const rapidjson::Value& node) {
    if (std::strcmp(node["class"].GetString(), "SignScreen") == 0) {
        int marks = 0;
        for (const auto& child : node["children"].GetArray())
            marks += std::strcmp(child["class"].GetString(), "eng::Sprite") == 0 &&
                     child["z"].GetInt() == 4;
        return marks;
    }
    for (const auto& child : node["children"].GetArray())
        if (const int marks = Marks(child); marks >= 0) return marks;
    return -1;
}

// What a table of the resources gives: entry `id` (by its `key` member) as counts of items.
Counts TableGives(const char* table, const char* key, int id) {
    const std::string text =
        pelmora_process::ReadFile(fs::path(PELMORA_TEST_RESOURCES) / "Date" / table);
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    Counts c{};
    if (doc.HasParseError() || !doc.IsArray()) {
        ADD_FAILURE() << table << " is not a JSON array";
        return c;
    }
    for (const auto& entry : doc.GetArray()) {
        if (!entry.HasMember(key) || entry[key].GetInt() != id) continue;
        if (entry.HasMember("prop"))
            for (const auto& line : entry["prop"].GetArray())
                c[size_t(line["id"].GetInt() - 1)] += line["num"].GetInt();
        return c;
    }
    ADD_FAILURE() << table << " has no " << key << " " << id;
    return c;
}

Counts Plus(Counts a, const Counts& b, int times = 1) {
    for (size_t i = 0; i < a.size(); ++i) a[i] += times * b[i];
    return a;
}

class SignStoreScenario : public ScenarioTest {
protected:
    SignStoreScenario() : ScenarioFixture("pelmora-signstore") {}
    void SetUp() override {
        // Whole days of 86400 s step exactly one calendar day.
        setenv("TZ", "UTC", 1);
        tzset();
        ScenarioFixture::SetUp();
    }

    // Runs `script` from the game's normal start (the main menu) on the test's data folder.
    Outcome run(const std::string& script, std::vector<std::string> extra = {}) {
        return runScript(script, Launch().in("640x360").with(std::move(extra)));
    }
};

// One visit to the mode select: the dump and the tree with its offer closed, and when the reward
// is expected, the dump once the sign-in screen is closed.
std::string Visit(bool rewarded) {
    std::string s = kToModeSelect + "dump\ntree\n";
    if (rewarded) s += std::string(kCloseSign) + "dump\n";
    return s;
}

struct Expected {
    const char* what;
    int day;  // "SignDay" after the visit; 0: no reward on this visit
    bool pinned;
    long long at;  // the device clock pinned for the visit's main menu
};

TEST_F(SignStoreScenario, TheSevenDayCycleThroughTheMenusByTheDeviceClock) {
    const Expected visits[] = {
        {"a fresh start (the real clock)", 1, false, 0},
        {"a gap of years: day 1 again", 1, true, kPinned},
        {"the same day an hour later: nothing", 0, true, kPinned + 3600},
        {"the next day", 2, true, kPinned + kDay},
        {"day 3", 3, true, kPinned + 2 * kDay},
        {"day 4", 4, true, kPinned + 3 * kDay},
        {"day 5", 5, true, kPinned + 4 * kDay},
        {"day 6", 6, true, kPinned + 5 * kDay},
        {"day 7", 7, true, kPinned + 6 * kDay + 7200},
        {"after day 7: day 1", 1, true, kPinned + 7 * kDay},
    };
    // The first visit also shows the order of the layers before the offer is closed.
    std::string script = "frames 1\n" + std::string(kCloseOffer) +
                         "press GameMenu/GameState.png\nsettle\nwait 4\ndump\n" + kCloseOffer +
                         "dump\ntree\n" + kCloseSign + "dump\n";
    for (size_t i = 1; i < std::size(visits); ++i)
        script +=
            "time " + std::to_string(visits[i].at) + "\n" + kBackToMenu + Visit(visits[i].day > 0);
    Outcome r = run(script);

    size_t line = 0;
    ASSERT_GE(r.lines.size(), 1u) << r.err;
    const rapidjson::Value& covered = r.lines[line++];
    EXPECT_TRUE(HasNode(covered, "SignScreen"));
    EXPECT_FALSE(CanPress(covered, "SignDay/Cancel.png")) << "the gift offer lies over it";
    EXPECT_TRUE(CanPress(covered, "BuyScene/Cancel.png"));

    Counts inventory{};
    int lastDay = 0, lastEnd = 0;
    for (const Expected& v : visits) {
        SCOPED_TRACE(v.what);
        ASSERT_LT(line + 1, r.lines.size()) << r.err;
        const rapidjson::Value& shown = r.lines[line++];
        const rapidjson::Value& tree = r.lines[line++];
        EXPECT_STREQ(shown["scene"].GetString(), "CGameSelect");
        const int now = shown["clock"]["now"].GetInt();
        if (v.pinned) {
            // The menu read the pinned clock; the seconds since count up from there.
            EXPECT_GE(now, v.at);
            EXPECT_LT(now, v.at + 60);
        }
        EXPECT_EQ(shown["clock"]["sign"].GetBool(), v.day > 0);
        EXPECT_EQ(HasNode(shown, "SignScreen"), v.day > 0);
        if (v.day > 0) {
            inventory = Plus(inventory, TableGives("sign.json", "day", v.day));
            lastDay = v.day;
            lastEnd = int(CGameTime::sameDayTime(now, 0));
            EXPECT_EQ(Marks(tree), v.day) << "a mark on every day taken";
            EXPECT_TRUE(CanPress(shown, "SignDay/Cancel.png"));
            EXPECT_FALSE(CanPress(shown, "GameSelect/Level.png")) << "the screen below is guarded";
            ASSERT_LT(line, r.lines.size());
            const rapidjson::Value& closed = r.lines[line++];
            EXPECT_FALSE(HasNode(closed, "SignScreen"));
            EXPECT_TRUE(CanPress(closed, "GameSelect/Level.png"));
        }
        EXPECT_EQ(Stored(shown, "SignDay"), lastDay);
        EXPECT_EQ(Stored(shown, "PlayerTime"), lastEnd) << "the end of the rewarded local day";
        EXPECT_EQ(CountsOf(shown), inventory) << "only the daily reward fills the inventory";
        EXPECT_EQ(shown["clock"]["requests"].GetInt(), 0) << "no time service set";
    }
    EXPECT_EQ(line, r.lines.size());
}

TEST_F(SignStoreScenario, ARealTimeServiceDrivesTheRewardAcrossRuns) {
    test_support::TimedProcess today(PELMORA_TIMED_EXECUTABLE, {});
    ASSERT_GT(today.port(), 0) << today.log();
    // The first menu's request is answered before the mode select asks for the reward; the
    // second visit's menu asks again, on the same day.
    const std::string twoVisits =
        "settle\nframes 1\n" + Visit(true) + kBackToMenu + "settle\nframes 1\n" + Visit(false);
    const long before = std::time(nullptr);
    Outcome first = run(twoVisits, {"--time-service", today.url()});
    const long after = std::time(nullptr);
    ASSERT_EQ(first.lines.size(), 5u) << first.err;
    const rapidjson::Value& given = first.lines[0];
    const int now = given["clock"]["now"].GetInt();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after + 60);
    EXPECT_TRUE(given["clock"]["sign"].GetBool());
    EXPECT_EQ(Marks(first.lines[1]), 1);
    EXPECT_EQ(Stored(given, "SignDay"), 1);
    EXPECT_EQ(Stored(given, "PlayerTime"), CGameTime::sameDayTime(now, 0));
    const Counts day1 = TableGives("sign.json", "day", 1);
    EXPECT_EQ(CountsOf(given), day1);
    EXPECT_EQ(given["clock"]["requests"].GetInt(), 1);
    const rapidjson::Value& again = first.lines[3];
    EXPECT_FALSE(again["clock"]["sign"].GetBool());
    EXPECT_FALSE(HasNode(again, "SignScreen"));
    EXPECT_EQ(CountsOf(again), day1);
    EXPECT_EQ(again["clock"]["requests"].GetInt(), 2);
    EXPECT_NE(today.log().find("GET /time.php -> 200"), std::string::npos) << today.log();

    // The next run, a day later by the service: day 2, on top of what was stored.
    test_support::TimedProcess tomorrow(PELMORA_TIMED_EXECUTABLE, {"--offset", "86400"});
    ASSERT_GT(tomorrow.port(), 0) << tomorrow.log();
    Outcome second = run("settle\nframes 1\n" + Visit(true), {"--time-service", tomorrow.url()});
    ASSERT_EQ(second.lines.size(), 3u) << second.err;
    const rapidjson::Value& next = second.lines[0];
    EXPECT_TRUE(next["clock"]["sign"].GetBool());
    EXPECT_EQ(Stored(next, "SignDay"), 2);
    EXPECT_EQ(Marks(second.lines[1]), 2);
    EXPECT_EQ(CountsOf(next), Plus(day1, TableGives("sign.json", "day", 2)));
}

TEST_F(SignStoreScenario, TheStoreGrantsAGiftPerPressAndGivesTheModeSelectBackWhenClosed) {
    // A 640 x 360 window shows a design area 640 x 640 / 360 wide: item 2's button stands at
    // (W/2, H/2 + 50).
    const double W = 640.0 * 640.0 / 360.0;
    const std::string buy2 = "tap " + std::to_string(W / 2) + " 370\nframes 1\n";
    Outcome r = run("frames 1\n" + kToModeSelect + kCloseSign + "dump\n" +
                    "press GameSelect/Store.png\nframes 1\ndump\n" + buy2 + buy2 + buy2 + "dump\n" +
                    "press SignDay/Cancel.png\nframes 1\ndump\n" +
                    "press GameSelect/Level.png\nwait 1.2\ndump\n");
    ASSERT_EQ(r.lines.size(), 5u) << r.err;
    const Counts before = CountsOf(r.lines[0]);

    const rapidjson::Value& open = r.lines[1];
    EXPECT_TRUE(HasNode(open, "GameStore"));
    EXPECT_FALSE(CanPress(open, "GameSelect/Level.png")) << "the mode select is guarded";
    EXPECT_FALSE(CanPress(open, "GameSelect/Store.png"));

    const rapidjson::Value& bought = r.lines[2];
    const Counts expected = Plus(before, TableGives("gift.json", "id", 6), 3);
    EXPECT_EQ(CountsOf(bought), expected) << "three grants of gift 6";
    for (int item = 1; item <= 6; ++item) {
        const std::string key = "Item_" + std::to_string(item);
        EXPECT_EQ(Stored(bought, key.c_str()), expected[size_t(item - 1)]) << key << " stored";
    }
    EXPECT_TRUE(HasNode(bought, "GameStore")) << "the store stays open";

    const rapidjson::Value& closed = r.lines[3];
    EXPECT_FALSE(HasNode(closed, "GameStore"));
    EXPECT_TRUE(CanPress(closed, "GameSelect/Level.png"));
    EXPECT_STREQ(r.lines[4]["scene"].GetString(), "CLevelSelect");
}

}  // namespace
