// Tiny sound files for the audio tests, written to a temporary folder: WAV of any rate, channel
// count and sample format, Ogg Vorbis and MP3 (with its gapless tag) of an exact sample count.
#pragma once

#include <lame/lame.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_engine.h"
#include "engine/audio/virtual_mixer_backend.h"

namespace audio_test {

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pelmora-audio-XXXXXX").string();
        m_path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

inline int64_t framesFor(double seconds, int rate) {
    return std::llround(seconds * rate);
}

// A soft 440 Hz tone, so encoders get something real to work on.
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

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline void writeWav(const std::string& path, double seconds, const WavFormat& f = {}) {
    writeBytes(path, wavBytes(framesFor(seconds, f.rate), f));
}

inline void writeOgg(const std::string& path, double seconds, int rate = 44100, int channels = 1) {
    const int64_t frames = framesFor(seconds, rate);
    std::ofstream out(path, std::ios::binary);
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.3f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_page page;
    ogg_packet packet;
    auto writePage = [&] {
        out.write(reinterpret_cast<const char*>(page.header), page.header_len);
        out.write(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    ogg_packet headers[3];
    vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
    for (ogg_packet& header : headers) ogg_stream_packetin(&stream, &header);
    while (ogg_stream_flush(&stream, &page)) writePage();
    float** buffer = vorbis_analysis_buffer(&dsp, int(frames));
    for (int64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) buffer[c][i] = toneSample(i, rate);
    }
    vorbis_analysis_wrote(&dsp, int(frames));
    vorbis_analysis_wrote(&dsp, 0);
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page)) writePage();
        }
    }
    while (ogg_stream_flush(&stream, &page)) writePage();
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
}

inline void writeMp3(const std::string& path, double seconds, int rate = 44100) {
    const int64_t frames = framesFor(seconds, rate);
    std::vector<short> pcm(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i) pcm[size_t(i)] = short(toneSample(i, rate) * 32767);
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_bWriteVbrTag(lame, 1);
    // Frames must be large enough to hold that tag: at low rates the default bit rate is too
    // small and LAME silently leaves the tag out.
    lame_set_brate(lame, rate >= 32000 ? 128 : 64);
    lame_init_params(lame);
    std::vector<unsigned char> mp3(size_t(frames) * 5 / 4 + 16384);
    int bytes =
        lame_encode_buffer(lame, pcm.data(), pcm.data(), int(frames), mp3.data(), int(mp3.size()));
    bytes += lame_encode_flush(lame, mp3.data() + bytes, int(mp3.size()) - bytes);
    // The first frame written was a placeholder for the tag that tells decoders the encoder's
    // delay and padding; it is known only now.
    unsigned char tag[4096];
    const size_t tagBytes = lame_get_lametag_frame(lame, tag, sizeof tag);
    std::copy(tag, tag + tagBytes, mp3.begin());
    lame_close(lame);
    writeBytes(path, std::string(mp3.begin(), mp3.begin() + bytes));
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

    TempDir m_dir;
    eng::VirtualMixerBackend* m_mixer = nullptr;
};

}  // namespace audio_test
