// The dump's float digits must be the same in every build: our writer against the standard
// library's shortest round-trip text, over a sweep of every float magnitude.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "engine/base/float_text.h"

namespace {

std::string reference(float value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : "";
}

TEST(FloatText, MatchesToCharsAcrossEveryMagnitude) {
    // Every 9973rd bit pattern of the positive finite floats, with its negative: all exponents,
    // subnormals, and mantissas of every length.
    int checked = 0;
    for (uint64_t bits = 1; bits < 0x7F800000u; bits += 9973) {
        float value;
        const uint32_t pattern = static_cast<uint32_t>(bits);
        std::memcpy(&value, &pattern, sizeof value);
        ASSERT_EQ(eng::shortestFloatText(value), reference(value)) << "bits " << bits;
        ASSERT_EQ(eng::shortestFloatText(-value), reference(-value)) << "bits " << bits;
        ++checked;
    }
    EXPECT_GT(checked, 200000);
}

TEST(FloatText, NumbersTheGameWrites) {
    const float cases[] = {0.f,           -0.f,
                           1.f,           100.f,
                           1e6f,          123456790.f,
                           0.1f,          1.f / 60.f,
                           960.f,         640.5f,
                           -12.25f,       1e-5f,
                           3.4028235e38f, std::numeric_limits<float>::denorm_min()};
    for (float value : cases) EXPECT_EQ(eng::shortestFloatText(value), reference(value)) << value;
}

TEST(FloatText, NoTextForInfinityAndNaN) {
    EXPECT_EQ(eng::shortestFloatText(std::numeric_limits<float>::infinity()), "");
    EXPECT_EQ(eng::shortestFloatText(-std::numeric_limits<float>::infinity()), "");
    EXPECT_EQ(eng::shortestFloatText(std::nan("")), "");
}

}  // namespace
