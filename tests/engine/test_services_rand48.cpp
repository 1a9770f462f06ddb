// Our 48-bit generator against the C library's lrand48 family, draw for draw.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "engine/base/rand48.h"

namespace {

constexpr int kDraws = 5000;

class Rand48Seeds : public testing::TestWithParam<long> {};

// The C library keeps one global state for lrand48, so it is seeded here right beside our
// generator. ASSERT stops at the first draw that differs, and the message names its index.
TEST_P(Rand48Seeds, DrawsTheSameSequenceAsTheCLibrary) {
    eng::Rand48 ours;
    ours.seed(GetParam());
    srand48(GetParam());
    for (int i = 0; i < kDraws; ++i) {
        long expected = lrand48();
        long got = ours.next();
        ASSERT_EQ(got, expected) << "seed " << GetParam() << ", draw " << i;
        ASSERT_GE(got, 0);
        ASSERT_LT(got, 1L << 31);
    }
}

TEST_P(Rand48Seeds, GameGeneratorIsReseededLikeSrand48) {
    // One draw from another seed first moves the shared generator off its start, so state left
    // over after the second seeding would show up as a mismatch.
    eng::srand48Game(12345);
    eng::lrand48Game();
    eng::srand48Game(GetParam());
    srand48(GetParam());
    for (int i = 0; i < kDraws; ++i) ASSERT_EQ(eng::lrand48Game(), lrand48()) << "draw " << i;
}

// Bits above 32 of the seed are dropped, as srand48 does.
INSTANTIATE_TEST_SUITE_P(Seeds, Rand48Seeds,
                         testing::Values(0L, 1L, 42L, -1L, 0x7fffffffL, 0x123456789abL, LONG_MIN,
                                         LONG_MAX));

TEST(Rand48, UnseededStartsFromAZeroState) {
    eng::Rand48 ours;
    // nrand48 works on the caller's array, so this test neither reads nor disturbs the state that
    // srand48 sets.
    unsigned short state[3] = {0, 0, 0};
    for (int i = 0; i < kDraws; ++i) ASSERT_EQ(ours.next(), nrand48(state)) << "draw " << i;
}

}  // namespace
