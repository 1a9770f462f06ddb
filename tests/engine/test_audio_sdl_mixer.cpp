// The SDL_mixer backend on SDL's "dummy" audio driver: a real mixer thread with no sound card.
// Sounds end in real time here, so each test waits (with a generous limit) for what it expects.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "engine/audio/sdl_mixer_backend.h"
#include "engine/base/log.h"
#include "test_audio_files.h"
#include "tests/support/heap_in_use.h"

namespace {

using Clock = std::chrono::steady_clock;

class SdlMixerBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_backend = eng::createSdlMixerBackend();
        if (std::string(m_backend->name()) != "sdl_mixer") {
            GTEST_SKIP() << "SDL's dummy audio driver did not open";
        }
    }

    // Takes reports until `done` holds or `wait` has passed; counts each voice reported.
    template <class Done>
    void collectUntil(Done done, Clock::duration wait = std::chrono::seconds(10)) {
        const auto limit = Clock::now() + wait;
        while (!done() && Clock::now() < limit) {
            std::vector<eng::VoiceHandle> ended;
            m_backend->takeFinished(ended);
            for (eng::VoiceHandle v : ended) ++m_reports[v];
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    audio_test::TempDir m_dir;
    std::unique_ptr<eng::AudioBackend> m_backend;
    std::map<eng::VoiceHandle, int> m_reports;
};

TEST_F(SdlMixerBackendTest, ShortSoundsAreReportedOnceEachAndStoppedOnesNever) {
    const std::string shortSound = m_dir.file("tick.wav");
    const std::string longSound = m_dir.file("drone.ogg");
    audio_test::writeWav(shortSound, 0.03);
    audio_test::writeOgg(longSound, 3.0);
    EXPECT_NEAR(m_backend->getLength(shortSound), 0.03, 0.001);

    // More at once than the first 32 channels, so the channel pool has to grow; the stopped
    // ones share the pool with them.
    std::vector<eng::VoiceHandle> stopped;
    for (int i = 0; i < 4; ++i) stopped.push_back(m_backend->play(longSound, false, 0.2f));
    std::vector<eng::VoiceHandle> voices;
    for (int i = 0; i < 40; ++i) {
        voices.push_back(m_backend->play(shortSound, false, 0.5f));
        ASSERT_NE(voices.back(), eng::kNoVoice);
    }
    for (eng::VoiceHandle v : stopped) {
        EXPECT_TRUE(m_backend->isSounding(v));
        m_backend->stop(v);
        EXPECT_FALSE(m_backend->isSounding(v));
    }
    collectUntil([&] { return m_reports.size() >= voices.size(); });
    for (eng::VoiceHandle v : voices) EXPECT_EQ(m_reports[v], 1) << "voice " << v;
    EXPECT_EQ(m_reports.size(), voices.size()) << "a stopped voice was reported";

    // Channels freed by those endings serve new sounds, and their reports are their own.
    const eng::VoiceHandle next = m_backend->play(shortSound, false, 1.f);
    collectUntil([&] { return m_reports.count(next) > 0; });
    EXPECT_EQ(m_reports[next], 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    collectUntil([] { return true; });
    EXPECT_EQ(m_reports.size(), voices.size() + 1);
}

TEST_F(SdlMixerBackendTest, UnreadableSoundEndsAtOnce) {
    audio_test::writeBytes(m_dir.file("broken.ogg"), "not a sound");
    EXPECT_FALSE(m_backend->preload(m_dir.file("broken.ogg")));
    const eng::VoiceHandle voice = m_backend->play(m_dir.file("broken.ogg"), false, 1.f);
    ASSERT_NE(voice, eng::kNoVoice);
    std::vector<eng::VoiceHandle> ended;
    m_backend->takeFinished(ended);
    EXPECT_EQ(ended, std::vector<eng::VoiceHandle>{voice});
}

// A damaged effect is decoded again after every uncache (each level's start): the mixer must
// give back the in-memory file and all its decoder took, whichever side closes the file.
TEST_F(SdlMixerBackendTest, DamagedEffectsReadAgainAndAgainLeaveTheHeapFlat) {
    audio_test::writeOgg(m_dir.file("whole.ogg"), 0.3);
    std::ifstream in(m_dir.file("whole.ogg"), std::ios::binary);
    const std::string ogg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> paths;
    for (size_t cut : {size_t(60), size_t(200), ogg.size() / 2}) {
        paths.push_back(m_dir.file("cut-" + std::to_string(cut) + ".ogg"));
        audio_test::writeBytes(paths.back(), ogg.substr(0, cut));
    }
    const eng::LogLevel level = eng::getLogLevel();
    eng::setLogLevel(eng::LogLevel::None);  // one refusal line per read
    auto readAll = [&](int reads) {
        for (int i = 0; i < reads; ++i) {
            m_backend->preload(paths[size_t(i) % paths.size()]);
            m_backend->uncacheAll();
        }
    };
    readAll(int(paths.size()));
    const size_t before = test_support::heapInUse();
    readAll(10000);
    const size_t after = test_support::heapInUse();
    eng::setLogLevel(level);
    EXPECT_LT(after, before + 256 * 1024)
        << "heap grew " << (after - before) / 1024 << " KB over 10,000 damaged reads";
}

// Effects asked for in the background (the menu's preload) are whole when first played, however
// early, in each format; one that cannot be read is logged once, by whichever call collects its
// decode, and still plays as a sound that ends at once.
TEST_F(SdlMixerBackendTest, BackgroundPreloadsPlayWholeAndAreLoggedOnceWhenUnreadable) {
    struct Effect {
        std::string file;
        double seconds;
    };
    const Effect effects[] = {{"click.wav", 0.05}, {"swish.ogg", 0.4}, {"thud.mp3", 0.3}};
    audio_test::writeWav(m_dir.file("click.wav"), 0.05);
    audio_test::writeOgg(m_dir.file("swish.ogg"), 0.4);
    audio_test::writeMp3(m_dir.file("thud.mp3"), 0.3);
    audio_test::writeBytes(m_dir.file("broken.mp3"), "not a sound");

    testing::internal::CaptureStderr();
    m_backend->preloadInBackground(m_dir.file("broken.mp3"));
    for (const Effect& e : effects) m_backend->preloadInBackground(m_dir.file(e.file));
    for (const Effect& e : effects) {
        SCOPED_TRACE(e.file);
        const eng::VoiceHandle voice = m_backend->play(m_dir.file(e.file), true, 1.f);
        EXPECT_TRUE(m_backend->isSounding(voice));
        EXPECT_NEAR(m_backend->getLength(m_dir.file(e.file)), e.seconds, 0.002);
    }
    // Some frames go by, as in the menu: the failed decode is collected.
    collectUntil([] { return false; }, std::chrono::milliseconds(100));
    const eng::VoiceHandle broken = m_backend->play(m_dir.file("broken.mp3"), false, 1.f);
    m_reports.clear();
    collectUntil([&] { return m_reports.count(broken) > 0; });
    m_backend->preloadInBackground(m_dir.file("broken.mp3"));  // known: not read again
    collectUntil([] { return false; }, std::chrono::milliseconds(100));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_reports[broken], 1);
    EXPECT_NE(log.find("broken.mp3"), std::string::npos) << log;
    EXPECT_EQ(log.find("broken.mp3"), log.rfind("broken.mp3")) << log;
}

// Dropping the cache (each level's start) while background decodes are queued or under way frees
// what they made, and effects asked for afterwards decode again.
TEST_F(SdlMixerBackendTest, DroppedBackgroundDecodesLeaveTheHeapFlatAndLaterOnesStillDecode) {
    const std::vector<std::string> files = {m_dir.file("a.ogg"), m_dir.file("b.wav"),
                                            m_dir.file("c.mp3")};
    audio_test::writeOgg(files[0], 0.2);
    audio_test::writeWav(files[1], 0.2);
    audio_test::writeMp3(files[2], 0.2);
    auto askAndDrop = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            for (const std::string& file : files) m_backend->preloadInBackground(file);
            // Some rounds let the first decode finish, so finished and skipped ones are dropped.
            if (i % 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_backend->uncacheAll();
        }
    };
    askAndDrop(10);
    const size_t before = test_support::heapInUse();
    askAndDrop(300);
    const size_t after = test_support::heapInUse();
    EXPECT_LT(after, before + 256 * 1024)
        << "heap grew " << (after - before) / 1024 << " KB over 300 dropped rounds";

    for (const std::string& file : files) m_backend->preloadInBackground(file);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_NEAR(m_backend->getLength(file), 0.2, 0.002);
        EXPECT_TRUE(m_backend->isSounding(m_backend->play(file, true, 1.f)));
    }
}

TEST_F(SdlMixerBackendTest, Mp3MusicLoopsAndStops) {
    const std::string track = m_dir.file("tune.mp3");
    audio_test::writeMp3(track, 0.2);
    ASSERT_TRUE(m_backend->preloadMusic(track));
    ASSERT_TRUE(m_backend->playMusic(track, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past its end: it loops
    EXPECT_TRUE(m_backend->isMusicPlaying());
    m_backend->stopMusic();
    EXPECT_FALSE(m_backend->isMusicPlaying());
    audio_test::writeBytes(m_dir.file("broken.mp3"), "not music");
    ASSERT_TRUE(m_backend->playMusic(track, true));
    EXPECT_FALSE(m_backend->playMusic(m_dir.file("broken.mp3"), true));
    EXPECT_FALSE(m_backend->isMusicPlaying()) << "the old track stops all the same";
}

}  // namespace
