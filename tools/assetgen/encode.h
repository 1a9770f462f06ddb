// Encoding synthesised sounds: Ogg Vorbis through libvorbisenc and MP3 through LAME, mono or
// stereo at the sound's rate. Both are deterministic: the Ogg stream serial number is a constant
// and nothing carries a time stamp.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/assetgen/sound.h"

namespace assetgen {

bool encodeOgg(const Sound& sound, std::vector<unsigned char>& out, std::string& error);
// The first frame is a LAME info tag with the encoder delay and padding, so a gapless decoder
// returns exactly sound.frames() samples and a looping tune has no gap at its seam.
bool encodeMp3(const Sound& sound, std::vector<unsigned char>& out, std::string& error);
// Encodes by the file's extension (.ogg or .mp3) and writes the file, creating missing folders.
bool writeSound(const std::filesystem::path& file, const Sound& sound, std::string& error);

}  // namespace assetgen
