// A fast decoder for the plain PNGs the asset generator writes: 8 bits a channel, not
// interlaced, RGBA, RGB, grey, grey with alpha or a palette. It inflates and unfilters the image
// data itself, straight into Image::pixels, with none of a general decoder's per-byte steps.
//
// Anything else it answers NotMine for, so that the caller hands the file to its general decoder
// unchanged. It does not check chunk CRCs (checkImageBeforeDecode has done so), nor the zlib
// stream's Adler-32, which covers what those CRCs already do; it does check everything it reads,
// so that a damaged file fails with a reason and never leads it outside the bytes it was given
// or the pixels it writes.
#pragma once

#include <cstddef>
#include <string>

#include "engine/render/render_device.h"

namespace eng {

enum class PngDecodeResult {
    Decoded,  // `out` holds the picture, RGBA8
    NotMine,  // a kind of PNG this decoder leaves to another; `out` untouched
    Failed,   // damaged; the reason is in *error, `out` untouched
};

// Decodes the PNG file in data..data+size. Sets out.width, out.height and out.pixels only;
// edgesBled is the caller's.
PngDecodeResult decodePlainPng(const void* data, size_t size, Image& out,
                               std::string* error = nullptr);

}  // namespace eng
