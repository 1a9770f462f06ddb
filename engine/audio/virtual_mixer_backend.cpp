/*
 * Plays sounds on paper only: a started effect becomes a voice whose length comes from its file,
 * and advance() moves every voice and the music track forward by game time. Lengths are read
 * through load(), which keeps effects and music in separate caches. A voice that runs out leaves
 * m_voices and its handle waits in m_finished until takeFinished() hands it over. Music is a
 * single track held in the m_music... fields, and its end shows only in its playing flag.
 */
#include "engine/audio/virtual_mixer_backend.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/audio/sound_file_length.h"
#include "engine/base/log.h"

namespace eng {

namespace {

float clampVolume(float volume) {
    if (!(volume > 0.f)) return 0.f;  // also NaN
    return std::min(volume, 1.f);
}

}  // namespace

const VirtualMixerBackend::Sound& VirtualMixerBackend::load(
    std::unordered_map<std::string, Sound>& cache, const std::string& path, const char* what) {
    // Failures are cached as well, so a bad file is read and warned about once per cache rather
    // than on every play.
    auto found = cache.find(path);
    if (found != cache.end()) return found->second;
    Sound sound;
    std::string error;
    ++m_fileReads;
    const FileKind kind = std::string_view(what) == "music" ? FileKind::Music : FileKind::Sound;
    sound.readable = readSoundLength(path, &sound.seconds, &error, kind);
    if (!sound.readable) {
        sound.seconds = 0.0;
        ENG_WARN("audio: cannot read %s \"%s\": %s", what, printable(path).c_str(), error.c_str());
    }
    // The reference stays valid while other paths are added, since unordered_map never moves its
    // elements, but clearing the cache ends it.
    return cache.emplace(path, sound).first->second;
}

// --- Effects ---

bool VirtualMixerBackend::preload(const std::string& path) {
    return load(m_effects, path, "sound").readable;
}

double VirtualMixerBackend::getLength(const std::string& path) {
    return load(m_effects, path, "sound").seconds;
}

VoiceHandle VirtualMixerBackend::play(const std::string& path, bool loop, float volume) {
    const Sound& sound = load(m_effects, path, "sound");
    Voice voice;
    voice.handle = m_nextHandle++;
    voice.length = sound.seconds;
    // An unreadable file ends at once even when asked to loop: there is nothing to repeat.
    voice.loop = loop && sound.readable && sound.seconds > 0.0;
    voice.volume = clampVolume(volume);
    m_voices.push_back(voice);
    return voice.handle;
}

void VirtualMixerBackend::stop(VoiceHandle voice) {
    // A voice stopped while sounding is dropped without entering m_finished, so only natural ends
    // are reported.
    std::erase_if(m_voices, [voice](const Voice& v) { return v.handle == voice; });
}

void VirtualMixerBackend::setVolume(VoiceHandle voice, float volume) {
    for (Voice& v : m_voices) {
        if (v.handle == voice) v.volume = clampVolume(volume);
    }
}

bool VirtualMixerBackend::isSounding(VoiceHandle voice) const {
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [voice](const Voice& v) { return v.handle == voice; });
}

float VirtualMixerBackend::getVoiceVolume(VoiceHandle voice) const {
    for (const Voice& v : m_voices) {
        if (v.handle == voice) return v.volume;
    }
    return -1.f;
}

void VirtualMixerBackend::advance(float dt) {
    // A negative or NaN dt counts as zero, so played time never runs backwards.
    const double step = dt > 0.f ? double(dt) : 0.0;
    // Voices that end in the same advance are reported in the order they were started.
    std::erase_if(m_voices, [&](Voice& v) {
        v.played += step;
        if (v.loop) {
            // Keeps the overshoot: at length 0.5, 0.4 played plus a step of 0.25 gives 0.65, which
            // wraps to 0.15. The length cannot be zero here because play() refuses to loop such a
            // sound.
            v.played = std::fmod(v.played, v.length);
            return false;
        }
        if (v.played + kEndTolerance < v.length) return false;
        m_finished.push_back(v.handle);
        return true;
    });
    if (m_musicPlaying) {
        m_musicPlayed += step;
        if (m_musicLoop) {
            m_musicPlayed = std::fmod(m_musicPlayed, m_musicLength);
        } else if (m_musicPlayed + kEndTolerance >= m_musicLength) {
            m_musicPlaying = false;
        }
    }
}

void VirtualMixerBackend::takeFinished(std::vector<VoiceHandle>& out) {
    out.insert(out.end(), m_finished.begin(), m_finished.end());
    m_finished.clear();
}

// The music cache and the current track are left alone, and handles keep counting up, so old ones
// are not reused.
void VirtualMixerBackend::uncacheAll() {
    m_voices.clear();
    m_finished.clear();
    m_effects.clear();
}

// --- Music ---

bool VirtualMixerBackend::preloadMusic(const std::string& path) {
    return load(m_music, path, "music").readable;
}

bool VirtualMixerBackend::playMusic(const std::string& path, bool loop) {
    // Stopping first means a track that cannot be played leaves silence, not the previous tune.
    stopMusic();
    const Sound& track = load(m_music, path, "music");
    if (!track.readable || track.seconds <= 0.0) return false;
    m_musicPath = path;
    m_musicPlaying = true;
    m_musicLoop = loop;
    m_musicLength = track.seconds;
    m_musicPlayed = 0.0;
    return true;
}

void VirtualMixerBackend::stopMusic() {
    m_musicPlaying = false;
    m_musicPath.clear();
}

void VirtualMixerBackend::setMusicVolume(float volume) {
    m_musicVolume = clampVolume(volume);
}

const std::string& VirtualMixerBackend::getMusicPath() const {
    static const std::string kNone;
    // A track that ends by itself leaves m_musicPath filled, so the flag decides.
    return m_musicPlaying ? m_musicPath : kNone;
}

}  // namespace eng
