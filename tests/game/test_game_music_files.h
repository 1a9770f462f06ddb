// What the sound tests share: WAV files of an exact length written under the names the
// game plays (the virtual mixer tells formats by their bytes, not their names), a fresh virtual
// mixer per test and a sound manager put back to "everything on, nothing sounding".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/CGameMusic.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/background_music.h"
#include "engine/audio/virtual_mixer_backend.h"
#include "tests/support/wav_file.h"

namespace sound_test {

inline constexpr float kFrame = 1.f / 60.f;

// An 8 kHz, 8-bit mono WAV that plays for exactly `seconds` (a multiple of 1/8000): the sound
// manager's tests need lengths, and small files keep them quick.
inline void WriteWav(const std::string& path, double seconds) {
    test_support::writeWav(path, seconds, {.rate = 8000, .bitsPerSample = 8});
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
