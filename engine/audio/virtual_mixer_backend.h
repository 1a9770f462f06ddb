// VirtualMixerBackend: the headless audio backend. No device, no thread: it reads each file once
// to learn its length and ends every sound after exactly that much game time, so sound-driven
// game logic (an effect that may not restart until it has ended) runs the same with no sound card.
//
// Timing: each advance(dt) adds dt to the played time of every voice. A voice of length L ends
// during the first advance that brings its played time to L or more (a tolerance of 0.1 ms
// absorbs float rounding of the frame time). With frames of 1/60 s a sound started in frame 0
// is advanced first in frame 1, so a 0.5 s sound ends in frame 30, the 30th advance after its
// start; a 0.49 s one in frame 30 as well, a 0.51 s one in frame 31. A file that cannot be read
// has length 0 and ends in the first advance after its start, whatever dt.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace eng {

class VirtualMixerBackend : public AudioBackend {
public:
    static constexpr double kEndTolerance = 1e-4;  // seconds

    const char* name() const override { return "virtual"; }

    bool preload(const std::string& path) override;
    double getLength(const std::string& path) override;
    VoiceHandle play(const std::string& path, bool loop, float volume) override;
    void stop(VoiceHandle voice) override;
    void setVolume(VoiceHandle voice, float volume) override;
    bool isSounding(VoiceHandle voice) const override;
    void advance(float dt) override;
    void takeFinished(std::vector<VoiceHandle>& out) override;
    void uncacheAll() override;

    bool preloadMusic(const std::string& path) override;
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override { return m_musicPlaying; }

    // --- What a speaker would be doing, for tests and the headless state dump ---
    size_t getSoundingCount() const { return m_voices.size(); }
    // Volume of a sounding voice; -1 when it is not sounding.
    float getVoiceVolume(VoiceHandle voice) const;
    float getMusicVolume() const { return m_musicVolume; }
    // The track playing (full path); empty when none.
    const std::string& getMusicPath() const;
    // How many times a file was read from disk (effects and music): each file once until
    // uncacheAll().
    int getFileReads() const { return m_fileReads; }

private:
    struct Sound {
        bool readable = false;
        double seconds = 0.0;
    };
    struct Voice {
        VoiceHandle handle = kNoVoice;
        double length = 0.0;  // seconds
        double played = 0.0;  // seconds of game time since the start
        bool loop = false;
        float volume = 1.f;
    };

    const Sound& load(std::unordered_map<std::string, Sound>& cache, const std::string& path,
                      const char* what);

    std::unordered_map<std::string, Sound> m_effects;  // by full path; failures kept too
    std::unordered_map<std::string, Sound> m_music;
    std::vector<Voice> m_voices;          // sounding effects, oldest start first
    std::vector<VoiceHandle> m_finished;  // ended by themselves, not yet taken
    VoiceHandle m_nextHandle = 0;
    int m_fileReads = 0;

    std::string m_musicPath;  // set by playMusic, kept while the track plays
    bool m_musicPlaying = false;
    bool m_musicLoop = false;
    double m_musicLength = 0.0;
    double m_musicPlayed = 0.0;
    float m_musicVolume = 1.f;
};

}  // namespace eng
