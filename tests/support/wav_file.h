// WAV files of an exact length for the sound tests: any rate, channel count and sample format,
// with the odd layouts real files have (a chunk before "fmt ", a data size that lies). The
// samples are a soft 440 Hz tone.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace test_support {

inline int64_t framesFor(double seconds, int rate) {
    return std::llround(seconds * rate);
}

// A soft 440 Hz tone, so encoders and mixers get something real to work on.
inline float toneSample(int64_t frame, int rate) {
    return 0.3f * std::sin(float(2.0 * M_PI * 440.0 * double(frame) / rate));
}

inline void putLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

struct WavFormat {
    int rate = 44100;
    int channels = 1;
    int bitsPerSample = 16;          // 8 and 16 are integer PCM, 32 is float
    uint16_t encoding = 0;           // 0: PCM or float as the bit depth says; else written as given
    bool listChunkFirst = false;     // an odd-sized LIST chunk before "fmt ", as some editors write
    int64_t declaredDataBytes = -1;  // -1: the true size
};

inline std::string wavBytes(int64_t frames, const WavFormat& f = {}) {
    const int bytesPerSample = f.bitsPerSample / 8;
    const uint16_t blockAlign = uint16_t(f.channels * bytesPerSample);
    std::string data;
    for (int64_t i = 0; i < frames; ++i) {
        const float s = toneSample(i, f.rate);
        for (int c = 0; c < f.channels; ++c) {
            if (f.bitsPerSample == 8) {
                putLe(data, uint32_t(128 + int(s * 127)), 1);
            } else if (f.bitsPerSample == 16) {
                putLe(data, uint32_t(uint16_t(int16_t(s * 32767))), 2);
            } else {
                uint32_t bits;
                std::memcpy(&bits, &s, 4);
                putLe(data, bits, 4);
            }
        }
    }
    std::string chunks;
    if (f.listChunkFirst) {
        chunks += "LIST";
        putLe(chunks, 5, 4);
        chunks += "INFOx";
        chunks.push_back('\0');  // pad byte
    }
    chunks += "fmt ";
    putLe(chunks, 16, 4);
    putLe(chunks, f.encoding ? f.encoding : (f.bitsPerSample == 32 ? 3 : 1), 2);
    putLe(chunks, uint32_t(f.channels), 2);
    putLe(chunks, uint32_t(f.rate), 4);
    putLe(chunks, uint32_t(f.rate) * blockAlign, 4);
    putLe(chunks, blockAlign, 2);
    putLe(chunks, uint32_t(f.bitsPerSample), 2);
    chunks += "data";
    putLe(chunks, uint32_t(f.declaredDataBytes < 0 ? int64_t(data.size()) : f.declaredDataBytes),
          4);
    chunks += data;
    std::string out = "RIFF";
    putLe(out, uint32_t(4 + chunks.size()), 4);
    out += "WAVE";
    return out + chunks;
}

// Writes `bytes` to `path`, making the folders on the way.
inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline void writeWav(const std::string& path, double seconds, const WavFormat& f = {}) {
    writeBytes(path, wavBytes(framesFor(seconds, f.rate), f));
}

}  // namespace test_support
