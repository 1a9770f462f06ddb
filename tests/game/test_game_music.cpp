// The sound manager: one instance of each effect at a time (ended by the virtual mixer in game
// time), the effect table, stopping the bomb fuse, a refused start, the two switches and music.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "test_game_music_files.h"
#include "tests/support/temp_dir.h"

namespace {

using sound_test::Advance;
using Ids = std::vector<int>;

struct EffectRow {
    int id;
    const char* file;
    float volume;
};
const EffectRow kEffects[] = {
    {2, "GameMusic/ThrowFruit.mp3", 0.5f},  {3, "GameMusic/Bombsound.mp3", 0.5f},
    {4, "GameMusic/FruitBoom.mp3", 0.5f},   {5, "GameMusic/Hit_great.ogg", 1.0f},
    {6, "GameMusic/Hit_perfect.ogg", 1.0f}, {7, "GameMusic/Hit_unbelievable.ogg", 1.0f},
    {8, "GameMusic/BombBoom.ogg", 1.0f},    {9, "GameMusic/Button.ogg", 1.0f},
    {10, "GameMusic/Special.ogg", 1.0f},
};
const char* const kMenuMusic = "GameMusic/MenuSound.mp3";
const char* const kPlayMusic = "GameMusic/MainSound.mp3";

class GameMusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.path().empty());
        // The throw lasts exactly 30 frames; every other effect 15; the tunes 1 s.
        for (const EffectRow& row : kEffects)
            sound_test::WriteWav(m_dir.file(row.file), row.id == 2 ? 0.5 : 0.25);
        sound_test::WriteWav(m_dir.file(kMenuMusic), 1.0);
        sound_test::WriteWav(m_dir.file(kPlayMusic), 1.0);
        eng::AudioEngine::setPathResolver([this](const std::string& file) -> std::string {
            m_asked.push_back(file);
            if (m_refused.count(file)) return {};
            return m_dir.file(file);
        });
        m_mixer = sound_test::FreshMixer();
        m_music = sound_test::ResetSoundManager();
        m_asked.clear();
    }
    void TearDown() override { eng::AudioEngine::end(); }

    // How many times `file` was started (each start resolves its name once).
    int starts(const std::string& file) const {
        return int(std::count(m_asked.begin(), m_asked.end(), file));
    }

    test_support::TempDir m_dir{"pelmora-music"};
    std::vector<std::string> m_asked;  // names the audio engine resolved, in order
    std::set<std::string> m_refused;   // names that do not resolve: the start is refused
    eng::VirtualMixerBackend* m_mixer = nullptr;
    CGameMusic* m_music = nullptr;
};

// --- One at a time ---

TEST_F(GameMusicTest, FiveThrowsWithinTheSoundMakeOneAndTheNextAfterItSoundsAgain) {
    const std::string throwSound = kEffects[0].file;
    m_music->PlayEff(2);  // frame 0; the throw ends in the 30th frame after it
    int frame = 0;
    for (int at : {5, 12, 20, 29}) {
        Advance(at - frame);
        frame = at;
        m_music->PlayEff(2);
    }
    EXPECT_EQ(starts(throwSound), 1);
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{2});
    EXPECT_EQ(m_mixer->getSoundingCount(), 1u);

    Advance(30 - frame);  // the finish callback frees the throw
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{});
    m_music->PlayEff(2);
    EXPECT_EQ(starts(throwSound), 2);
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{2});
}

TEST_F(GameMusicTest, EachEffectPlaysItsFileOnceAtItsVolumeAlongsideTheOthers) {
    // A fresh mixer numbers its voices from 0, so effect id is voice id - 2 here.
    for (const EffectRow& row : kEffects) {
        SCOPED_TRACE(row.id);
        m_asked.clear();
        m_music->PlayEff(row.id);
        EXPECT_EQ(m_asked, std::vector<std::string>{row.file});
        EXPECT_FLOAT_EQ(m_mixer->getVoiceVolume(row.id - 2), row.volume);
    }
    EXPECT_EQ(m_music->getSoundingEffects(), (Ids{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(m_mixer->getSoundingCount(), 9u);

    m_asked.clear();
    for (int id : {-1, 0, 1, 11, 99}) m_music->PlayEff(id);
    EXPECT_TRUE(m_asked.empty());
    EXPECT_EQ(m_mixer->getSoundingCount(), 9u);
}

// --- Stopping and refused starts ---

TEST_F(GameMusicTest, FindEffStopSilencesTheFuseAndLetsItSoundAgainAtOnce) {
    m_music->PlayEff(2);
    m_music->FindEffStop(3);  // no fuse yet: the throw must go on
    m_music->FindEffStop(1);
    m_music->FindEffStop(11);
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{2});
    EXPECT_EQ(m_mixer->getSoundingCount(), 1u);

    m_music->PlayEff(3);
    m_music->FindEffStop(3);
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{2});
    EXPECT_EQ(m_mixer->getSoundingCount(), 1u);

    m_music->PlayEff(3);
    EXPECT_EQ(starts(kEffects[1].file), 2);
    EXPECT_EQ(m_music->getSoundingEffects(), (Ids{2, 3}));
    // The stopped fuse sends no finish callback that could free the new one early.
    Advance(14);
    EXPECT_EQ(m_music->getSoundingEffects(), (Ids{2, 3}));
    Advance(1);
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{2});
}

TEST_F(GameMusicTest, ARefusedStartLeavesTheEffectFreeForTheNextCall) {
    m_refused.insert(kEffects[7].file);
    m_music->PlayEff(9);
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{});
    EXPECT_EQ(m_mixer->getSoundingCount(), 0u);

    m_refused.clear();
    m_music->PlayEff(9);  // same frame: nothing else could have freed it
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{9});
    EXPECT_EQ(m_mixer->getSoundingCount(), 1u);
}

TEST_F(GameMusicTest, AnUnreadableSoundEndsAtOnceAndFreesItsEffect) {
    std::ofstream(m_dir.file(kEffects[2].file), std::ios::trunc) << "not a sound";
    m_mixer = sound_test::FreshMixer();  // forget what the first use may have preloaded
    m_music->PlayEff(4);
    Advance(1);
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{});
    m_music->PlayEff(4);
    EXPECT_EQ(starts(kEffects[2].file), 2);
}

// --- Switches ---

TEST_F(GameMusicTest, EffectsOffSilencesLaterCallsOnlyAndOnAgainClicks) {
    m_music->PlayEff(2);
    m_music->StopEff(true);
    EXPECT_TRUE(m_music->getStopEff());
    m_asked.clear();
    m_music->PlayEff(9);
    EXPECT_TRUE(m_asked.empty());
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{2});  // the throw plays to its end
    Advance(30);
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{});

    m_music->StopEff(false);
    EXPECT_FALSE(m_music->getStopEff());
    m_music->PlayEff(9);
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{9});
}

TEST_F(GameMusicTest, MusicOffStopsTheTrackAndIgnoresPlayMusicUntilOnAgain) {
    m_music->PlayMusic(0);
    m_music->StopMusic(true);
    EXPECT_TRUE(m_music->getStopMusic());
    EXPECT_FALSE(eng::BackgroundMusic::isBackgroundMusicPlaying());

    m_music->PlayMusic(1);
    EXPECT_FALSE(eng::BackgroundMusic::isBackgroundMusicPlaying());
    EXPECT_EQ(m_music->GetCurMusic(), 0);
    EXPECT_EQ(m_music->getLastMusic(), 0);

    m_music->StopMusic(false);  // on again, but silent until the caller restarts it
    EXPECT_FALSE(m_music->getStopMusic());
    EXPECT_FALSE(eng::BackgroundMusic::isBackgroundMusicPlaying());
    m_music->PlayMusic(m_music->GetCurMusic());
    EXPECT_EQ(eng::BackgroundMusic::currentFile(), kMenuMusic);
}

// --- Music ---

TEST_F(GameMusicTest, MenuMusicSetsHalfVolumePlayMusicKeepsItAndOtherIdsChangeNothing) {
    eng::BackgroundMusic::setBackgroundMusicVolume(0.8f);
    m_music->PlayMusic(1);
    EXPECT_EQ(eng::BackgroundMusic::currentFile(), kPlayMusic);
    EXPECT_FLOAT_EQ(eng::BackgroundMusic::getBackgroundMusicVolume(), 0.8f);
    EXPECT_EQ(m_music->GetCurMusic(), 1);

    m_music->PlayMusic(0);
    EXPECT_EQ(eng::BackgroundMusic::currentFile(), kMenuMusic);
    EXPECT_FLOAT_EQ(eng::BackgroundMusic::getBackgroundMusicVolume(), 0.5f);
    EXPECT_EQ(m_music->GetCurMusic(), 0);
    EXPECT_EQ(m_music->getLastMusic(), 0);
    Advance(150);  // 2.5 plays of the 1 s tune: it loops
    EXPECT_TRUE(eng::BackgroundMusic::isBackgroundMusicPlaying());

    for (int id : {9, 2, -1}) m_music->PlayMusic(id);
    EXPECT_EQ(eng::BackgroundMusic::currentFile(), kMenuMusic);
    EXPECT_EQ(m_music->GetCurMusic(), 0);
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{});  // music ids are not effect ids

    m_music->PlayMusic(1);
    EXPECT_EQ(eng::BackgroundMusic::currentFile(), kPlayMusic);
    EXPECT_FLOAT_EQ(eng::BackgroundMusic::getBackgroundMusicVolume(), 0.5f);
}

}  // namespace
