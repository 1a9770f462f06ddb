// The generated sounds as the game plays them: decoded by the mixer the game uses, at the
// volume the sound manager gives each one, measured with the loudness meter. The slice of a
// fruit must stand out: louder than the combo call-outs, which are louder than the bomb's blast,
// the throw and the fuse in that order, with the music well under the slice. The blast must
// carry body where small speakers still play, and the fuse must not be a bright hiss.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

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
    static double fileLoudness(const std::string& file) {
        const Decoded& d = decode(file);
        const auto lufs = assetgen::integratedLoudness(d.samples.data(), d.frames(), 2, kRate);
        EXPECT_TRUE(lufs) << file << " is silent";
        return lufs.value_or(-200.0);
    }
    // The figure the player hears: the file's loudness plus the volume it is played at.
    static double playedLoudness(const std::string& file, float volume) {
        return fileLoudness(file) + 20.0 * std::log10(volume);
    }
    static double effect(int id) {
        return playedLoudness(CGameMusic::getEffFile(id), CGameMusic::getEffVolume(id));
    }
    static double music(int id) {
        return playedLoudness(CGameMusic::getMusicFile(id), CGameMusic::kMusicVolume);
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

// Prints the table of figures too, for whoever tunes the mix.
TEST_F(SoundMixTest, TheSliceLeadsTheMixAndEveryEffectKeepsItsPlace) {
    std::printf("%-32s %10s %7s %12s\n", "file", "file LUFS", "volume", "played LUFS");
    auto row = [](const char* file, float volume) {
        std::printf("%-32s %10.1f %7.2f %12.1f\n", file, fileLoudness(file), double(volume),
                    playedLoudness(file, volume));
    };
    for (int id = 2; id <= 10; ++id) row(CGameMusic::getEffFile(id), CGameMusic::getEffVolume(id));
    for (int id = 0; id <= 1; ++id) row(CGameMusic::getMusicFile(id), CGameMusic::kMusicVolume);

    const double cut = effect(kSoundFruitBurst);
    const double great = effect(kSoundComboGreat), perfect = effect(kSoundComboPerfect),
                 unbelievable = effect(kSoundComboUnbelievable);
    const double blast = effect(kSoundBombBlast), toss = effect(kSoundThrowFruit),
                 fuse = effect(kSoundBombFuse), sparkle = effect(kSoundComboBanner);

    for (double callOut : {great, perfect, unbelievable}) {
        EXPECT_GT(cut, callOut + 0.5) << "the slice over every call-out";
        EXPECT_GT(callOut, blast + 0.5) << "every call-out over the blast";
        EXPECT_LT(sparkle, callOut - 0.5) << "the banner's sparkle under every call-out";
    }
    EXPECT_GT(blast, toss + 0.5);
    EXPECT_GT(toss, fuse + 0.5);
    // The play music sits about 6 LU under the slice; the menu tune is under it too.
    EXPECT_NEAR(cut - music(1), 6.0, 1.5);
    EXPECT_GT(cut - music(0), 4.5);
}

TEST_F(SoundMixTest, TheBlastHasBodyWhereSmallSpeakersPlayAndTheFuseIsNotBright) {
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
}

}  // namespace
