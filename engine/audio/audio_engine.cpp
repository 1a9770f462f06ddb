#include "engine/audio/audio_engine.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/audio/background_music.h"
#include "engine/audio/virtual_mixer_backend.h"
#include "engine/base/log.h"
#include "engine/base/owner_slot.h"
#include "engine/services/file_utils.h"

namespace eng {

namespace {

struct Sound {
    std::string file;  // as the game named it
    VoiceHandle voice = kNoVoice;
    // Already clamped, so getVolume() can differ from the number the game passed.
    float volume = 1.f;
    AudioEngine::FinishCallback callback;
};

struct State {
    std::unique_ptr<AudioBackend> backend;
    // Open for the backend in use and reset with every change of it: the endings update() took
    // from a backend that a callback has since replaced belong to no sound any more.
    OwnerSlot<AudioBackend> playing;
    AudioEngine::PathResolver resolver;
    std::map<int, Sound> sounds;  // started and not yet ended or stopped, by id
    std::unordered_map<VoiceHandle, int> idOfVoice;
    int nextId = 0;  // never reset: ids are unique for the life of the process
};

// Never destroyed: the device is closed by end(), not by whatever order exit() runs in.
State& state() {
    static State* s = new State;
    return *s;
}

float clampVolume(float volume) {
    if (!(volume > 0.f)) return 0.f;  // also NaN
    return std::min(volume, 1.f);
}

// The pointer survives adding or erasing other sounds, as map nodes do not move, but not erasing
// its own entry.
Sound* findSound(int id) {
    auto found = state().sounds.find(id);
    return found == state().sounds.end() ? nullptr : &found->second;
}

// Callbacks are dropped without being called; nextId stays, so the forgotten ids are never given
// out again.
void forgetAllSounds() {
    State& s = state();
    if (s.backend) {
        for (auto& [id, sound] : s.sounds) s.backend->stop(sound.voice);
    }
    s.sounds.clear();
    s.idOfVoice.clear();
}

}  // namespace

// --- Backend and paths ---

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    State& s = state();
    forgetAllSounds();
    if (s.backend) s.backend->stopMusic();
    s.backend = std::move(backend);
    s.playing.reset(s.backend.get());
    if (s.backend) ENG_DEBUG("audio: playing through the %s backend", s.backend->name());
}

AudioBackend* AudioEngine::getBackend() {
    State& s = state();
    if (!s.backend) {
        s.backend = std::make_unique<VirtualMixerBackend>();
        s.playing.reset(s.backend.get());
    }
    return s.backend.get();
}

void AudioEngine::setPathResolver(PathResolver resolver) {
    state().resolver = std::move(resolver);
}

std::string AudioEngine::resolvePath(const std::string& file) {
    // A custom resolver never sees an empty name.
    if (file.empty()) return {};
    const PathResolver& resolver = state().resolver;
    return resolver ? resolver(file) : FileUtils::getInstance()->fullPathForFilename(file);
}

// --- Effects ---

int AudioEngine::play2d(const std::string& file, bool loop, float volume) {
    const std::string path = resolvePath(file);
    if (path.empty()) {
        ENG_WARN("audio: cannot play \"%s\": no such sound under the resource root", file.c_str());
        return INVALID_AUDIO_ID;
    }
    const float level = clampVolume(volume);
    const VoiceHandle voice = getBackend()->play(path, loop, level);
    if (voice == kNoVoice) return INVALID_AUDIO_ID;  // the backend has logged why
    State& s = state();
    const int id = s.nextId++;
    // An unreadable file gets here too: its voice is reported at the next update(), which leaves
    // the caller time to set a callback.
    s.sounds.emplace(id, Sound{file, voice, level, {}});
    s.idOfVoice[voice] = id;
    return id;
}

void AudioEngine::setFinishCallback(int id, FinishCallback callback) {
    if (Sound* sound = findSound(id)) {
        sound->callback = std::move(callback);
    } else {
        ENG_DEBUG("audio: finish callback for sound %d, which is not playing, ignored", id);
    }
}

void AudioEngine::stop(int id) {
    Sound* sound = findSound(id);
    if (!sound) return;
    State& s = state();
    // A listed sound implies a backend, because the tables are emptied before one is replaced or
    // closed.
    s.backend->stop(sound->voice);
    s.idOfVoice.erase(sound->voice);
    s.sounds.erase(id);
}

void AudioEngine::stopAll() {
    forgetAllSounds();
}

bool AudioEngine::isPlaying(int id) {
    // Answers from the table, not the backend: a sound that has run out still counts until
    // update() takes its voice, and inside its own callback this is already false.
    return findSound(id) != nullptr;
}

void AudioEngine::setVolume(int id, float volume) {
    if (Sound* sound = findSound(id)) {
        sound->volume = clampVolume(volume);
        state().backend->setVolume(sound->voice, sound->volume);
    }
}

float AudioEngine::getVolume(int id) {
    const Sound* sound = findSound(id);
    return sound ? sound->volume : -1.f;
}

namespace {
// The full path of a sound to preload; empty (logged) when there is none to read yet.
std::string preloadPath(const std::string& file) {
    std::string path = AudioEngine::resolvePath(file);
    if (path.empty()) {
        if (!FileUtils::getInstance()->resourcesComplete()) {
            // Not fetched yet: it is read when it first plays, or preloaded again later.
            ENG_DEBUG("audio: \"%s\" is not here yet; not preloaded", file.c_str());
        } else {
            ENG_WARN("audio: cannot preload \"%s\": no such sound under the resource root",
                     file.c_str());
        }
    }
    return path;
}
}  // namespace

bool AudioEngine::preload(const std::string& file) {
    const std::string path = preloadPath(file);
    return !path.empty() && getBackend()->preload(path);
}

void AudioEngine::preloadInBackground(const std::string& file) {
    const std::string path = preloadPath(file);
    if (!path.empty()) getBackend()->preloadInBackground(path);
}

void AudioEngine::uncacheAll() {
    // The backend reports none of the voices it stops here, so an entry left in the tables would
    // count as playing for good.
    forgetAllSounds();
    getBackend()->uncacheAll();
}

// --- Frame ---

void AudioEngine::update(float dt) {
    State& s = state();
    AudioBackend* backend = getBackend();
    backend->advance(dt);
    std::vector<VoiceHandle> ended;
    backend->takeFinished(ended);
    const OwnerHandle<AudioBackend> endedOn = s.playing.handle();
    for (VoiceHandle voice : ended) {
        // A callback may have changed the backend: the rest of the list means nothing then.
        if (!endedOn.get()) break;
        auto byVoice = s.idOfVoice.find(voice);
        if (byVoice == s.idOfVoice.end()) continue;  // stopped before this frame
        const int id = byVoice->second;
        s.idOfVoice.erase(byVoice);
        auto found = s.sounds.find(id);
        if (found == s.sounds.end()) continue;
        // Forget the sound before its callback runs: the callback may play, stop or end.
        Sound sound = std::move(found->second);
        s.sounds.erase(found);
        if (sound.callback) sound.callback(id, sound.file);
    }
}

void AudioEngine::end() {
    State& s = state();
    forgetAllSounds();
    if (s.backend) s.backend->stopMusic();
    s.playing.close();
    s.backend.reset();
    s.resolver = {};
    BackgroundMusic::reset();
}

void AudioEngine::endWithProcess() {
    if (AudioBackend* backend = state().backend.get()) backend->leaveDeviceToProcessExit();
    end();
}

}  // namespace eng
