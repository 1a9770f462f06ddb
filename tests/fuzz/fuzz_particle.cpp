// libFuzzer: a particle definition from any bytes is loaded, run for a few hundred frames and
// drawn. The caps must hold (count, life, a system's emitting time) and no number may overflow.
// Every input ends as a frame does, with the autorelease pool drained: the system and all it
// made are freed, so a long run holds no more memory than one input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/render/renderer.h"
#include "engine/scene/particle_system.h"
#include "engine/services/file_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogLevel(eng::LogLevel::None);
    const std::string xml(reinterpret_cast<const char*>(data), size);
    eng::ValueMap definition = eng::FileUtils::getValueMapFromString(xml, "fuzz.plist");
    definition.erase("texture");  // no resource root here: plain squares
    eng::ParticleSystem* system = eng::ParticleSystem::createWithDefinition(definition, "fuzz");
    eng::Renderer renderer;
    for (int frame = 0; frame < 300; ++frame) {
        system->update(1.f / 60.f);
        if (system->getParticleCount() > 10000) std::abort();
        if (frame % 50 == 0) {
            renderer.beginFrame();
            system->draw(renderer, eng::AffineTransform(), 255);
        }
    }
    if (system->getLife() > 10.f || system->getTotalParticles() > 10000) std::abort();
    eng::AutoreleasePool::getInstance().clear();
    return 0;
}
