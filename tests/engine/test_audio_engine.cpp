// AudioEngine on the virtual mixer: effects end in game time to the frame, finish callbacks run
// once and only for sounds that ended by themselves, ids are never reused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/virtual_mixer_backend.h"
#include "engine/services/file_utils.h"
#include "test_audio_files.h"

namespace {

using eng::AudioEngine;
constexpr float kFrame = 1.f / 60.f;

class AudioEngineTest : public audio_test::VirtualMixerTest {
protected:
    std::string wav(const std::string& name, double seconds) {
        audio_test::writeWav(m_dir.file(name), seconds);
        return name;
    }
    // Plays `file` and records every finish callback into m_ended.
    int playRecorded(const std::string& file, bool loop = false) {
        const int id = AudioEngine::play2d(file, loop, 1.f);
        AudioEngine::setFinishCallback(id, [this](int endedId, const std::string& endedFile) {
            m_ended.push_back(endedId);
            m_endedFiles.push_back(endedFile);
        });
        return id;
    }

    std::vector<int> m_ended;
    std::vector<std::string> m_endedFiles;
};

TEST_F(AudioEngineTest, EffectEndsInTheFrameItsLengthIsReached) {
    // Started in frame 0, a sound is first advanced in frame 1; it ends in the first frame
    // whose end brings its played time to its length. 1/50 as a float is a little under 0.02,
    // so fifty of them fall just short of one second and must still end it.
    struct Case {
        double seconds;
        float frame;
        int endFrame;
    };
    const Case cases[] = {{0.5, kFrame, 30},  {0.25, kFrame, 15},    {1.0 / 60, kFrame, 1},
                          {0.49, kFrame, 30}, {0.51, kFrame, 31},    {2.0, kFrame, 120},
                          {0.001, kFrame, 1}, {1.0, 1.f / 50.f, 50}, {0.5, 1.f / 30.f, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s in frames of " << c.frame);
        m_ended.clear();
        const int id = playRecorded(wav("effect.wav", c.seconds));
        ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
        for (int i = 1; i < c.endFrame; ++i) AudioEngine::update(c.frame);
        EXPECT_TRUE(m_ended.empty());
        EXPECT_TRUE(AudioEngine::isPlaying(id));
        AudioEngine::update(c.frame);
        EXPECT_EQ(m_ended, std::vector<int>{id});
        EXPECT_FALSE(AudioEngine::isPlaying(id));
        frames(120);
        EXPECT_EQ(m_ended.size(), 1u) << "a finish callback runs once";
        AudioEngine::uncacheAll();  // the next case rewrites the file
    }
}

TEST_F(AudioEngineTest, CallbackNamesTheIdAndTheFileAsThePlayerGaveThem) {
    const int first = playRecorded(wav("short.wav", 0.1));
    const int second = playRecorded(wav("shorter.wav", 0.05));
    frames(6);
    EXPECT_EQ(m_ended, (std::vector<int>{second, first}));  // in the order they ended
    EXPECT_EQ(m_endedFiles, (std::vector<std::string>{"shorter.wav", "short.wav"}));
}

TEST_F(AudioEngineTest, StoppedSoundsNeverCallBack) {
    const std::string file = wav("bomb.wav", 0.5);
    const int stopped = playRecorded(file);
    const int others[] = {playRecorded(file), playRecorded(file)};
    frames(10);
    AudioEngine::stop(stopped);
    EXPECT_FALSE(AudioEngine::isPlaying(stopped));
    EXPECT_EQ(m_mixer->getSoundingCount(), 2u);
    AudioEngine::stopAll();
    EXPECT_FALSE(AudioEngine::isPlaying(others[0]));
    EXPECT_EQ(m_mixer->getSoundingCount(), 0u);
    frames(120);
    EXPECT_TRUE(m_ended.empty());
    // Stopping again, or an id that never was, is harmless; the same file sounds again at once.
    AudioEngine::stop(stopped);
    AudioEngine::stop(12345);
    AudioEngine::stop(AudioEngine::INVALID_AUDIO_ID);
    const int again = playRecorded(file);
    EXPECT_TRUE(AudioEngine::isPlaying(again));
    frames(30);
    EXPECT_EQ(m_ended, std::vector<int>{again});
}

TEST_F(AudioEngineTest, IdsAreNeverReusedEvenAcrossBackendsAndShutdown) {
    const std::string file = wav("click.wav", 0.05);
    std::set<int> seen;
    int last = -1;
    auto play = [&] {
        const int id = playRecorded(file);
        EXPECT_GT(id, last);
        EXPECT_TRUE(seen.insert(id).second);
        last = id;
        return id;
    };
    const int old = play();
    frames(5);  // ended
    play();
    AudioEngine::stop(play());
    AudioEngine::setBackend(std::make_unique<eng::VirtualMixerBackend>());
    play();
    AudioEngine::end();
    SetUp();
    const int fresh = play();
    // A late stop of an old id never touches the newer sound.
    AudioEngine::stop(old);
    EXPECT_TRUE(AudioEngine::isPlaying(fresh));
}

TEST_F(AudioEngineTest, UnreadableFileEndsAtOnceAndIsLoggedOnce) {
    audio_test::writeBytes(m_dir.file("broken.ogg"), "not a sound");
    testing::internal::CaptureStderr();
    const int first = playRecorded("broken.ogg");
    const int second = playRecorded("broken.ogg");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(first, AudioEngine::INVALID_AUDIO_ID);
    ASSERT_NE(second, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(log.find("broken.ogg"), log.rfind("broken.ogg")) << log;
    EXPECT_NE(log.find("broken.ogg"), std::string::npos) << log;
    EXPECT_TRUE(m_ended.empty()) << "the callback waits for the next update";
    AudioEngine::update(0.f);
    EXPECT_EQ(m_ended, (std::vector<int>{first, second}));
    frames(10);
    EXPECT_EQ(m_ended.size(), 2u);
    // Asked to loop, it still ends: there is nothing to repeat.
    const int looped = playRecorded("broken.ogg", true);
    frames(1);
    EXPECT_EQ(m_ended.back(), looped);
}

TEST_F(AudioEngineTest, FilesTheResolverRefusesDoNotStart) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(AudioEngine::play2d("missing.ogg"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::play2d(""), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_FALSE(AudioEngine::preload("missing.ogg"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("missing.ogg"), std::string::npos) << log;
    // Using the invalid id afterwards, as a caller that does not check would, is harmless.
    AudioEngine::setFinishCallback(AudioEngine::INVALID_AUDIO_ID,
                                   [&](int, const std::string&) { m_ended.push_back(-1); });
    AudioEngine::setVolume(AudioEngine::INVALID_AUDIO_ID, 0.5f);
    EXPECT_FALSE(AudioEngine::isPlaying(AudioEngine::INVALID_AUDIO_ID));
    frames(5);
    EXPECT_TRUE(m_ended.empty());
    EXPECT_EQ(m_mixer->getSoundingCount(), 0u);
}

TEST_F(AudioEngineTest, LoopingSoundNeverEndsByItself) {
    const int id = playRecorded(wav("hiss.wav", 0.1), true);
    frames(600);
    EXPECT_TRUE(AudioEngine::isPlaying(id));
    EXPECT_TRUE(m_ended.empty());
    AudioEngine::stop(id);
    EXPECT_EQ(m_mixer->getSoundingCount(), 0u);
    frames(10);
    EXPECT_TRUE(m_ended.empty());
}

TEST_F(AudioEngineTest, CallbacksMayPlayStopAndSwitchBackends) {
    const std::string file = wav("chime.wav", 0.1);
    // Two sounds end in the same frame; the first one's callback stops the second, which must
    // then not call back, and starts its own sound again, which counts from zero.
    int second = -1;
    int restarted = -1;
    const int first = AudioEngine::play2d(file);
    AudioEngine::setFinishCallback(first, [&](int id, const std::string&) {
        m_ended.push_back(id);
        AudioEngine::stop(second);
        restarted = playRecorded(file);
    });
    second = playRecorded(file);
    frames(6);
    EXPECT_EQ(m_ended, std::vector<int>{first});
    ASSERT_NE(restarted, AudioEngine::INVALID_AUDIO_ID);
    frames(5);
    EXPECT_TRUE(AudioEngine::isPlaying(restarted));
    frames(1);
    EXPECT_EQ(m_ended, (std::vector<int>{first, restarted}));

    // A callback that replaces the backend drops the other endings of that frame with it: the
    // new backend hands out the old one's handles again (0, 1...), and an old ending must not be
    // taken for a new sound.
    m_ended.clear();
    const int a = AudioEngine::play2d(file);
    AudioEngine::setFinishCallback(a, [&](int id, const std::string&) {
        m_ended.push_back(id);
        AudioEngine::setBackend(std::make_unique<eng::VirtualMixerBackend>());
        for (int i = 0; i < 10; ++i) playRecorded(wav("long.wav", 5.0));
    });
    for (int i = 0; i < 3; ++i) playRecorded(file);
    frames(6);
    EXPECT_EQ(m_ended, std::vector<int>{a});
}

TEST_F(AudioEngineTest, EachFileIsReadOnceUntilUncached) {
    const std::string file = wav("throw.wav", 0.2);
    EXPECT_TRUE(AudioEngine::preload(file));
    for (int i = 0; i < 3; ++i) playRecorded(file);
    EXPECT_EQ(m_mixer->getFileReads(), 1);
    // Uncaching stops what plays, without callbacks, and the next play reads the file again.
    AudioEngine::uncacheAll();
    EXPECT_EQ(m_mixer->getSoundingCount(), 0u);
    frames(30);
    EXPECT_TRUE(m_ended.empty());
    playRecorded(file);
    EXPECT_EQ(m_mixer->getFileReads(), 2);
}

TEST_F(AudioEngineTest, VolumeIsPassedThroughWithinZeroToOne) {
    const std::string file = wav("boom.wav", 1.0);
    struct Case {
        float given;
        float heard;
    };
    eng::VoiceHandle voice = 0;  // a fresh mixer hands out 0, 1, 2...
    for (const Case c : {Case{0.5f, 0.5f}, Case{1.f, 1.f}, Case{0.f, 0.f}, Case{1.5f, 1.f},
                         Case{-0.3f, 0.f}, Case{std::nanf(""), 0.f}}) {
        SCOPED_TRACE(c.given);
        const int id = AudioEngine::play2d(file, false, c.given);
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), c.heard);
        EXPECT_FLOAT_EQ(m_mixer->getVoiceVolume(voice++), c.heard);
        AudioEngine::setVolume(id, 0.25f);
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.25f);
        AudioEngine::setVolume(id, c.given);
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), c.heard);
    }
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(999999), -1.f);
}

TEST_F(AudioEngineTest, DefaultsAreTheVirtualMixerAndTheResourceRoot) {
    AudioEngine::end();
    EXPECT_STREQ(AudioEngine::getBackend()->name(), "virtual");
    // Names go through FileUtils: inside the resource root only.
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string oldRoot = files->getResourceRoot();
    files->setResourceRoot(m_dir.path());
    wav("plain.wav", 0.05);
    const int id = playRecorded("plain.wav");
    EXPECT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::play2d(m_dir.file("plain.wav")), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::play2d("../" + std::filesystem::path(m_dir.path()).filename().string() +
                                  "/plain.wav"),
              AudioEngine::INVALID_AUDIO_ID);
    files->setResourceRoot(oldRoot);
    frames(3);
    EXPECT_EQ(m_ended, std::vector<int>{id});
}

}  // namespace
