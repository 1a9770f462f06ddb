// Tiny sound files for the audio tests, written to a temporary folder: WAV of any rate, channel
// count and sample format, Ogg Vorbis and MP3 (with its gapless tag) of an exact sample count,
// the last two through the asset generator's own encoders.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_engine.h"
#include "engine/audio/virtual_mixer_backend.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_file.h"
#include "tools/assetgen/encode.h"

namespace audio_test {

using test_support::framesFor;
using test_support::TempDir;
using test_support::toneSample;
using test_support::wavBytes;
using test_support::WavFormat;
using test_support::writeBytes;
using test_support::writeWav;

// `seconds` of the test tone on every channel.
inline assetgen::Sound toneSound(double seconds, int rate, int channels) {
    assetgen::Sound sound;
    sound.channels = channels;
    sound.rate = rate;
    const int64_t frames = framesFor(seconds, rate);
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) sound.samples.push_back(toneSample(i, rate));
    return sound;
}

// Encodes with `encode` whatever the file's name says: the tests also hide one format under
// another's extension.
using Encoder = bool (*)(const assetgen::Sound&, std::vector<unsigned char>&, std::string&);
inline void writeEncoded(const std::string& path, Encoder encode, const assetgen::Sound& sound) {
    std::vector<unsigned char> bytes;
    std::string error;
    if (!encode(sound, bytes, error)) ADD_FAILURE() << path << ": " << error;
    writeBytes(path, std::string(bytes.begin(), bytes.end()));
}

inline void writeOgg(const std::string& path, double seconds, int rate = 44100, int channels = 1) {
    writeEncoded(path, assetgen::encodeOgg, toneSound(seconds, rate, channels));
}

// Mono; the first frame is the info tag with the encoder's delay and padding.
inline void writeMp3(const std::string& path, double seconds, int rate = 44100) {
    writeEncoded(path, assetgen::encodeMp3, toneSound(seconds, rate, 1));
}

// A fresh virtual mixer for each test, with sound names resolved inside a temporary folder
// (refused when there is no such file, like the game's resolver).
class VirtualMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto mixer = std::make_unique<eng::VirtualMixerBackend>();
        m_mixer = mixer.get();
        eng::AudioEngine::setBackend(std::move(mixer));
        eng::AudioEngine::setPathResolver([this](const std::string& file) {
            const std::string path = m_dir.file(file);
            return std::filesystem::exists(path) ? path : std::string();
        });
    }
    void TearDown() override { eng::AudioEngine::end(); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) eng::AudioEngine::update(1.f / 60.f);
    }

    TempDir m_dir{"pelmora-audio"};
    eng::VirtualMixerBackend* m_mixer = nullptr;
};

}  // namespace audio_test
