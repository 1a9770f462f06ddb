// The sound manager's first use, alone in its process so that the first getInstance() is really
// the first: every sound is preloaded in order before anything plays, and nothing counts as
// played or started yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_game_music_files.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(GameMusicFirstUse, PreloadsEveryEffectThenBothTunesAndStartsFromNothing) {
    const test_support::TempDir tmp("pelmora-music");
    const std::string& dir = tmp.path();
    ASSERT_FALSE(dir.empty());
    const std::vector<std::string> effects = {
        "GameMusic/Button.ogg",      "GameMusic/ThrowFruit.mp3",       "GameMusic/FruitBoom.mp3",
        "GameMusic/Bombsound.mp3",   "GameMusic/BombBoom.ogg",         "GameMusic/Hit_great.ogg",
        "GameMusic/Hit_perfect.ogg", "GameMusic/Hit_unbelievable.ogg", "GameMusic/Special.ogg",
    };
    const std::vector<std::string> tunes = {"GameMusic/MainSound.mp3", "GameMusic/MenuSound.mp3"};
    for (const std::string& file : effects) sound_test::WriteWav(dir + "/" + file, 0.25);
    for (const std::string& file : tunes) sound_test::WriteWav(dir + "/" + file, 1.0);

    std::vector<std::string> asked;
    eng::AudioEngine::setPathResolver([&](const std::string& file) {
        asked.push_back(file);
        return dir + "/" + file;
    });
    eng::VirtualMixerBackend* mixer = sound_test::FreshMixer();

    CGameMusic* music = CGameMusic::getInstance();
    std::vector<std::string> expected = effects;
    expected.insert(expected.end(), tunes.begin(), tunes.end());
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(mixer->getFileReads(), 11);
    EXPECT_EQ(CGameMusic::getInstance(), music);
    EXPECT_EQ(asked.size(), expected.size());  // the second call preloads nothing

    // Everything on, nothing sounding, no music started yet.
    EXPECT_FALSE(music->getStopEff());
    EXPECT_FALSE(music->getStopMusic());
    EXPECT_EQ(music->getSoundingEffects(), std::vector<int>{});
    EXPECT_EQ(music->GetCurMusic(), 0);
    EXPECT_EQ(music->getLastMusic(), -1);

    // The first sound of the process gets audio id 0, the id every silent effect still holds:
    // stopping the silent fuse must not reach it.
    music->PlayEff(2);
    EXPECT_EQ(mixer->getFileReads(), 11);  // played from the cache
    music->FindEffStop(3);
    EXPECT_EQ(music->getSoundingEffects(), std::vector<int>{2});
    EXPECT_EQ(mixer->getSoundingCount(), 1u);

    music->PlayMusic(1);
    EXPECT_EQ(music->getLastMusic(), 1);
    EXPECT_EQ(mixer->getFileReads(), 11);

    eng::AudioEngine::end();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
