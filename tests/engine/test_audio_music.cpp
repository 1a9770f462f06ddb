// BackgroundMusic on the virtual mixer: one track at a time, replace, stop, volume.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio_engine.h"
#include "engine/audio/background_music.h"
#include "engine/audio/virtual_mixer_backend.h"
#include "test_audio_files.h"

namespace {

using eng::AudioEngine;
using eng::BackgroundMusic;

// Plays short generated tracks through the static BackgroundMusic calls and checks both what that
// class reports and what reached the virtual mixer, m_mixer. Tracks are written into m_dir and
// then named without a folder. Time moves on only through frames(), so a track's end falls on an
// exact frame. Volume and current track are static state that carries over from one call to the
// next within a test, which makes the order of steps matter.
class BackgroundMusicTest : public audio_test::VirtualMixerTest {
protected:
    void SetUp() override {
        VirtualMixerTest::SetUp();
        audio_test::writeWav(m_dir.file("menu.wav"), 2.0);
        // The one-second length is what the frame counts in the looping test are worked out from.
        audio_test::writeOgg(m_dir.file("main.ogg"), 1.0);
    }
};

TEST_F(BackgroundMusicTest, PlayReplacesTheTrackAndStopSilencesIt) {
    BackgroundMusic::playBackgroundMusic("menu.wav", true);
    EXPECT_TRUE(BackgroundMusic::isBackgroundMusicPlaying());
    EXPECT_EQ(BackgroundMusic::currentFile(), "menu.wav");
    // currentFile() keeps the name as given, while the mixer receives the full path.
    EXPECT_EQ(m_mixer->getMusicPath(), m_dir.file("menu.wav"));

    BackgroundMusic::playBackgroundMusic("main.ogg", true);
    EXPECT_EQ(BackgroundMusic::currentFile(), "main.ogg");
    EXPECT_EQ(m_mixer->getMusicPath(), m_dir.file("main.ogg"));

    BackgroundMusic::stopBackgroundMusic();
    EXPECT_FALSE(BackgroundMusic::isBackgroundMusicPlaying());
    EXPECT_EQ(BackgroundMusic::currentFile(), "");
    BackgroundMusic::stopBackgroundMusic();  // twice is harmless

    // Stopping keeps the data: playing both again reads nothing new.
    const int reads = m_mixer->getFileReads();
    BackgroundMusic::playBackgroundMusic("menu.wav", true);
    BackgroundMusic::playBackgroundMusic("main.ogg", true);
    EXPECT_EQ(m_mixer->getFileReads(), reads);
}

TEST_F(BackgroundMusicTest, PreloadReadsTheTrackOnceAndSaysWhenItCannot) {
    EXPECT_TRUE(BackgroundMusic::preloadBackgroundMusic("main.ogg"));
    EXPECT_TRUE(BackgroundMusic::preloadBackgroundMusic("main.ogg"));
    // One read for two preloads: the second is answered from data already held.
    EXPECT_EQ(m_mixer->getFileReads(), 1);
    EXPECT_FALSE(BackgroundMusic::isBackgroundMusicPlaying());
    // Two different failures, a file that does not exist and one whose content is no music, must
    // both come back as false.
    EXPECT_FALSE(BackgroundMusic::preloadBackgroundMusic("missing.mp3"));
    audio_test::writeBytes(m_dir.file("broken.mp3"), "not music");
    EXPECT_FALSE(BackgroundMusic::preloadBackgroundMusic("broken.mp3"));
}

TEST_F(BackgroundMusicTest, LoopingMusicPlaysOnAndATrackPlayedOnceEnds) {
    BackgroundMusic::playBackgroundMusic("main.ogg", true);
    frames(600);  // ten times its length
    EXPECT_TRUE(BackgroundMusic::isBackgroundMusicPlaying());

    // Starting the same file again replaces the looping run with one that ends.
    BackgroundMusic::playBackgroundMusic("main.ogg", false);
    // The track lasts 60 frames of 1/60 s, so it still sounds after 59 and is over on the next
    // one.
    frames(59);
    EXPECT_TRUE(BackgroundMusic::isBackgroundMusicPlaying());
    frames(1);
    EXPECT_FALSE(BackgroundMusic::isBackgroundMusicPlaying());
    // A track that runs out clears the name just as stopBackgroundMusic() does.
    EXPECT_EQ(BackgroundMusic::currentFile(), "");
}

TEST_F(BackgroundMusicTest, ATrackThatCannotPlayLeavesSilence) {
    audio_test::writeBytes(m_dir.file("broken.mp3"), "not music");
    for (const char* bad : {"broken.mp3", "missing.mp3"}) {
        SCOPED_TRACE(bad);
        // A good track is started first, so the silence checked below shows that the failed play
        // stopped it.
        BackgroundMusic::playBackgroundMusic("menu.wav", true);
        testing::internal::CaptureStderr();
        BackgroundMusic::playBackgroundMusic(bad, true);
        // Capture ends before the checks, so that their own failure messages are not swallowed.
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(bad), std::string::npos) << log;
        EXPECT_FALSE(BackgroundMusic::isBackgroundMusicPlaying());
        EXPECT_EQ(BackgroundMusic::currentFile(), "");
    }
}

TEST_F(BackgroundMusicTest, VolumeIsClampedAndKeptAcrossTracks) {
    EXPECT_FLOAT_EQ(BackgroundMusic::getBackgroundMusicVolume(), 1.f);
    struct Case {
        float given;
        float kept;
    };
    // Keep 0.25 last: the rest of the test expects that volume to be still in force.
    for (const Case c : {Case{0.5f, 0.5f}, Case{0.f, 0.f}, Case{1.7f, 1.f}, Case{-0.2f, 0.f},
                         Case{0.25f, 0.25f}}) {
        SCOPED_TRACE(c.given);
        BackgroundMusic::setBackgroundMusicVolume(c.given);
        EXPECT_FLOAT_EQ(BackgroundMusic::getBackgroundMusicVolume(), c.kept);
        // No track has been played yet, so the mixer must be told of the volume at once and not
        // just when music starts.
        EXPECT_FLOAT_EQ(m_mixer->getMusicVolume(), c.kept);
    }
    BackgroundMusic::playBackgroundMusic("menu.wav", true);
    BackgroundMusic::playBackgroundMusic("main.ogg", true);
    EXPECT_FLOAT_EQ(m_mixer->getMusicVolume(), 0.25f);
    // A new backend hears the volume with the next track.
    auto mixer = std::make_unique<eng::VirtualMixerBackend>();
    // Taken before the move, because the engine owns the mixer afterwards and the unique_ptr is
    // empty.
    eng::VirtualMixerBackend* fresh = mixer.get();
    AudioEngine::setBackend(std::move(mixer));
    // The track that played on the old mixer is not restarted on the new one.
    EXPECT_FALSE(BackgroundMusic::isBackgroundMusicPlaying());
    BackgroundMusic::playBackgroundMusic("menu.wav", true);
    EXPECT_FLOAT_EQ(fresh->getMusicVolume(), 0.25f);
    // Shutdown forgets it.
    AudioEngine::end();
    EXPECT_FLOAT_EQ(BackgroundMusic::getBackgroundMusicVolume(), 1.f);
}

TEST_F(BackgroundMusicTest, MusicAndEffectsDoNotTouchEachOther) {
    audio_test::writeWav(m_dir.file("click.wav"), 0.05);
    BackgroundMusic::playBackgroundMusic("menu.wav", true);
    // The click is short, but no frames pass in this test, so it can only go silent by being
    // stopped.
    const int id = AudioEngine::play2d("click.wav");
    AudioEngine::stopAll();
    AudioEngine::uncacheAll();
    EXPECT_TRUE(BackgroundMusic::isBackgroundMusicPlaying());
    BackgroundMusic::playBackgroundMusic("main.ogg", true);
    BackgroundMusic::stopBackgroundMusic();
    // Starting and stopping music must not bring back the effect that stopAll() ended.
    EXPECT_FALSE(AudioEngine::isPlaying(id));
    const int again = AudioEngine::play2d("click.wav");
    BackgroundMusic::stopBackgroundMusic();
    // The other direction: stopping music, here with none playing, leaves a sounding effect alone.
    EXPECT_TRUE(AudioEngine::isPlaying(again));
}

}  // namespace
