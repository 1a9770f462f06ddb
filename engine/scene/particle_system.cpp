// Index: definitions / emitting / update / drawing.
#include "engine/scene/particle_system.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "engine/base/log.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/services/file_utils.h"

namespace eng {

// --- Definitions ---

namespace {

// The caps in the header's key list; no definition gets past them.
constexpr int kMostParticles = 10000;
constexpr float kLongestLife = 10.f;      // seconds, particleLife and particleLifeVariance each
constexpr float kLongestDuration = 30.f;  // seconds a system emits, "forever" (-1) included
constexpr float kMostRate = 100000.f;     // particles per second
constexpr float kFar = 100000.f;          // bound of speeds, accelerations, offsets, spins
constexpr float kLargestSize = 2048.f;    // points
constexpr float kDegrees = std::numbers::pi_v<float> / 180.f;
constexpr size_t kBlock = 8;  // particles updated together

// Every system gets its own stream; the counter makes runs repeatable.
uint32_t s_seedCounter = 0x9E3779B9u;

// Four finite components in 0..1, or the fallback and a log line.
Color4F colorOf(const ValueMap& map, const char* key, const Color4F& fallback,
                const std::string& source, bool log) {
    auto it = map.find(key);
    if (it == map.end()) return fallback;
    const ValueVector& v = it->second.asValueVector();
    bool ok = v.size() >= 4;
    float c[4] = {};
    for (size_t i = 0; ok && i < 4; ++i) {
        const double d = v[i].asDouble();
        ok = (v[i].getType() == Value::Type::Int || v[i].getType() == Value::Type::Double) &&
             d >= 0.0 && d <= 1.0;  // false for NaN too
        c[i] = static_cast<float>(d);
    }
    if (!ok) {
        if (log)
            ENG_WARN("%s: key %s is not four numbers from 0 to 1; its default is used",
                     source.c_str(), key);
        return fallback;
    }
    return {c[0], c[1], c[2], c[3]};
}

Color4F clamp01(Color4F c) {
    return {std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f),
            std::clamp(c.a, 0.f, 1.f)};
}

uint8_t byteOf(float v, unsigned scale) {
    // Without a branch: it runs four times for every particle drawn. Not below 0 (nor NaN,
    // which std::clamp would pass through), not above 1.
    const float unit = std::min(v > 0.f ? v : 0.f, 1.f);
    return static_cast<uint8_t>(unit * float(scale) + 0.5f);
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    // A spray starts with every sliced fruit: read each definition file once. Keyed by the root
    // and the name, so a new resource root reads afresh; a failed definition is kept too (as an
    // empty one), so it is read and logged once.
    static std::map<std::string, ValueMap> s_definitions;
    const std::string key = FileUtils::getInstance()->getResourceRoot() + '\n' + plistFile;
    if (auto it = s_definitions.find(key); it != s_definitions.end())
        return createWithDefinition(it->second, plistFile, false);
    ValueMap definition = FileUtils::getInstance()->getValueMapFromFile(plistFile);
    ParticleSystem* system = createWithDefinition(definition, plistFile);
    s_definitions[key] = std::move(definition);
    return system;
}

ParticleSystem* ParticleSystem::createWithDefinition(const ValueMap& definition,
                                                     const std::string& source, bool logProblems) {
    auto* system = new ParticleSystem();
    system->configure(definition, source, logProblems);
    system->autorelease();
    return system;
}

bool ParticleSystem::initWithDefinition(const ValueMap& definition, const std::string& source) {
    return configure(definition, source, true);
}

bool ParticleSystem::configure(const ValueMap& definition, const std::string& source, bool log) {
    Node::init();
    setAnchorPoint({0.5f, 0.5f});
    m_random = (s_seedCounter += 0x6D2B79F5u) | 1u;
    scheduleUpdate();
    if (definition.empty()) {
        if (log)
            ENG_ERROR(
                "particle definition %s is missing, malformed or empty; the spray shows nothing",
                source.c_str());
        return false;
    }
    const ValueMap& d = definition;
    const std::string& f = source;
    m_maxParticles = valueIntInRange(d, "maxParticles", 100, 0, kMostParticles, f, log);
    m_duration = valueFloatInRange(d, "duration", -1.f, -1.f, kLongestDuration, f, log);
    if (m_duration < 0.f && m_duration != -1.f) m_duration = 0.f;  // between -1 and 0: no time
    m_life = valueFloatInRange(d, "particleLife", 1.f, 0.f, kLongestLife, f, log);
    m_lifeVariance = valueFloatInRange(d, "particleLifeVariance", 0.f, 0.f, kLongestLife, f, log);
    m_emissionRate = valueFloatInRange(
        d, "emissionRate", m_life > 0.f ? std::min(kMostRate, float(m_maxParticles) / m_life) : 0.f,
        0.f, kMostRate, f, log);
    m_speed = valueFloatInRange(d, "speed", 100.f, -kFar, kFar, f, log);
    m_speedVariance = valueFloatInRange(d, "speedVariance", 0.f, -kFar, kFar, f, log);
    m_angle = valueFloatInRange(d, "angle", 90.f, -kFar, kFar, f, log);
    m_angleVariance = valueFloatInRange(d, "angleVariance", 0.f, -kFar, kFar, f, log);
    m_gravity = Vec2(valueFloatInRange(d, "gravityX", 0.f, -kFar, kFar, f, log),
                     valueFloatInRange(d, "gravityY", 0.f, -kFar, kFar, f, log));
    m_positionVariance = Vec2(valueFloatInRange(d, "positionVarianceX", 0.f, -kFar, kFar, f, log),
                              valueFloatInRange(d, "positionVarianceY", 0.f, -kFar, kFar, f, log));
    m_startColor = colorOf(d, "startColor", {1.f, 1.f, 1.f, 1.f}, f, log);
    m_startColorVariance = colorOf(d, "startColorVariance", {0.f, 0.f, 0.f, 0.f}, f, log);
    m_endColor = colorOf(d, "endColor", {1.f, 1.f, 1.f, 0.f}, f, log);
    m_startSize = valueFloatInRange(d, "startSize", 16.f, 0.f, kLargestSize, f, log);
    m_startSizeVariance = valueFloatInRange(d, "startSizeVariance", 0.f, 0.f, kLargestSize, f, log);
    m_endSize = valueFloatInRange(d, "endSize", -1.f, -1.f, kLargestSize, f, log);
    m_spin = valueFloatInRange(d, "spin", 0.f, -kFar, kFar, f, log);
    m_spinVariance = valueFloatInRange(d, "spinVariance", 0.f, -kFar, kFar, f, log);
    if (auto it = d.find("additive"); it != d.end() && it->second.asBool())
        m_blend = BlendMode::Additive;
    const std::string texture = valueString(d, "texture");
    if (!texture.empty()) {
        m_texture = TextureCache::getInstance()->addImage(texture);
        if (!m_texture) {
            if (log)
                ENG_ERROR(
                    "particle definition %s: texture %s cannot be loaded; the spray shows nothing",
                    source.c_str(), texture.c_str());
            m_textureMissing = true;
        }
    }
    m_count = 0;
    m_capacity = (static_cast<size_t>(m_maxParticles) + kBlock - 1) / kBlock * kBlock;
    m_fields.assign(kFieldCount * m_capacity, 0.f);
    m_active = m_maxParticles > 0 && m_emissionRate > 0.f;
    return true;
}

// --- Emitting ---

float ParticleSystem::random11() {
    // xorshift32: small, fast, and nobody else's sequence.
    uint32_t x = m_random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_random = x;
    return float(x >> 8) * (2.f / 16777216.f) - 1.f;
}

void ParticleSystem::stopSystem() {
    m_active = false;
    m_elapsed = m_duration;
    m_emitCounter = 0.f;
}

void ParticleSystem::resetSystem() {
    m_count = 0;
    m_active = m_maxParticles > 0 && m_emissionRate > 0.f;
    m_elapsed = 0.f;
    m_emitCounter = 0.f;
}

void ParticleSystem::emit() {
    const size_t i = m_count++;
    auto set = [&](Field f, float value) { field(f)[i] = value; };
    const float timeToLive = std::max(0.f, m_life + m_lifeVariance * random11());
    set(kTimeToLive, timeToLive);
    // The offset across is drawn before the one along x: the order sprays have always had.
    set(kY, m_positionVariance.y * random11());
    set(kX, m_positionVariance.x * random11());
    const float angle = (m_angle + m_angleVariance * random11()) * kDegrees;
    const float speed = m_speed + m_speedVariance * random11();
    set(kVelocityX, std::cos(angle) * speed);
    set(kVelocityY, std::sin(angle) * speed);
    const Color4F start = clamp01({m_startColor.r + m_startColorVariance.r * random11(),
                                   m_startColor.g + m_startColorVariance.g * random11(),
                                   m_startColor.b + m_startColorVariance.b * random11(),
                                   m_startColor.a + m_startColorVariance.a * random11()});
    const Color4F end = clamp01(m_endColor);
    set(kRed, start.r);
    set(kGreen, start.g);
    set(kBlue, start.b);
    set(kAlpha, start.a);
    const float size = std::max(0.f, m_startSize + m_startSizeVariance * random11());
    set(kSize, size);
    const float endSize = m_endSize < 0.f ? size : m_endSize;
    set(kRotation, 0.f);
    set(kDeltaRotation, m_spin + m_spinVariance * random11());
    const float inv = timeToLive > 0.f ? 1.f / timeToLive : 0.f;
    set(kDeltaRed, timeToLive > 0.f ? (end.r - start.r) * inv : 0.f);
    set(kDeltaGreen, timeToLive > 0.f ? (end.g - start.g) * inv : 0.f);
    set(kDeltaBlue, timeToLive > 0.f ? (end.b - start.b) * inv : 0.f);
    set(kDeltaAlpha, timeToLive > 0.f ? (end.a - start.a) * inv : 0.f);
    set(kDeltaSize, timeToLive > 0.f ? (endSize - size) * inv : 0.f);
}

// --- Update ---

namespace {

// The steps of a frame's update, each over whole blocks of one or two arrays (the lanes past the
// live particles hold leftovers, whose sums nobody reads): fixed-length inner loops over arrays
// that do not overlap are what the compiler turns into vector instructions.

// value[i] += by.
void shift(float* __restrict value, float by, size_t blocks) {
    for (size_t b = 0; b < blocks; ++b, value += kBlock)
        for (size_t k = 0; k < kBlock; ++k) value[k] += by;
}

// value[i] += rate[i] * dt.
void advance(float* __restrict value, const float* __restrict rate, float dt, size_t blocks) {
    for (size_t b = 0; b < blocks; ++b, value += kBlock, rate += kBlock)
        for (size_t k = 0; k < kBlock; ++k) value[k] += rate[k] * dt;
}

// value[i] = max(0, value[i] + rate[i] * dt).
void advanceNotBelowZero(float* __restrict value, const float* __restrict rate, float dt,
                         size_t blocks) {
    for (size_t b = 0; b < blocks; ++b, value += kBlock, rate += kBlock)
        for (size_t k = 0; k < kBlock; ++k) value[k] = std::max(0.f, value[k] + rate[k] * dt);
}

}  // namespace

void ParticleSystem::update(float dt) {
    if (m_active) {
        const float interval = 1.f / m_emissionRate;
        const size_t most = static_cast<size_t>(m_maxParticles);
        if (m_count < most) m_emitCounter += dt;
        while (m_count < most && m_emitCounter > interval) {
            emit();
            m_emitCounter -= interval;
        }
        m_elapsed += dt;
        if ((m_duration >= 0.f && m_elapsed > m_duration) || m_elapsed > kLongestDuration)
            stopSystem();
    }
    if (m_count > 0) {
        // Every particle ages and moves, then those whose time is up leave. A particle that dies
        // this frame moves too, which nobody sees.
        const size_t blocks = (m_count + kBlock - 1) / kBlock;
        shift(field(kTimeToLive), -dt, blocks);
        const Vec2 gravityStep = m_gravity * dt;
        shift(field(kVelocityX), gravityStep.x, blocks);
        shift(field(kVelocityY), gravityStep.y, blocks);
        advance(field(kX), field(kVelocityX), dt, blocks);
        advance(field(kY), field(kVelocityY), dt, blocks);
        advance(field(kRed), field(kDeltaRed), dt, blocks);
        advance(field(kGreen), field(kDeltaGreen), dt, blocks);
        advance(field(kBlue), field(kDeltaBlue), dt, blocks);
        advance(field(kAlpha), field(kDeltaAlpha), dt, blocks);
        advance(field(kRotation), field(kDeltaRotation), dt, blocks);
        advanceNotBelowZero(field(kSize), field(kDeltaSize), dt, blocks);
        const float* timeToLive = field(kTimeToLive);
        for (size_t i = 0; i < m_count;) {
            if (!(timeToLive[i] <= 0.f)) {
                ++i;
                continue;
            }
            // Order among particles does not matter: fill the hole with the last one (which
            // is looked at next).
            const size_t last = --m_count;
            for (size_t f = 0; f < kFieldCount; ++f) {
                float* values = m_fields.data() + f * m_capacity;
                values[i] = values[last];
            }
        }
    }
    if (m_autoRemoveOnFinish && !m_active && m_count == 0 && getParent())
        removeFromParentAndCleanup(true);  // last statement: the system may be gone now
}

// --- Drawing ---

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (m_count == 0 || m_textureMissing || opacity == 0) return;
    const std::span<Vertex> quads =
        renderer.queueQuads(m_globalZOrder, m_texture.get(), m_count, m_blend);
    if (quads.empty()) return;
    Vertex* q = quads.data();
    const unsigned alphaScale = opacity;
    const float cr = m_color.r / 255.f, cg = m_color.g / 255.f, cb = m_color.b / 255.f;
    const float* xs = field(kX);
    const float* ys = field(kY);
    const float* sizes = field(kSize);
    const float* rotations = field(kRotation);
    const float* reds = field(kRed);
    const float* greens = field(kGreen);
    const float* blues = field(kBlue);
    const float* alphas = field(kAlpha);
    const AffineTransform& m = transform;
    // A corner in world space, summed as AffineTransform::apply sums it.
    auto put = [&m](Vertex& v, float x, float y, Color4B color, float u, float w) {
        v = {m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty, color, u, w};
    };
    for (size_t i = 0; i < m_count; ++i) {
        const float x = xs[i], y = ys[i];
        const float half = sizes[i] * 0.5f;
        const Color4B color{byteOf(reds[i] * cr, 255), byteOf(greens[i] * cg, 255),
                            byteOf(blues[i] * cb, 255), byteOf(alphas[i], alphaScale)};
        // Bottom-left, bottom-right, top-left, top-right, as the queue takes a quad.
        if (rotations[i] == 0.f) {
            // Each product is made once and shared by the two corners it belongs to.
            const float left = x - half, right = x + half, bottom = y - half, top = y + half;
            const float aLeft = m.a * left, aRight = m.a * right, bLeft = m.b * left,
                        bRight = m.b * right;
            const float cBottom = m.c * bottom, cTop = m.c * top, dBottom = m.d * bottom,
                        dTop = m.d * top;
            q[0] = {aLeft + cBottom + m.tx, bLeft + dBottom + m.ty, color, 0.f, 1.f};
            q[1] = {aRight + cBottom + m.tx, bRight + dBottom + m.ty, color, 1.f, 1.f};
            q[2] = {aLeft + cTop + m.tx, bLeft + dTop + m.ty, color, 0.f, 0.f};
            q[3] = {aRight + cTop + m.tx, bRight + dTop + m.ty, color, 1.f, 0.f};
        } else {
            // Corner offsets of the square turned clockwise by its rotation (y up).
            const float r = -rotations[i] * kDegrees;
            const float c = std::cos(r), s = std::sin(r);
            const float ax = c * half, ay = s * half, bx = -s * half, by = c * half;
            put(q[0], x - ax - bx, y - ay - by, color, 0.f, 1.f);
            put(q[1], x + ax - bx, y + ay - by, color, 1.f, 1.f);
            put(q[2], x - ax + bx, y - ay + by, color, 0.f, 0.f);
            put(q[3], x + ax + bx, y + ay + by, color, 1.f, 0.f);
        }
        q += 4;
    }
}

}  // namespace eng
