// ParticleSystem: a spray of small quads from a property-list definition.
//
// The definition is an XML property list whose top element is a dict. Every key is optional;
// the default is in brackets, the accepted range after it. "var" keys spread a value evenly over
// value - var .. value + var, per particle. A value that is not a finite number in its range is
// logged (file and key) and the default is used: no definition gets past these caps, so a spray
// always ends and stays small.
//
//   texture              string   image, resource name from the resource root; without the key
//                                 the particles are plain coloured squares. An image that
//                                 cannot be loaded is logged and the system draws nothing.
//   maxParticles         integer  most particles alive at once [100] 0..10000
//   duration             real     seconds the emitter emits after it starts; -1 as long as a
//                                 system may emit [-1] -1..30. No system emits longer than 30 s.
//   emissionRate         real     particles per second [maxParticles / particleLife] 0..100000
//   particleLife         real     seconds each particle lives [1] 0..10
//   particleLifeVariance real     seconds [0] 0..10
//   speed                real     launch speed, points per second [100] +-100000
//   speedVariance        real     [0] +-100000
//   angle                real     launch direction, degrees: 0 right, 90 up [90] +-100000
//   angleVariance        real     degrees [0] +-100000
//   gravityX, gravityY   real     acceleration, points per second squared [0, 0] +-100000
//   positionVarianceX    real     points around the emitter's position [0] +-100000
//   positionVarianceY    real     [0] +-100000
//   startColor           array of four reals r g b a [1 1 1 1] each 0..1
//   startColorVariance   array of four reals [0 0 0 0] each 0..1
//   endColor             array of four reals, reached at the end of each life [1 1 1 0] 0..1
//   startSize            real     edge of the square, points [16] 0..2048
//   startSizeVariance    real     [0] 0..2048
//   endSize              real     points at the end of each life; -1 keeps the start size [-1]
//                                 -1..2048
//   spin                 real     degrees per second, clockwise [0] +-100000
//   spinVariance         real     [0] +-100000
//   additive             bool     adds the particles' light instead of blending [false]
//
// A definition file that is missing, malformed or empty is logged and gives a valid system that
// never emits, draws nothing and has a life of 0 (never null: effects do not check).
//
// Particles live in the node's own space: they are emitted at its origin and move with it.
// The system updates itself (scheduleUpdate) once it is in the running scene. Its randomness
// comes from a private generator, never from the game's, so sprays do not change the game's
// sequence of random draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/value.h"
#include "engine/render/render_device.h"
#include "engine/scene/node.h"

namespace eng {

class Texture2D;

class ParticleSystem : public Node {
public:
    static ParticleSystem* create(const std::string& plistFile);
    // `logProblems` false: the definition was checked (and logged) before; stay quiet.
    static ParticleSystem* createWithDefinition(const ValueMap& definition,
                                                const std::string& source = "",
                                                bool logProblems = true);
    // False (logged) for an empty definition: the system then stays empty but usable.
    bool initWithDefinition(const ValueMap& definition, const std::string& source);

    // Seconds each particle lives (the definition's particleLife).
    float getLife() const { return m_life; }
    float getLifeVariance() const { return m_lifeVariance; }
    float getDuration() const { return m_duration; }
    int getTotalParticles() const { return m_maxParticles; }
    int getParticleCount() const { return static_cast<int>(m_count); }
    // Emitting (until the duration runs out or stopSystem()).
    bool isActive() const { return m_active; }
    // Stops emitting; particles alive finish their lives.
    void stopSystem();
    // Removes every particle and starts emitting again from the beginning of the duration.
    void resetSystem();
    // When set, the system removes itself (with clean-up) once it has stopped and its last
    // particle has died.
    void setAutoRemoveOnFinish(bool remove) { m_autoRemoveOnFinish = remove; }
    bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }
    BlendMode getBlendMode() const { return m_blend; }

    // Called every frame while the system is in the running scene.
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;
    const char* getDescription() const override { return "ParticleSystem"; }

private:
    // The particles, one array per field, each m_capacity long and the first m_count in use: the
    // frame's update runs down each array on its own, in blocks the compiler turns into vector
    // instructions. Every array comes from one allocation.
    enum Field : size_t {
        kX,
        kY,  // position, node space
        kVelocityX,
        kVelocityY,  // points per second
        kRed,
        kGreen,
        kBlue,
        kAlpha,
        kDeltaRed,
        kDeltaGreen,
        kDeltaBlue,
        kDeltaAlpha,  // per second
        kSize,
        kDeltaSize,  // points, points per second
        kRotation,
        kDeltaRotation,  // degrees clockwise, degrees per second
        kTimeToLive,     // seconds
        kFieldCount
    };
    float* field(Field f) { return m_fields.data() + size_t(f) * m_capacity; }
    const float* field(Field f) const { return m_fields.data() + size_t(f) * m_capacity; }
    bool configure(const ValueMap& definition, const std::string& source, bool log);
    void emit();
    float random11();  // uniform in [-1, 1]

    // Definition (see the header comment).
    int m_maxParticles = 0;
    float m_duration = -1.f;
    float m_emissionRate = 0.f;
    float m_life = 0.f;
    float m_lifeVariance = 0.f;
    float m_speed = 0.f, m_speedVariance = 0.f;
    float m_angle = 0.f, m_angleVariance = 0.f;
    Vec2 m_gravity;
    Vec2 m_positionVariance;
    Color4F m_startColor, m_startColorVariance, m_endColor;
    float m_startSize = 0.f, m_startSizeVariance = 0.f, m_endSize = -1.f;
    float m_spin = 0.f, m_spinVariance = 0.f;
    BlendMode m_blend = BlendMode::Alpha;
    RefPtr<Texture2D> m_texture;
    bool m_textureMissing = false;  // named in the definition but not loadable: draw nothing

    // State.
    std::vector<float> m_fields;  // kFieldCount arrays of m_capacity
    size_t m_capacity = 0;        // maxParticles rounded up to whole update blocks
    size_t m_count = 0;           // particles alive
    bool m_active = false;
    bool m_autoRemoveOnFinish = false;
    float m_elapsed = 0.f;      // seconds since the emitter started
    float m_emitCounter = 0.f;  // seconds gathered towards the next particle
    uint32_t m_random = 1;      // private xorshift state
};

}  // namespace eng
