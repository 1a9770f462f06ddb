/*
 * Plays one music track through the backend AudioEngine holds, and remembers beside it the volume
 * and the name the game used. A name is resolved to a full path before the backend sees it. The
 * volume is handed over again before each start, so a backend made since it was set gets it too.
 */
#include "engine/audio/background_music.h"

#include <algorithm>

#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/services/file_utils.h"

namespace eng {

namespace {

struct MusicState {
    float volume = 1.f;
    std::string file;  // last track started, as the game named it
};

MusicState& music() {
    static MusicState s;
    return s;
}

// Logs a refusal itself, with `what` as the verb in the message, so callers need only test for an
// empty path.
std::string resolveTrack(const std::string& file, const char* what) {
    std::string path = AudioEngine::resolvePath(file);
    if (path.empty()) {
        ENG_WARN("audio: cannot %s music \"%s\": no such file under the resource root", what,
                 file.c_str());
    }
    return path;
}

}  // namespace

bool BackgroundMusic::preloadBackgroundMusic(const std::string& file) {
    if (!FileUtils::getInstance()->resourcesComplete() && AudioEngine::resolvePath(file).empty()) {
        // Not fetched yet: it is read when it first plays, or preloaded again later.
        ENG_DEBUG("audio: music \"%s\" is not here yet; not preloaded", file.c_str());
        return false;
    }
    const std::string path = resolveTrack(file, "preload");
    return !path.empty() && AudioEngine::getBackend()->preloadMusic(path);
}

void BackgroundMusic::playBackgroundMusic(const std::string& file, bool loop) {
    AudioBackend* backend = AudioEngine::getBackend();
    // Forgotten before anything can fail: the name is set again only once the backend has started
    // the track.
    music().file.clear();
    const std::string path = resolveTrack(file, "play");
    if (path.empty()) {
        backend->stopMusic();
        return;
    }
    backend->setMusicVolume(music().volume);
    if (backend->playMusic(path, loop)) music().file = file;
}

void BackgroundMusic::stopBackgroundMusic() {
    music().file.clear();
    AudioEngine::getBackend()->stopMusic();
}

void BackgroundMusic::setBackgroundMusicVolume(float volume) {
    // 1.7 is kept as 1 and -0.2 as 0, so the getter returns the clamped value.
    music().volume = volume > 0.f ? std::min(volume, 1.f) : 0.f;  // NaN -> 0
    AudioEngine::getBackend()->setMusicVolume(music().volume);
}

float BackgroundMusic::getBackgroundMusicVolume() {
    return music().volume;
}

bool BackgroundMusic::isBackgroundMusicPlaying() {
    return AudioEngine::getBackend()->isMusicPlaying();
}

std::string BackgroundMusic::currentFile() {
    // A track that ends by itself leaves its name in the state, so the backend is asked first.
    return isBackgroundMusicPlaying() ? music().file : std::string();
}

void BackgroundMusic::reset() {
    // Touches only the state here: the backend is not told, and music it is playing goes on.
    music() = MusicState{};
}

}  // namespace eng
