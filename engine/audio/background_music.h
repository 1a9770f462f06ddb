// BackgroundMusic: one looping music track at a time, on AudioEngine's backend. Static functions
// on one process-wide state; main thread only. File names are resource-relative, resolved like
// AudioEngine's.
#pragma once

#include <string>

namespace eng {

class BackgroundMusic {
public:
    // Reads the track ahead of its first play; false (logged) when it cannot be read.
    static bool preloadBackgroundMusic(const std::string& file);
    // Starts `file` from its beginning, replacing the music that is playing (also when it is the
    // same track). A track that cannot be read is logged and leaves no music playing.
    static void playBackgroundMusic(const std::string& file, bool loop = false);
    // Stops the music at once; its data stays cached for the next play.
    static void stopBackgroundMusic();
    // 0..1 (clamped), for every track from now on; 1 until set.
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();
    static bool isBackgroundMusicPlaying();
    // The file as passed to playBackgroundMusic while it plays; empty when no music plays.
    static std::string currentFile();

    // Back to no music and volume 1; called by AudioEngine::end().
    static void reset();
};

}  // namespace eng
