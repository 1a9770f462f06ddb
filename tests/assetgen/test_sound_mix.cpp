// The generated sounds as the game plays them: decoded by the mixer the game uses, at the
// volume the sound manager gives each one, measured with the loudness and peak meters. A mono
// file reaches both speakers, as the mixer hands it on. The slice of a fruit must stand out:
// louder and with higher peaks than every other sound, the combo call-outs louder than the
// bomb's blast, the throw and the fuse in that order, the music at least 6 LU under the slice,
// yet the fuse not lost under the play music. No file may peak over -1 dBTP once decoded, where
// a phone's converter would clip it. The blast and the play music must carry body where small
// speakers still play, and the fuse must not be a bright hiss.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "audio/CGameMusic.h"
#include "tools/assetgen/loudness.h"

namespace {

constexpr int kRate = 44100;

// Decoded stereo frames at 44.1 kHz, as the mixer hands them to the sound card.
struct Decoded {
    std::vector<float> samples;  // interleaved left, right
    size_t frames() const { return samples.size() / 2; }
};

class SoundMixTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_ready = SDL_Init(SDL_INIT_AUDIO) == 0 &&
                  Mix_OpenAudioDevice(kRate, AUDIO_F32SYS, 2, 1024, nullptr, 0) == 0;
        if (!s_ready) s_error = SDL_GetError();
    }
    static void TearDownTestSuite() {
        if (s_ready) Mix_CloseAudio();
        SDL_Quit();
    }
    void SetUp() override { ASSERT_TRUE(s_ready) << "no mixer: " << s_error; }

    // Every file decoded once for the whole suite.
    static const Decoded& decode(const std::string& file) {
        auto found = s_decoded.find(file);
        if (found != s_decoded.end()) return found->second;
        Decoded& d = s_decoded[file];
        const std::string path = std::string(PELMORA_TEST_RESOURCES) + "/" + file;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            ADD_FAILURE() << path << ": " << Mix_GetError();
            return d;
        }
        const auto* f = reinterpret_cast<const float*>(chunk->abuf);
        d.samples.assign(f, f + chunk->alen / sizeof(float));
        Mix_FreeChunk(chunk);
        return d;
    }
    // A file's figures as decoded, before the volume it plays at.
    struct Figures {
        double lufs;          // integrated
        double momentary;     // the loudest 400 ms, LUFS
        double samplePeakDb;  // dBFS
        double truePeakDb;    // dBTP
    };
    static Figures measure(const std::string& file, bool loop) {
        static std::map<std::string, Figures> measured;
        if (auto found = measured.find(file); found != measured.end()) return found->second;
        const Decoded& d = decode(file);
        const auto lufs = assetgen::integratedLoudness(d.samples.data(), d.frames(), 2, kRate);
        const auto momentary =
            assetgen::maxMomentaryLoudness(d.samples.data(), d.frames(), 2, kRate);
        EXPECT_TRUE(lufs && momentary) << file << " is silent";
        return measured[file] = {
                   lufs.value_or(-200.0), momentary.value_or(-200.0),
                   assetgen::toDb(assetgen::samplePeak(d.samples.data(), d.frames(), 2)),
                   assetgen::toDb(assetgen::truePeak(d.samples.data(), d.frames(), 2, loop))};
    }
    // The figures the player hears: the file's plus the volume it is played at.
    static Figures played(const std::string& file, float volume, bool loop) {
        Figures f = measure(file, loop);
        const double gain = 20.0 * std::log10(volume);
        f.lufs += gain, f.momentary += gain, f.samplePeakDb += gain, f.truePeakDb += gain;
        return f;
    }
    static Figures effect(int id) {
        return played(CGameMusic::getEffFile(id), CGameMusic::getEffVolume(id), false);
    }
    static Figures music(int id) {
        return played(CGameMusic::getMusicFile(id), CGameMusic::kMusicVolume, true);
    }

    static bool s_ready;
    static std::string s_error;
    static std::map<std::string, Decoded> s_decoded;
};

bool SoundMixTest::s_ready = false;
std::string SoundMixTest::s_error;
std::map<std::string, Decoded> SoundMixTest::s_decoded;

// Share of a sound's energy in each band, from the power spectrum of Hann-windowed blocks of the
// two channels summed.
std::vector<double> bandShares(const Decoded& d,
                               const std::vector<std::pair<double, double>>& bands) {
    constexpr size_t kSize = 4096;
    std::vector<double> power(kSize / 2, 0.0);
    std::vector<std::complex<double>> x(kSize);
    for (size_t start = 0; start + kSize <= d.frames(); start += kSize / 2) {
        for (size_t i = 0; i < kSize; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / (kSize - 1));
            x[i] = hann * (d.samples[2 * (start + i)] + d.samples[2 * (start + i) + 1]);
        }
        // In-place radix-2 transform.
        for (size_t i = 1, j = 0; i < kSize; ++i) {
            size_t bit = kSize >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) std::swap(x[i], x[j]);
        }
        for (size_t len = 2; len <= kSize; len <<= 1) {
            const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
            for (size_t i = 0; i < kSize; i += len) {
                std::complex<double> wk = 1;
                for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                    const std::complex<double> a = x[i + k], b = x[i + k + len / 2] * wk;
                    x[i + k] = a + b;
                    x[i + k + len / 2] = a - b;
                }
            }
        }
        for (size_t k = 1; k < kSize / 2; ++k) power[k] += std::norm(x[k]);
    }
    double total = 0;
    for (double p : power) total += p;
    std::vector<double> shares;
    for (const auto& [lo, hi] : bands) {
        double in = 0;
        for (size_t k = 1; k < kSize / 2; ++k) {
            const double hz = double(k) * kRate / kSize;
            if (hz >= lo && hz < hi) in += power[k];
        }
        shares.push_back(total > 0 ? in / total : 0.0);
    }
    return shares;
}

const std::vector<std::pair<double, double>> kUnder150 = {{0, 150}};

// Prints the table of figures too, for whoever tunes the mix.
TEST_F(SoundMixTest, TheSliceLeadsTheMixAndEveryEffectKeepsItsPlace) {
    std::printf("%-31s %6s %5s | as played: %6s %9s %7s %7s | %8s\n", "file", "LUFS", "vol", "LUFS",
                "momentary", "peak", "tpeak", "<150 Hz");
    auto row = [](const char* file, float volume, bool loop) {
        const Figures f = measure(file, loop), p = played(file, volume, loop);
        const double low = bandShares(decode(file), kUnder150)[0];
        std::printf("%-31s %6.1f %5.2f | %17.1f %9.1f %7.1f %7.1f | %7.0f%%\n", file, f.lufs,
                    double(volume), p.lufs, p.momentary, p.samplePeakDb, p.truePeakDb, 100 * low);
    };
    for (int id = 2; id <= 10; ++id)
        row(CGameMusic::getEffFile(id), CGameMusic::getEffVolume(id), false);
    for (int id = 0; id <= 1; ++id)
        row(CGameMusic::getMusicFile(id), CGameMusic::kMusicVolume, true);
    std::printf("(peak: sample peak dBFS, tpeak: true peak dBTP, both at the playback volume)\n");

    const Figures cut = effect(kSoundFruitBurst);
    const double great = effect(kSoundComboGreat).lufs, perfect = effect(kSoundComboPerfect).lufs,
                 unbelievable = effect(kSoundComboUnbelievable).lufs;
    const double blast = effect(kSoundBombBlast).lufs, toss = effect(kSoundThrowFruit).lufs,
                 fuse = effect(kSoundBombFuse).lufs, sparkle = effect(kSoundComboBanner).lufs;

    // The slice over everything else the game plays, in loudness and in its peaks.
    for (int id = 2; id <= 10; ++id) {
        if (id == kSoundFruitBurst) continue;
        const Figures other = effect(id);
        EXPECT_GT(cut.lufs, other.lufs + 0.5) << CGameMusic::getEffFile(id);
        EXPECT_GT(cut.momentary, other.momentary + 0.3) << CGameMusic::getEffFile(id);
        EXPECT_GT(cut.truePeakDb, other.truePeakDb + 0.3) << CGameMusic::getEffFile(id);
        EXPECT_GT(cut.samplePeakDb, other.samplePeakDb + 0.3) << CGameMusic::getEffFile(id);
    }
    for (int id = 0; id <= 1; ++id) {
        const Figures tune = music(id);
        EXPECT_GE(cut.lufs - tune.lufs, 6.0) << "the music 6 LU under the slice: " << id;
        EXPECT_GT(cut.momentary, tune.momentary + 0.3) << "the music's loudest moment: " << id;
        EXPECT_GT(cut.truePeakDb, tune.truePeakDb + 0.3) << "the music's peaks under the slice's";
    }
    for (double callOut : {great, perfect, unbelievable}) {
        EXPECT_GT(callOut, blast + 0.5) << "every call-out over the blast";
        EXPECT_LT(sparkle, callOut - 0.5) << "the banner's sparkle under every call-out";
    }
    EXPECT_GT(blast, toss + 0.5);
    EXPECT_GT(toss, fuse + 0.5);
    // The fuse warns of a bomb in the air: it must carry over the play music.
    EXPECT_LE(std::fabs(fuse - music(1).lufs), 12.0);
}

TEST_F(SoundMixTest, NoFilePeaksOverOneDecibelUnderFullScaleOnceDecoded) {
    for (int id = 2; id <= 10; ++id)
        EXPECT_LE(measure(CGameMusic::getEffFile(id), false).truePeakDb, -1.0)
            << CGameMusic::getEffFile(id);
    for (int id = 0; id <= 1; ++id)
        EXPECT_LE(measure(CGameMusic::getMusicFile(id), true).truePeakDb, -1.0)
            << CGameMusic::getMusicFile(id);
}

TEST_F(SoundMixTest, TheBlastAndThePlayMusicHaveBodyWhereSmallSpeakersPlayAndTheFuseIsNotBright) {
    const std::vector<double> blast =
        bandShares(decode(CGameMusic::getEffFile(kSoundBombBlast)),
                   {{0, 150}, {150, 200}, {200, 1000}, {1000, 4000}, {4000, 22050}});
    std::printf(
        "blast energy: <150 Hz %.0f %%, 150-200 %.0f %%, 200-1000 %.0f %%, 1-4 kHz %.0f %%, "
        ">4 kHz %.0f %%\n",
        100 * blast[0], 100 * blast[1], 100 * blast[2], 100 * blast[3], 100 * blast[4]);
    EXPECT_LT(blast[0], 0.45) << "energy under 150 Hz, lost on a phone";
    EXPECT_GT(blast[2], 0.35) << "energy between 200 and 1000 Hz";

    const std::vector<double> fuse = bandShares(decode(CGameMusic::getEffFile(kSoundBombFuse)),
                                                {{0, 2000}, {2000, 8000}, {8000, 22050}});
    std::printf("fuse energy: <2 kHz %.0f %%, 2-8 kHz %.0f %%, >8 kHz %.0f %%\n", 100 * fuse[0],
                100 * fuse[1], 100 * fuse[2]);
    EXPECT_LT(fuse[2], 0.15) << "energy over 8 kHz";

    for (int id = 0; id <= 1; ++id) {
        const std::vector<double> tune =
            bandShares(decode(CGameMusic::getMusicFile(id)),
                       {{0, 80}, {80, 150}, {150, 300}, {300, 1000}, {1000, 4000}, {4000, 22050}});
        std::printf(
            "%s energy: <80 Hz %.0f %%, 80-150 %.0f %%, 150-300 %.0f %%, 300-1000 %.0f %%, "
            "1-4 kHz %.0f %%, >4 kHz %.0f %%\n",
            CGameMusic::getMusicFile(id), 100 * tune[0], 100 * tune[1], 100 * tune[2],
            100 * tune[3], 100 * tune[4], 100 * tune[5]);
    }
    const std::vector<double> play =
        bandShares(decode(CGameMusic::getMusicFile(1)), {{0, 150}, {300, 4000}});
    EXPECT_LT(play[0], 0.4) << "the play music's energy under 150 Hz";
    EXPECT_GT(play[1], 0.3) << "the play music's energy between 300 Hz and 4 kHz";
}

}  // namespace
