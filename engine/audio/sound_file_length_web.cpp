// sound_file_length.h in the web build, where the browser decodes the sounds: lengths are not
// read here, so the virtual mixer (a stand-in only) ends every sound at once.
#include "engine/audio/sound_file_length.h"

namespace eng {

namespace {
constexpr const char* kNotRead = "sound lengths are not read in the web build";
}

bool readSoundLength(const std::string&, double* seconds, std::string* error, FileKind) {
    *seconds = 0.0;
    if (error) *error = kNotRead;
    return false;
}

bool soundLengthFromMemory(const std::string&, double* seconds, std::string* error) {
    *seconds = 0.0;
    if (error) *error = kNotRead;
    return false;
}

}  // namespace eng
