// Encoding synthesised sounds: Ogg Vorbis through libvorbisenc and MP3 through LAME, mono or
// stereo at the sound's rate. Both are deterministic: the Ogg stream serial number is a constant
// and nothing carries a time stamp. Decoding them again, for the generator to check its peaks.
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
// Encodes by the file's extension (.ogg or .mp3).
bool encodeSound(const Sound& sound, const std::string& extension, std::vector<unsigned char>& out,
                 std::string& error);
// Decodes an encoded file (.ogg through libvorbisfile, .mp3 through libmpg123, gapless as the
// game's mixer plays it) into float samples, to measure what lossy coding made of a sound.
bool decodeSound(const std::vector<unsigned char>& bytes, const std::string& extension, Sound& out,
                 std::string& error);
// Encodes by the file's extension (.ogg or .mp3) and writes the file, creating missing folders.
bool writeSound(const std::filesystem::path& file, const Sound& sound, std::string& error);

}  // namespace assetgen
