// The audio backend on a real device, through SDL2_mixer: 44100 Hz stereo, effects on mixer
// channels (32 at first, more when all are busy), chunks and music tracks cached by path.
//
// SDL_mixer reports a channel that has ended on its audio thread; the backend keeps those in a
// locked list that the main thread takes on each takeFinished() (once a frame, from
// AudioEngine::update), and a channel is handed to a new sound only after the main thread has
// seen its old sound end, so a late report can never be taken for the new sound.
#pragma once

#include <memory>

#include "engine/audio/audio_backend.h"

namespace eng {

// Opens the default audio device. When there is none (no sound card, no sound server), logs one
// line with SDL's reason and returns a VirtualMixerBackend instead: the game stays silent but
// its sound logic runs as with a device.
std::unique_ptr<AudioBackend> createSdlMixerBackend();

}  // namespace eng
