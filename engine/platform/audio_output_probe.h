// AudioOutputProbe: is there any place a sound could go, before SDL is asked to open one?
//
// On a machine with no sound card and no sound server, SDL finds that out only after starting
// its audio drivers, and shutting them down again waits for ALSA's device-watch thread (about a
// tenth of a second, at every start-up). Looking for the device files and server sockets first
// lets the game start silently at once.
#pragma once

#include <string>

namespace eng {

class AudioOutputProbe {
public:
    // False only when it is certain that nothing can play: on Linux, no SDL_AUDIODRIVER chosen,
    // no PULSE_SERVER, no PulseAudio or PipeWire socket in the runtime folder and no ALSA
    // playback device in /dev/snd. Elsewhere always true. `why` gets what was looked at.
    static bool mayHaveOutput(std::string* why = nullptr);
};

}  // namespace eng
