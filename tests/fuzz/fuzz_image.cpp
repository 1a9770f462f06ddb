// libFuzzer: the image reader, as the texture cache hands it a file's bytes. Each input is read
// twice: as it is, which mostly exercises the chunk walk (a mutation rarely keeps a CRC right),
// and with every whole chunk's CRC made right again, so that libpng sees what the walk lets
// through: odd lengths, chunk orders, palettes, depths, interlacing and broken image data.
// The fast PNG decoder reads both as well, CRCs unchecked, and wherever it and the reader both
// decode a file their pixels must be the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "engine/render/image.h"
#include "engine/render/png_decoder.h"

namespace {

uint32_t crc32Of(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The input with the CRC of every chunk that lies whole within it recomputed.
std::string withRightCrcs(const uint8_t* data, size_t size) {
    std::string png(reinterpret_cast<const char*>(data), size);
    auto* bytes = reinterpret_cast<uint8_t*>(png.data());
    for (size_t at = 8; size >= 12 && at <= size - 12;) {
        const size_t length = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 |
                              size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length > size - at - 12) break;
        const uint32_t crc = crc32Of(bytes + at + 4, length + 4);
        uint8_t* stored = bytes + at + 8 + length;
        stored[0] = uint8_t(crc >> 24), stored[1] = uint8_t(crc >> 16);
        stored[2] = uint8_t(crc >> 8), stored[3] = uint8_t(crc);
        at += 12 + length;
    }
    return png;
}

// The fast decoder's picture, whole, or nothing where it does not decode the file.
eng::Image decodeFast(const void* data, size_t size) {
    eng::Image image;
    std::string error;
    const eng::PngDecodeResult result = eng::decodePlainPng(data, size, image, &error);
    if (result == eng::PngDecodeResult::Failed && error.empty()) __builtin_trap();
    if (result != eng::PngDecodeResult::Decoded) return {};
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 4)
        __builtin_trap();
    return image;
}

size_t decode(const void* data, size_t size) {
    const eng::Image fast = decodeFast(data, size);
    eng::Image image;
    std::string error, warning;
    if (!eng::loadImageFromMemory(data, size, image, &error, &warning)) return error.size();
    if (!fast.empty() &&
        (fast.width != image.width || fast.height != image.height || fast.pixels != image.pixels))
        __builtin_trap();
    // A decoded image is whole: every pixel there, of the size its header declared.
    eng::ImageHeader header;
    if (!eng::readImageHeader(data, size, &header) || uint32_t(image.width) != header.width ||
        uint32_t(image.height) != header.height ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 4)
        __builtin_trap();
    return image.pixels.size() + warning.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogLevel(eng::LogLevel::None);
    size_t sum = decode(data, size);
    const std::string mended = withRightCrcs(data, size);
    sum += decode(mended.data(), mended.size());
    return sum == size_t(-1) ? 1 : 0;
}
