/*
 * Opens SDL2_mixer with dlopen and fills a table of function pointers, once per process. The
 * outcome, good or bad, stays in a static inside get(), so a failed open is not tried again.
 * prefetch() merely makes that first get() call early, on another thread.
 */
#include "engine/audio/mixer_library.h"

#include <dlfcn.h>

#include <thread>

namespace eng {

namespace {

constexpr const char* kLibraryName = "libSDL2_mixer-2.0.so.0";

struct Opened {
    MixerLibrary library;
    bool ok = false;
    std::string error;
};

// The pointer type comes from the member passed as `out`; the compiler cannot check that `name`
// belongs to that member, so keep each pair matched.
template <class Function>
bool find(void* handle, const char* name, Function& out, std::string& error) {
    out = reinterpret_cast<Function>(dlsym(handle, name));
    if (!out) error = std::string("SDL_mixer has no ") + name;
    return out != nullptr;
}

Opened open() {
    Opened opened;
    // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
    // keeps the library's symbols out of later lookups by others.
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        opened.error = std::string("cannot open SDL_mixer: ") + (why ? why : "not found");
        return opened;
    }
    // Never closed: its decoders and the audio thread may use it until the process ends.
    MixerLibrary& l = opened.library;
    std::string& e = opened.error;
    // The chain stops at the first missing function: without Mix_Volume the error names it, and
    // LoadMUS_RW and those after it stay null. Hence get() gives out the table only when ok is
    // set.
    opened.ok = find(handle, "Mix_Init", l.Init, e) && find(handle, "Mix_Quit", l.Quit, e) &&
                find(handle, "Mix_OpenAudio", l.OpenAudio, e) &&
                find(handle, "Mix_CloseAudio", l.CloseAudio, e) &&
                find(handle, "Mix_QuerySpec", l.QuerySpec, e) &&
                find(handle, "Mix_AllocateChannels", l.AllocateChannels, e) &&
                find(handle, "Mix_ChannelFinished", l.ChannelFinished, e) &&
                find(handle, "Mix_LoadWAV_RW", l.LoadWAV_RW, e) &&
                find(handle, "Mix_FreeChunk", l.FreeChunk, e) &&
                find(handle, "Mix_PlayChannel", l.PlayChannel, e) &&
                find(handle, "Mix_HaltChannel", l.HaltChannel, e) &&
                find(handle, "Mix_Playing", l.Playing, e) &&
                find(handle, "Mix_Volume", l.Volume, e) &&
                find(handle, "Mix_LoadMUS_RW", l.LoadMUS_RW, e) &&
                find(handle, "Mix_FreeMusic", l.FreeMusic, e) &&
                find(handle, "Mix_PlayMusic", l.PlayMusic, e) &&
                find(handle, "Mix_HaltMusic", l.HaltMusic, e) &&
                find(handle, "Mix_PlayingMusic", l.PlayingMusic, e) &&
                find(handle, "Mix_VolumeMusic", l.VolumeMusic, e);
    return opened;
}

}  // namespace

void MixerLibrary::prefetch() {
    // The reason for a failure is not lost by passing null: it stays in the static for the next
    // caller that asks.
    std::thread([] { get(nullptr); }).detach();
}

const MixerLibrary* MixerLibrary::get(std::string* error) {
    static const Opened opened = open();
    if (!opened.ok && error) *error = opened.error;
    return opened.ok ? &opened.library : nullptr;
}

}  // namespace eng
