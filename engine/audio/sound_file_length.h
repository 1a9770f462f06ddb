// Reads how long a sound file plays, without an audio device: the virtual mixer ends each
// sound after exactly this much game time.
//
// The format is told by the file's first bytes, not its name: "RIFF....WAVE" is WAV (PCM, float,
// A-law or mu-law), "OggS" is Ogg Vorbis, anything else is tried as MPEG audio (MP3), with the
// encoder's gapless delay and padding left out as the decoder leaves them out when it plays.
#pragma once

#include <string>

#include "engine/services/file_utils.h"

namespace eng {

// Decoded length in seconds of the file at `path` (a full path). False when the file cannot be
// read or is not a sound in one of the formats above; then `error` (if given) says why, in a
// few words fit for a log line ("no such file", "not a WAV, Ogg Vorbis or MP3 file").
// The file is read whole through the guarded read, capped as `kind` (FileKind::Music for tunes).
bool readSoundLength(const std::string& path, double* seconds, std::string* error = nullptr,
                     FileKind kind = FileKind::Sound);
// The same for a file's bytes already in memory.
bool soundLengthFromMemory(const std::string& bytes, double* seconds, std::string* error = nullptr);

}  // namespace eng
