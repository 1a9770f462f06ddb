// Numbers from data files are checked where they enter: Value conversions never overflow, and a
// particle definition cannot ask for more particles, longer lives or a longer spray than the
// caps, nor draw a NaN colour.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/base/value.h"
#include "engine/scene/particle_system.h"

namespace {

using eng::Value;
using eng::ValueMap;
using eng::ValueVector;

// One row of the conversion table: a stored value and what both conversions must give for it. The
// two expectations are separate because a number can be too big for an int and still fit a float.
struct ConversionCase {
    Value value;
    int asInt;
    float asFloat;
};

TEST(ValueConversion, NumbersThatDoNotFitReadAsZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions are cut toward zero, so 12.9 reads as 12. Both ends of the int range are
    // themselves valid, and one step beyond, 2147483648, gives 0 rather than a clamped or wrapped
    // number. 1e300 fits a double but not a float, so both conversions give 0. Text follows the
    // same rules once parsed, and text that is no finite number gives 0.
    const ConversionCase cases[] = {
        {Value(3222222222.0), 0, 3222222222.f},
        {Value(99999999999.0), 0, 99999999999.f},
        {Value(-2147483648.0), INT_MIN, -2147483648.f},
        {Value(2147483647.0), INT_MAX, 2147483647.f},
        {Value(2147483648.0), 0, 2147483648.f},
        {Value(12.9), 12, 12.9f},
        {Value(nan), 0, 0.f},
        {Value(inf), 0, 0.f},
        {Value(1e300), 0, 0.f},
        {Value("1e400"), 0, 0.f},
        {Value("99999999999"), 0, 99999999999.f},
        {Value("42"), 42, 42.f},
        {Value("nan"), 0, 0.f},
        {Value("words"), 0, 0.f},
    };
    for (const ConversionCase& c : cases) {
        // Adds the row's value to any failure message, since all rows share the same two checks.
        SCOPED_TRACE(c.value.asString());
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_FLOAT_EQ(c.value.asFloat(), c.asFloat);
    }
}

TEST(ValueConversion, CheckedLookupsGiveTheDefaultAndNameTheFileAndKey) {
    ValueMap map{{"big", Value(3222222222.0)},
                 {"nan", Value(std::nan(""))},
                 {"text", Value("many")},
                 {"ok", Value(7)},
                 {"list", Value(ValueVector{})}};
    // Capturing has to start before the first lookup and end after the last one, because the line
    // count below covers the whole group.
    testing::internal::CaptureStderr();
    EXPECT_EQ(eng::valueIntInRange(map, "big", 5, 0, 100, "fx.plist"), 5);
    EXPECT_EQ(eng::valueIntInRange(map, "nan", 5, 0, 100, "fx.plist"), 5);
    EXPECT_EQ(eng::valueIntInRange(map, "text", 5, 0, 100, "fx.plist"), 5);
    EXPECT_EQ(eng::valueIntInRange(map, "list", 5, 0, 100, "fx.plist"), 5);
    EXPECT_EQ(eng::valueIntInRange(map, "ok", 5, 0, 100, "fx.plist"), 7);
    EXPECT_EQ(eng::valueIntInRange(map, "absent", 5, 0, 100, "fx.plist"), 5);
    // The stored 7 is a good number but lies outside 0 to 5, so the default 1 comes back instead
    // of the nearest limit 5.
    EXPECT_FLOAT_EQ(eng::valueFloatInRange(map, "ok", 1.f, 0.f, 5.f, "fx.plist"), 1.f);
    std::string log = testing::internal::GetCapturedStderr();
    for (const char* key : {"big", "nan", "text", "list"})
        EXPECT_NE(log.find("fx.plist: key " + std::string(key)), std::string::npos) << log;
    // A missing key is normal: it takes the default without a message.
    EXPECT_EQ(log.find("absent"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5) << log;  // four bad, ok out of 0..5
}

// Runs the system for `seconds` of 60 Hz frames.
void run(eng::ParticleSystem* system, float seconds) {
    // Fixed steps keep the result independent of the real clock. The frame count is cut to a whole
    // number, so 31 s makes 1860 updates.
    for (int i = 0; i < int(seconds * 60); ++i) system->update(1.f / 60.f);
}

TEST(ParticleDefinition, CapsHoldWhateverTheFileSays) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* label;
        ValueMap definition;
    };
    // Each definition holds at least one value that must be refused, which is what lets the loop
    // expect a message for every case.
    const Case cases[] = {
        {"huge maxParticles", {{"maxParticles", Value(3222222222.0)}}},
        {"huger maxParticles", {{"maxParticles", Value(99999999999.0)}}},
        {"endless life and duration",
         {{"particleLife", Value(1e30)},
          {"duration", Value(-1.0)},
          {"particleLifeVariance", Value(1e30)}}},
        {"NaN colours",
         {{"startColor", Value(ValueVector{Value(nan), Value(1.0), Value(1.0), Value(1.0)})},
          {"endColor", Value(ValueVector{Value(0.5), Value(nan), Value(1.0), Value(nan)})}}},
        {"NaN everywhere",
         {{"speed", Value(nan)},
          {"startSize", Value(nan)},
          {"emissionRate", Value(nan)},
          {"gravityX", Value(nan)},
          {"spin", Value(1e38)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::internal::CaptureStderr();
        eng::ParticleSystem* system = eng::ParticleSystem::createWithDefinition(c.definition, "x");
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(log.empty());
        EXPECT_LE(system->getTotalParticles(), 10000);
        EXPECT_LE(system->getLife(), 10.f);
        EXPECT_LE(system->getLifeVariance(), 10.f);
        // No system emits for more than 30 s, and no particle outlives 20 s after that.
        run(system, 31.f);
        // 31 s is the 30 s emission cap plus one second of margin, so even the case with duration
        // -1 must have stopped by now.
        EXPECT_FALSE(system->isActive());
        EXPECT_LE(system->getParticleCount(), 10000);
        // A life of at most 10 s plus a variance of at most 10 s gives the 20 s limit. Running 21
        // s more therefore empties the system even if a particle was born in the last emitting
        // frame.
        run(system, 21.f);
        EXPECT_EQ(system->getParticleCount(), 0);
    }
}

TEST(ParticleDefinition, AWorkingDefinitionStaysAsWritten) {
    ValueMap definition{
        {"maxParticles", Value(60)},
        {"duration", Value(0.15)},
        {"particleLife", Value(0.65)},
        {"emissionRate", Value(400.0)},
        {"startColor", Value(ValueVector{Value(1.0), Value(0.5), Value(0.0), Value(1.0)})}};
    testing::internal::CaptureStderr();
    eng::ParticleSystem* system = eng::ParticleSystem::createWithDefinition(definition, "Red");
    // Values within the caps pass silently, and so do the keys this definition leaves out.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(system->getTotalParticles(), 60);
    EXPECT_FLOAT_EQ(system->getDuration(), 0.15f);
    EXPECT_FLOAT_EQ(system->getLife(), 0.65f);
    // Six frames make 0.1 s, still inside the 0.15 s of emission and shorter than the 0.65 s life.
    // At 400 per second about 40 particles are due, below the limit of 60.
    run(system, 0.1f);
    EXPECT_GT(system->getParticleCount(), 0);
    // The total is now 1.1 s, past the 0.15 + 0.65 = 0.8 s at which the last particle is due to
    // die.
    run(system, 1.f);
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(system->getParticleCount(), 0);
}

}  // namespace
