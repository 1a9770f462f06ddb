// The audio backend in a browser, through Web Audio: the game's files are read through the
// guarded read and decoded by the browser (decodeAudioData), each effect plays on its own
// buffer source behind a gain node, the music on one looping source behind another.
//
// Browsers keep sound locked until the player touches the page: until then the audio context
// is suspended, effects started meanwhile are silent and end at once (a burst of them when the
// lock lifts would be worse), and the music waits and starts from its beginning at the first
// touch, click or key. A hidden page suspends the context; shown again, it resumes.
//
// Decoding is asynchronous: a sound played before its decode has finished starts when it has
// (or ends, when the browser cannot decode it), and getLength() is 0 until then. Every end is
// reported through takeFinished() on the main thread, as the interface promises.
#pragma once

#include <memory>

#include "engine/audio/audio_backend.h"

namespace eng {

// Creates the page's audio context. Without Web Audio (a browser that has none or refuses a
// context), logs one line and returns a VirtualMixerBackend: the game stays silent but its
// sound logic runs.
std::unique_ptr<AudioBackend> createWebAudioBackend();

}  // namespace eng
