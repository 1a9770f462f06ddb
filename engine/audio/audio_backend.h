// AudioBackend: where sound actually goes. The engine's AudioEngine and BackgroundMusic sit on
// one backend: SDL_mixer on a real audio device (sdl_mixer_backend.h), or the virtual mixer
// that plays nothing and ends each sound after its length in game time (virtual_mixer_backend.h).
//
// Every call is made on the main thread. Paths are full paths, already resolved by AudioEngine.
#pragma once

#include <string>
#include <vector>

namespace eng {

// One started effect inside a backend. A backend never hands out the same handle twice.
using VoiceHandle = int;
constexpr VoiceHandle kNoVoice = -1;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Short name for log lines and tests: "sdl_mixer" or "virtual".
    virtual const char* name() const = 0;

    // --- Effects ---
    // Reads the file into the cache. False when it cannot be read: one log line names the file
    // and the reason, and the failure is cached too, so the file is neither retried nor logged
    // again until uncacheAll().
    virtual bool preload(const std::string& path) = 0;
    // As preload(), but it may return before the file is read: on a real device the decoding
    // runs on a worker thread. A play() or getLength() of the file that comes first waits for
    // it, and a file that cannot be read is logged once, on the main thread, by the call that
    // collects the decode (the takeFinished() of each frame, or that play). Here it reads at once.
    virtual void preloadInBackground(const std::string& path) { preload(path); }
    // Decoded length in seconds (reads the file if needed); 0 for a file that cannot be read.
    virtual double getLength(const std::string& path) = 0;
    // Starts the file once or looping at volume 0..1. A file that cannot be read still gets a
    // voice, which ends at once: the next takeFinished() reports it. kNoVoice only when the
    // backend can start no more sound at all (logged).
    virtual VoiceHandle play(const std::string& path, bool loop, float volume) = 0;
    // Silences the voice; a stopped voice is never reported by takeFinished(). Unknown or ended
    // voices are ignored.
    virtual void stop(VoiceHandle voice) = 0;
    virtual void setVolume(VoiceHandle voice, float volume) = 0;
    virtual bool isSounding(VoiceHandle voice) const = 0;
    // Called once a frame with the frame time. The virtual mixer's clock; a real device keeps its
    // own time and ignores it.
    virtual void advance(float dt) = 0;
    // Appends every voice that has ended by itself since the last call, in the order they ended.
    virtual void takeFinished(std::vector<VoiceHandle>& out) = 0;
    // Stops every effect (none is reported) and frees all cached effect data. Music is untouched.
    virtual void uncacheAll() = 0;

    // --- Background music: one track at a time, cached separately from the effects ---
    // Reads the track into the cache; false (logged once) when it cannot be read.
    virtual bool preloadMusic(const std::string& path) = 0;
    // Stops the music playing, if any, and starts this track from its beginning, looping or
    // once. False when the track cannot be read; the old music is stopped all the same.
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    // 0..1; kept across tracks.
    virtual void setMusicVolume(float volume) = 0;
    virtual bool isMusicPlaying() const = 0;

    // Called as the process ends, just before the backend is destroyed: from then on the backend
    // may leave its device, silent, for the operating system to close with the process.
    virtual void leaveDeviceToProcessExit() {}
};

}  // namespace eng
