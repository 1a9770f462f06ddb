/*
 * Looks for signs of a sound output without opening any audio device. On desktop Linux the checks
 * run from environment variables to server sockets to ALSA device files, and the first hit answers
 * yes; only when all miss is the reason written.
 */
#include "engine/platform/audio_output_probe.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace eng {

namespace {

bool isSet(const char* name) {
    // A variable set to an empty string counts as unset.
    const char* value = std::getenv(name);
    return value && *value;
}

bool pathExists(const std::filesystem::path& path) {
    // With the error_code overload, a path that cannot be examined counts as absent instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// ALSA names playback devices pcmC<card>D<device>p.
bool hasAlsaPlayback() {
    std::error_code ec;
    std::filesystem::directory_iterator it("/dev/snd", ec), end;
    // A missing /dev/snd sets ec, so the loop never starts. A name such as pcmC0D0p matches;
    // pcmC0D0c does not.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("pcmC", 0) == 0 && !name.empty() && name.back() == 'p') return true;
    }
    return false;
}

}  // namespace

bool AudioOutputProbe::mayHaveOutput(std::string* why) {
#if defined(__linux__) && !defined(__ANDROID__)
    if (isSet("SDL_AUDIODRIVER") || isSet("PULSE_SERVER")) return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::filesystem::path dir(runtime);
        if (pathExists(dir / "pulse" / "native") || pathExists(dir / "pipewire-0")) return true;
    }
    if (hasAlsaPlayback()) return true;
    if (why)
        *why =
            "no SDL_AUDIODRIVER, no PULSE_SERVER, no sound server socket in XDG_RUNTIME_DIR, "
            "no playback device in /dev/snd";
    return false;
#else
    if (why) why->clear();
    return true;
#endif
}

}  // namespace eng
