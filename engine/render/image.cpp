// image.h: what every build shares, the checks made before any decoder sees the bytes.
#include <array>
#include <climits>
#include <cstring>
#include <optional>

#include "engine/render/image.h"
#include "engine/services/file_utils.h"

namespace eng {

namespace {

// Callers may pass a null error; an empty reason becomes "unknown error", so a failure never
// reports a blank text.
void setError(std::string* error, const std::string& text) {
    if (error) *error = text.empty() ? "unknown error" : text;
}

uint32_t bigEndian32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A JPEG's size sits in its first start-of-frame segment; walk the segments up to it.
bool jpegSize(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height) {
    size_t at = 2;  // after FF D8
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return false;
        uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length field
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2) return false;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || at + 9 > size) return false;
            *height = uint32_t(data[at + 5]) << 8 | data[at + 6];
            *width = uint32_t(data[at + 7]) << 8 | data[at + 8];
            return true;
        }
        at += 2 + length;
    }
    return false;
}

// The CRC-32 of PNG chunks (the zlib polynomial), eight bytes a step ("slicing by 8"): table k
// holds the CRC of a byte followed by k zero bytes, so the eight bytes of a word are looked up
// independently and their parts combined, instead of one dependent lookup per byte.
uint32_t crc32Of(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const auto kTables = [] {
        std::array<std::array<uint32_t, 256>, 8> tables{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            tables[0][n] = c;
        }
        for (uint32_t n = 0; n < 256; ++n)
            for (size_t k = 1; k < 8; ++k)
                tables[k][n] = tables[0][tables[k - 1][n] & 0xFF] ^ (tables[k - 1][n] >> 8);
        return tables;
    }();
    const auto& t = kTables;
    crc = ~crc;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const uint8_t* p = data + i;
        const uint32_t low = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                    uint32_t(p[3]) << 24);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^
              t[4][low >> 24] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; i < size; ++i) crc = t[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::string chunkName(const uint8_t* type) {
    return std::string(reinterpret_cast<const char*>(type), 4);
}

// Every chunk of a PNG, walked before libpng or stb_image sees the file: each one whole within
// the file, a length the format allows, a type of four letters, its CRC right; IHDR first, image
// data present, IEND last. libpng fed a chunk that runs past the end of the bytes it was given
// can loop on stale bytes for good, so nothing that could lead it there gets through. The walk
// also notes the generator's mark of a bled picture (an empty kBledEdgesChunk) in *bled.
bool checkPngChunks(const uint8_t* data, size_t size, bool* bled, std::string* error) {
    constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;  // lengths are 31-bit
    size_t at = 8;                                     // after the signature
    bool sawImageData = false;
    for (int index = 0;; ++index) {
        if (size - at < 8) {
            setError(error,
                     "PNG cut off at byte " + std::to_string(size) + " before its IEND chunk");
            return false;
        }
        const uint32_t length = bigEndian32(data + at);
        const uint8_t* type = data + at + 4;
        for (int i = 0; i < 4; ++i) {
            const uint8_t c = type[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
                setError(error, "PNG chunk at byte " + std::to_string(at) +
                                    " has no valid type (damaged or cut off)");
                return false;
            }
        }
        const std::string name = chunkName(type);
        if (length > kMaxChunkLength || length > size - at - 8 || size - at - 8 - length < 4) {
            setError(error, "PNG chunk " + name + " at byte " + std::to_string(at) + " declares " +
                                std::to_string(length) + " bytes, past the end of the file (" +
                                std::to_string(size) + " bytes)");
            return false;
        }
        const uint32_t stored = bigEndian32(data + at + 8 + length);
        if (crc32Of(type, size_t(length) + 4) != stored) {
            setError(error, "PNG chunk " + name + " at byte " + std::to_string(at) +
                                " fails its CRC check");
            return false;
        }
        if (index == 0 && (name != "IHDR" || length != 13)) {
            setError(error, "PNG without its IHDR header");
            return false;
        }
        if (index > 0 && name == "IHDR") {
            setError(error, "PNG with a second IHDR chunk at byte " + std::to_string(at));
            return false;
        }
        sawImageData = sawImageData || name == "IDAT";
        if (length == 0 && name == kBledEdgesChunk) *bled = true;
        at += 12 + size_t(length);
        if (name == "IEND") break;  // what follows the end is never read
    }
    if (!sawImageData) {
        setError(error, "PNG without image data (no IDAT chunk)");
        return false;
    }
    return true;
}

}  // namespace

bool readImageHeader(const void* bytes, size_t size, ImageHeader* header, std::string* error) {
    const auto* data = static_cast<const uint8_t*>(bytes);
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) {
        // The first chunk must be IHDR: length 13, then width and height, big-endian.
        if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) {
            setError(error, "PNG without its IHDR header");
            return false;
        }
        header->format = ImageHeader::Format::Png;
        header->width = bigEndian32(data + 16);
        header->height = bigEndian32(data + 20);
    } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        header->format = ImageHeader::Format::Jpeg;
        if (!jpegSize(data, size, &header->width, &header->height)) {
            setError(error, "JPEG without a readable frame header");
            return false;
        }
    } else {
        setError(error, "not a PNG or JPEG image");
        return false;
    }
    if (header->width == 0 || header->height == 0) {
        setError(error, "image declares no pixels");
        return false;
    }
    if (header->width > kMaxImageSide || header->height > kMaxImageSide) {
        setError(error, "image declares " + std::to_string(header->width) + " x " +
                            std::to_string(header->height) + " pixels, over the limit of " +
                            std::to_string(kMaxImageSide) + " x " + std::to_string(kMaxImageSide));
        return false;
    }
    return true;
}

bool checkImageBeforeDecode(const void* data, size_t size, ImageHeader* header,
                            std::string* error) {
    // The declared size is checked before any decoder sees the bytes: a 69-byte PNG can ask
    // for a terabyte of pixels.
    if (!readImageHeader(data, size, header, error)) return false;
    if (size > static_cast<size_t>(INT_MAX)) {
        setError(error, "image file too large");
        return false;
    }
    header->edgesBled = header->format == ImageHeader::Format::Jpeg;
    if (header->format == ImageHeader::Format::Png &&
        !checkPngChunks(static_cast<const uint8_t*>(data), size, &header->edgesBled, error))
        return false;
    return true;
}

bool loadImageFile(const std::string& path, Image& out, std::string* error, std::string* warning) {
    std::string reason;
    std::optional<std::string> bytes = FileUtils::readFile(path, FileKind::Image, &reason);
    if (!bytes) {
        setError(error, reason.c_str());
        return false;
    }
    return loadImageFromMemory(bytes->data(), bytes->size(), out, error, warning);
}

}  // namespace eng
