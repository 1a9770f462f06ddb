// AudioEngine: sound effects by file name, each start with its own id and an optional callback
// for when it has played to its end. Static functions on one process-wide state; every call is
// made on the main thread.
//
// - Files are named relative to the resource root and turned into full paths by
//   FileUtils::fullPathForFilename (or a resolver set for tests and tools); a name it refuses
//   (not found, or outside the resource root) does not start: INVALID_AUDIO_ID and a log line.
// - A file that exists but cannot be read as a sound does start: it ends at once, and its
//   finish callback runs on the next update(). Unreadable files are logged once, not per play.
// - Ids count up from 0 and are never reused in a process, not even after end() or a new
//   backend: a late callback or stop() can never reach a newer sound.
// - A finish callback runs exactly once, from update() on the main thread, when the sound ends
//   by itself. stop(), stopAll(), uncacheAll(), setBackend() and end() do NOT call it; a
//   looping sound never ends by itself.
// - With no backend set, the first call makes a VirtualMixerBackend (silent, game-time); the
//   windowed game sets createSdlMixerBackend() at start-up.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace eng {

class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;

    using FinishCallback = std::function<void(int id, const std::string& file)>;
    // Resource-relative name -> full path; an empty result refuses the name.
    using PathResolver = std::function<std::string(const std::string& file)>;

    // Stops every sound and the music of the old backend (no callbacks) and plays from now on
    // through `backend`. Null goes back to the default virtual mixer.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    // The backend in use (made on first use); shared with BackgroundMusic.
    static AudioBackend* getBackend();
    // Replaces FileUtils::fullPathForFilename; an empty resolver goes back to it.
    static void setPathResolver(PathResolver resolver);
    // Full path for a resource-relative name; empty when the resolver refuses it (not logged).
    static std::string resolvePath(const std::string& file);

    // Starts `file` once or looping at `volume` (0..1). Returns the sound's id, or
    // INVALID_AUDIO_ID (logged) when it cannot start.
    static int play2d(const std::string& file, bool loop = false, float volume = 1.0f);
    // Replaces the callback of a sound that has not ended yet; ignored for any other id.
    static void setFinishCallback(int id, FinishCallback callback);
    // Silences the sound without calling its finish callback. Ended or unknown ids: nothing.
    static void stop(int id);
    static void stopAll();
    // True from play2d until the sound ends (its callback has run) or is stopped.
    static bool isPlaying(int id);
    static void setVolume(int id, float volume);
    // The volume last given for a sound that is playing; -1 for any other id.
    static float getVolume(int id);
    // Reads the file ahead of its first play; false (logged) when it cannot be read.
    static bool preload(const std::string& file);
    // Starts reading the file ahead of its first play and returns at once: a real device decodes
    // it on a worker, and a play2d() that comes before the decode is done waits for it. A file
    // that cannot be read is logged when its decode is collected (within a frame or two). The
    // virtual mixer reads it at once, as preload() does, so headless runs stay repeatable.
    static void preloadInBackground(const std::string& file);
    // Stops every sound (no callbacks) and drops the cached sound data. Music is untouched.
    static void uncacheAll();

    // Called by the director once a frame, after the completions are drained and before the
    // scheduler: moves the backend's game time on by dt and runs the callbacks of the sounds
    // that ended, in the order they ended.
    static void update(float dt);

    // Shutdown: stops everything (no callbacks), closes the backend and forgets the resolver
    // and the music settings. A later call starts again on a fresh default backend.
    static void end();
    // Shutdown as the process ends: as end(), except that a real audio device is left, silent,
    // for the operating system to close with the process. Closing it ourselves would wait for
    // SDL to play out two more buffers of silence (about 50 ms at our buffer size) for nothing.
    // Nothing may play after it.
    static void endWithProcess();
};

}  // namespace eng
