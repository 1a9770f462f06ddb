// What the sound tests share: silent WAV files of an exact length written under the names the
// game plays (the virtual mixer tells formats by their bytes, not their names), a fresh virtual
// mixer per test and a sound manager put back to "everything on, nothing sounding".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "audio/CGameMusic.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/background_music.h"
#include "engine/audio/virtual_mixer_backend.h"

namespace sound_test {

inline constexpr float kFrame = 1.f / 60.f;

// A silent 8 kHz, 8-bit mono WAV that plays for exactly `seconds` (a multiple of 1/8000).
inline void WriteWav(const std::string& path, double seconds) {
    const uint32_t frames = uint32_t(seconds * 8000.0 + 0.5);
    auto le = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
    };
    std::string bytes = "RIFF";
    le(bytes, 36 + frames, 4);
    bytes += "WAVEfmt ";
    le(bytes, 16, 4);
    le(bytes, 1, 2);     // PCM
    le(bytes, 1, 2);     // mono
    le(bytes, 8000, 4);  // frames per second
    le(bytes, 8000, 4);  // bytes per second
    le(bytes, 1, 2);     // block align
    le(bytes, 8, 2);     // bits per sample
    bytes += "data";
    le(bytes, frames, 4);
    bytes.append(frames, char(128));
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream(path, std::ios::binary) << bytes;
}

// Plays from now on through a fresh virtual mixer, returned for the test to look into.
inline eng::VirtualMixerBackend* FreshMixer() {
    auto backend = std::make_unique<eng::VirtualMixerBackend>();
    eng::VirtualMixerBackend* mixer = backend.get();
    eng::AudioEngine::setBackend(std::move(backend));
    eng::BackgroundMusic::setBackgroundMusicVolume(1.f);
    return mixer;
}

// The manager lives for the whole test process: switches on, every effect free again (a new
// mixer drops the old sounds without their finish callbacks).
inline CGameMusic* ResetSoundManager() {
    CGameMusic* music = CGameMusic::getInstance();
    music->StopEff(false);
    music->StopMusic(false);
    for (int id = 2; id <= 10; ++id) music->FindEffStop(id);
    return music;
}

inline void Advance(int frames) {
    for (int i = 0; i < frames; ++i) eng::AudioEngine::update(kFrame);
}

}  // namespace sound_test
