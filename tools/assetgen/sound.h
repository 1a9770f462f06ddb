// A finished sound as the generator hands it to the encoders and the loudness meter: interleaved
// float samples, full scale +-1, one or two channels.
#pragma once

#include <cstddef>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 44100;  // every generated sound; encoders take any rate

// `loop` marks music that repeats seamlessly (the encoder then keeps the exact length).
struct Sound {
    int channels = 1;
    std::vector<float> samples;
    bool loop = false;
    int rate = kSampleRate;  // frames per second
    size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

}  // namespace assetgen
