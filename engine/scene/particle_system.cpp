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

namespace {

// The caps in the header's key list; no definition gets past them.
constexpr int kMostParticles = 10000;
constexpr float kLongestLife = 10.f;      // seconds, particleLife and particleLifeVariance each
constexpr float kLongestDuration = 30.f;  // seconds a system emits, "forever" (-1) included
constexpr float kMostRate = 100000.f;     // particles per second
constexpr float kFar = 100000.f;          // bound of speeds, accelerations, offsets, spins
constexpr float kLargestSize = 2048.f;    // points
constexpr float kDegrees = std::numbers::pi_v<float> / 180.f;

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
    if (!(v > 0.f)) return 0;  // also NaN, which std::clamp would pass through
    return static_cast<uint8_t>(std::min(v, 1.f) * float(scale) + 0.5f);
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
            ENG_ERROR("particle definition %s is missing, malformed or empty; the spray shows nothing",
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
        0.f, kMostRate, f);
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
    m_particles.reserve(static_cast<size_t>(m_maxParticles));
    m_active = m_maxParticles > 0 && m_emissionRate > 0.f;
    return true;
}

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
    m_particles.clear();
    m_active = m_maxParticles > 0 && m_emissionRate > 0.f;
    m_elapsed = 0.f;
    m_emitCounter = 0.f;
}

void ParticleSystem::emit() {
    Particle p;
    p.timeToLive = std::max(0.f, m_life + m_lifeVariance * random11());
    p.position = Vec2(m_positionVariance.x * random11(), m_positionVariance.y * random11());
    const float angle = (m_angle + m_angleVariance * random11()) * kDegrees;
    const float speed = m_speed + m_speedVariance * random11();
    p.velocity = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
    const Color4F start = clamp01({m_startColor.r + m_startColorVariance.r * random11(),
                                   m_startColor.g + m_startColorVariance.g * random11(),
                                   m_startColor.b + m_startColorVariance.b * random11(),
                                   m_startColor.a + m_startColorVariance.a * random11()});
    const Color4F end = clamp01(m_endColor);
    p.color = start;
    p.size = std::max(0.f, m_startSize + m_startSizeVariance * random11());
    const float endSize = m_endSize < 0.f ? p.size : m_endSize;
    p.rotation = 0.f;
    p.deltaRotation = m_spin + m_spinVariance * random11();
    if (p.timeToLive > 0.f) {
        const float inv = 1.f / p.timeToLive;
        p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                        (end.a - start.a) * inv};
        p.deltaSize = (endSize - p.size) * inv;
    } else {
        p.deltaColor = {0.f, 0.f, 0.f, 0.f};
    }
    m_particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (m_active) {
        const float interval = 1.f / m_emissionRate;
        const size_t most = static_cast<size_t>(m_maxParticles);
        if (m_particles.size() < most) m_emitCounter += dt;
        while (m_particles.size() < most && m_emitCounter > interval) {
            emit();
            m_emitCounter -= interval;
        }
        m_elapsed += dt;
        if ((m_duration >= 0.f && m_elapsed > m_duration) || m_elapsed > kLongestDuration)
            stopSystem();
    }
    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // Order among particles does not matter: fill the hole with the last one.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        p.velocity += m_gravity * dt;
        p.position += p.velocity * dt;
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    if (m_autoRemoveOnFinish && !m_active && m_particles.empty() && getParent())
        removeFromParentAndCleanup(true);  // last statement: the system may be gone now
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (m_particles.empty() || m_textureMissing || opacity == 0) return;
    const std::span<Vertex> quads =
        renderer.queueQuads(m_globalZOrder, m_texture.get(), m_particles.size(), m_blend);
    if (quads.empty()) return;
    Vertex* q = quads.data();
    const unsigned alphaScale = opacity;
    const float cr = m_color.r / 255.f, cg = m_color.g / 255.f, cb = m_color.b / 255.f;
    for (const Particle& p : m_particles) {
        const float half = p.size * 0.5f;
        // Corner offsets of the square turned clockwise by its rotation (y up).
        float ax = half, ay = 0.f, bx = 0.f, by = half;
        if (p.rotation != 0.f) {
            const float r = -p.rotation * kDegrees;
            const float c = std::cos(r), s = std::sin(r);
            ax = c * half, ay = s * half, bx = -s * half, by = c * half;
        }
        const Color4B color{byteOf(p.color.r * cr, 255), byteOf(p.color.g * cg, 255),
                            byteOf(p.color.b * cb, 255), byteOf(p.color.a, alphaScale)};
        const Vec2 corners[4] = {{p.position.x - ax - bx, p.position.y - ay - by},
                                 {p.position.x + ax - bx, p.position.y + ay - by},
                                 {p.position.x - ax + bx, p.position.y - ay + by},
                                 {p.position.x + ax + bx, p.position.y + ay + by}};
        const float uv[4][2] = {{0.f, 1.f}, {1.f, 1.f}, {0.f, 0.f}, {1.f, 0.f}};
        for (int k = 0; k < 4; ++k) {
            const Vec2 w = transform.apply(corners[k]);
            *q++ = {w.x, w.y, color, uv[k][0], uv[k][1]};
        }
    }
}

}  // namespace eng
