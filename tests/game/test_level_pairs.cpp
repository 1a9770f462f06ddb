// The shipped levels are sixteen different games: every level is played for its first 30
// seconds with nobody at the screen, from the seed every play scene starts with, and every pair
// of levels must part where a player sees it. Best, their throws differ: an object of another
// kind, from another point, or on another frame. Where two levels throw the same objects on the
// same frames, the objects in the air must at least stand 5 points apart somewhere (the in-between
// frames of a step's move); less than that and the two levels look the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "levels/CLevelTask.h"
#include "test_fruit_fixture.h"

namespace {

constexpr int kLevels = 16;
constexpr int kFrames = 30 * 60;
constexpr float kVisibleGap = 5.f;  // points

struct Throw {
    int frame = 0;
    int kind = 0;
    eng::Vec2 at;  // where it is on the first frame it is listed
    bool operator==(const Throw&) const = default;
};

// One level's first kFrames frames: every throw in order, and frame by frame where each object
// in the air is, by its throw's number.
struct Play {
    std::vector<Throw> throws;
    std::vector<std::map<size_t, eng::Vec2>> air;
};

// The largest distance between an object of one play and the same throw of the other, over the
// frames on which both are in the air.
float LargestGap(const Play& a, const Play& b) {
    float largest = 0.f;
    for (size_t f = 0; f < a.air.size(); ++f)
        for (const auto& [number, at] : a.air[f]) {
            const auto other = b.air[f].find(number);
            if (other != b.air[f].end()) largest = std::max(largest, (at - other->second).length());
        }
    return largest;
}

class LevelPairs : public fruit_test::FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        const std::filesystem::path table = m_resources.path() + "/Date/Task.json";
        std::filesystem::create_directories(table.parent_path());
        std::filesystem::copy_file(std::string(PELMORA_SOURCE_DIR) + "/resources/Date/Task.json",
                                   table);
        CLevelTask::getInstance()->ReadFile("Date/Task.json");
    }

    Play play(int level) {
        startField(level, 0);
        Play play;
        play.air.resize(kFrames);
        // Every object thrown stays referenced, so that no later one takes its address.
        std::vector<eng::RefPtr<CFruit>> thrown;
        for (int f = 0; f < kFrames; ++f) {
            frame();
            for (const eng::RefPtr<CFruit>& fruit : m_field->getFruitArr()) {
                auto known = std::find(thrown.begin(), thrown.end(), fruit);
                const eng::Vec2 at = fruit->getFruit()->getPosition();
                if (known == thrown.end()) {
                    thrown.push_back(fruit);
                    play.throws.push_back({f, fruit->getType(), at});
                    known = thrown.end() - 1;
                }
                play.air[size_t(f)][size_t(known - thrown.begin())] = at;
            }
        }
        return play;
    }
};

TEST_F(LevelPairs, EveryTwoLevelsThrowDifferentlyOrVisiblyApartInTheirFirstThirtySeconds) {
    ASSERT_NE(CLevelTask::getInstance()->getCurTask(kLevels), nullptr);
    std::vector<Play> plays;
    for (int level = 1; level <= kLevels; ++level) plays.push_back(play(level));
    for (const Play& p : plays) ASSERT_GT(p.throws.size(), 10u);
    std::ostringstream apartOnlyInTheAir;
    for (int a = 0; a < kLevels; ++a)
        for (int b = a + 1; b < kLevels; ++b) {
            if (plays[size_t(a)].throws != plays[size_t(b)].throws) continue;
            const float gap = LargestGap(plays[size_t(a)], plays[size_t(b)]);
            apartOnlyInTheAir << " " << a + 1 << "/" << b + 1 << " (" << gap << " points)";
            EXPECT_GE(gap, kVisibleGap)
                << "levels " << a + 1 << " and " << b + 1 << " throw alike and part by " << gap
                << " points at most in " << kFrames << " frames";
        }
    std::cout << "levels that throw alike:"
              << (apartOnlyInTheAir.str().empty() ? " none" : apartOnlyInTheAir.str()) << "\n";
}

}  // namespace
