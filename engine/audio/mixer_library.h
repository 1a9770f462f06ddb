// MixerLibrary: SDL2_mixer opened at run time instead of by the loader. With the decoders it
// brings (FluidSynth with GLib, JACK and libsndfile, ModPlug, FLAC, Opus), linking it cost every
// start about 5 ms of loading and symbol binding before main(), headless runs and --help
// included. The windowed game starts opening it on a thread of its own while the window opens
// (prefetch), so that the audio device finds it ready. SDL_mixer.h still gives every type and
// constant; Mix_GetError is SDL_GetError.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace eng {

struct MixerLibrary {
    decltype(&::Mix_Init) Init = nullptr;
    decltype(&::Mix_Quit) Quit = nullptr;
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_ChannelFinished) ChannelFinished = nullptr;
    decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_LoadMUS_RW) LoadMUS_RW = nullptr;
    decltype(&::Mix_FreeMusic) FreeMusic = nullptr;
    decltype(&::Mix_PlayMusic) PlayMusic = nullptr;
    decltype(&::Mix_HaltMusic) HaltMusic = nullptr;
    decltype(&::Mix_PlayingMusic) PlayingMusic = nullptr;
    decltype(&::Mix_VolumeMusic) VolumeMusic = nullptr;

    // Starts opening the library on a thread of its own and returns at once; a later get()
    // waits for that thread's work instead of doing it again.
    static void prefetch();
    // The library, opened on the first call (thread-safe); null when it cannot be opened or
    // lacks a function, with the reason in *error (the same on every call).
    static const MixerLibrary* get(std::string* error);
};

}  // namespace eng
