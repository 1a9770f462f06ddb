// Image files: PNG and JPEG decoding into eng::Image (RGBA8, straight alpha), PNG writing for
// screenshots. Paths here are plain file-system paths; resource names go through FileUtils first.
//
// Decoding is safe on worker threads (the texture cache decodes there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/edge_bleed.h"
#include "engine/render/render_device.h"

namespace eng {

// Images larger than this on either side are refused before decoding (64 MiB of pixels).
constexpr uint32_t kMaxImageSide = 4096;

struct ImageHeader {
    enum class Format { Png, Jpeg };
    Format format = Format::Png;
    uint32_t width = 0;  // as declared in the file's header
    uint32_t height = 0;
    // Nothing left to bleed (see edge_bleed.h): a PNG that carries kBledEdgesChunk, or a JPEG,
    // which has no transparent texels. Set by checkImageBeforeDecode.
    bool edgesBled = false;
};
// The format and declared size of a PNG or JPEG; false, with the reason, for another format, a
// damaged header, no pixels or more than kMaxImageSide on a side.
bool readImageHeader(const void* data, size_t size, ImageHeader* header,
                     std::string* error = nullptr);

// What every decoder checks first: the header (readImageHeader), a file size its int lengths
// can hold and, for a PNG, every chunk: whole within the file, its CRC right, IHDR first, image
// data present and an IEND. False with the reason (which chunk, at which byte) in *error.
bool checkImageBeforeDecode(const void* data, size_t size, ImageHeader* header,
                            std::string* error = nullptr);

// PNG and JPEG only, read through the guarded read (FileUtils::readFile) and checked with
// readImageHeader before decoding. False, with the reason in *error, for a missing file or one
// that is not an acceptable image.
// A decoder's complaints about a file it could still decode (a bad colour profile, say) go to
// *warning, first one word for word and how many more there were, so that the caller can give
// them one log line with the file's name; empty when there were none.
bool loadImageFile(const std::string& path, Image& out, std::string* error = nullptr,
                   std::string* warning = nullptr);
bool loadImageFromMemory(const void* data, size_t size, Image& out, std::string* error = nullptr,
                         std::string* warning = nullptr);
// Writes the image as a PNG; false with the reason in *error.
bool saveImagePng(const Image& image, const std::string& path, std::string* error = nullptr);
// The PNG file's bytes in `png`, for a caller that writes them itself.
bool encodeImagePng(const Image& image, std::string& png, std::string* error = nullptr);

}  // namespace eng
