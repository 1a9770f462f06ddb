// The shipped levels are sixteen different games: every level is played for its first 30
// seconds with nobody at the screen, from the seed every play scene starts with, and for every
// pair of levels the objects in the air (their kinds and where they are, frame by frame) part
// by more than a point somewhere. A pair that throws and moves alike to within a point would
// look the same to a player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "levels/CLevelTask.h"
#include "test_fruit_fixture.h"

namespace {

constexpr int kLevels = 16;
constexpr int kFrames = 30 * 60;
constexpr float kVisibleGap = 1.f;  // points

struct Seen {
    int kind = 0;
    eng::Vec2 at;
};
using Trace = std::vector<std::vector<Seen>>;  // per frame, the listed objects oldest first

// How far two plays part: infinite when some frame holds different objects (a throw that the
// other has not made, or of another kind), else the largest distance between an object and its
// counterpart.
float Gap(const Trace& a, const Trace& b) {
    float largest = 0.f;
    for (size_t f = 0; f < a.size(); ++f) {
        float here = 0.f;
        if (a[f].size() != b[f].size()) {
            here = std::numeric_limits<float>::infinity();
        } else {
            for (size_t i = 0; i < a[f].size(); ++i) {
                if (a[f][i].kind != b[f][i].kind) {
                    here = std::numeric_limits<float>::infinity();
                    break;
                }
                here = std::max(here, (a[f][i].at - b[f][i].at).length());
            }
        }
        largest = std::max(largest, here);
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
    void TearDown() override {
        CLevelTask::ResetInstance();
        FieldTest::TearDown();
    }

    Trace play(int level) {
        startField(level, 0);
        Trace trace(kFrames);
        for (std::vector<Seen>& seen : trace) {
            frame();
            for (const eng::RefPtr<CFruit>& fruit : m_field->getFruitArr())
                seen.push_back({fruit->getType(), fruit->getFruit()->getPosition()});
        }
        return trace;
    }
};

TEST_F(LevelPairs, EveryTwoLevelsThrowOrMoveDifferentlyInTheirFirstThirtySeconds) {
    ASSERT_NE(CLevelTask::getInstance()->getCurTask(kLevels), nullptr);
    std::vector<Trace> traces;
    for (int level = 1; level <= kLevels; ++level) traces.push_back(play(level));
    for (int a = 0; a < kLevels; ++a)
        for (int b = a + 1; b < kLevels; ++b) {
            const float gap = Gap(traces[size_t(a)], traces[size_t(b)]);
            EXPECT_GT(gap, kVisibleGap) << "levels " << a + 1 << " and " << b + 1
                                        << " part by " << gap << " points at most in " << kFrames
                                        << " frames";
        }
}

}  // namespace
