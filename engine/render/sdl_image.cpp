// image.h on SDL2_image.
#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>

#include "engine/render/image.h"
#include "engine/services/file_utils.h"

namespace eng {

namespace {

// SDL2_image initialises its decoders lazily, which is not thread-safe: do it once up front.
void initDecoders() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

void setError(std::string* error, const char* text) {
    if (error) *error = text && *text ? text : "unknown error";
}
void setError(std::string* error, const std::string& text) {
    setError(error, text.c_str());
}

// Takes ownership of `surface`.
bool surfaceToImage(SDL_Surface* surface, Image& out, std::string* error) {
    if (!surface) {
        setError(error, IMG_GetError());
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
        setError(error, SDL_GetError());
        return false;
    }
    if (rgba->w <= 0 || rgba->h <= 0) {
        SDL_FreeSurface(rgba);
        setError(error, "image has no pixels");
        return false;
    }
    if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
    out.width = rgba->w;
    out.height = rgba->h;
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    out.pixels.resize(row * rgba->h);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.pixels.data() + row * y, src + static_cast<size_t>(rgba->pitch) * y, row);
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

uint32_t bigEndian32(const uint8_t* p) {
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
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                           marker != 0xC8 && marker != 0xCC;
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
                            std::to_string(kMaxImageSide) + " x " +
                            std::to_string(kMaxImageSide));
        return false;
    }
    return true;
}

bool loadImageFile(const std::string& path, Image& out, std::string* error) {
    std::string reason;
    std::optional<std::string> bytes = FileUtils::readFile(path, FileKind::Image, &reason);
    if (!bytes) {
        setError(error, reason.c_str());
        return false;
    }
    return loadImageFromMemory(bytes->data(), bytes->size(), out, error);
}

bool loadImageFromMemory(const void* data, size_t size, Image& out, std::string* error) {
    // The declared size is checked before any decoder sees the bytes: a 69-byte PNG can ask
    // for a terabyte of pixels.
    ImageHeader header;
    if (!readImageHeader(data, size, &header, error)) return false;
    if (size > static_cast<size_t>(INT_MAX)) {
        setError(error, "image file too large");
        return false;
    }
    initDecoders();
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) {
        setError(error, SDL_GetError());
        return false;
    }
    SDL_Surface* surface = header.format == ImageHeader::Format::Png ? IMG_LoadPNG_RW(rw)
                                                                     : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (surface && (uint32_t(surface->w) != header.width || uint32_t(surface->h) != header.height)) {
        SDL_FreeSurface(surface);
        setError(error, "decoded size differs from the declared one");
        return false;
    }
    return surfaceToImage(surface, out, error);
}

namespace {

// An SDL_RWops that gathers what is written into a string: the PNG is encoded in memory and
// then written with checked system calls, so a full disk is reported rather than lost in a
// stdio buffer that nobody checks.
size_t SDLCALL appendToString(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
    out->append(static_cast<const char*>(data), size * count);
    return count;
}
int SDLCALL closeStringWriter(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

bool writeWholeFile(const std::string& path, const std::string& bytes, std::string* error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, std::strerror(errno));
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            setError(error, n < 0 ? std::strerror(errno) : "nothing was written");
            ::close(fd);
            return false;
        }
        done += size_t(n);
    }
    if (::close(fd) != 0) {
        setError(error, std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

bool saveImagePng(const Image& image, const std::string& path, std::string* error) {
    if (image.empty() ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) {
        setError(error, "empty image");
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.pixels.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        setError(error, SDL_GetError());
        return false;
    }
    std::string png;
    SDL_RWops* rw = SDL_AllocRW();
    bool ok = rw != nullptr;
    if (rw) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
        rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
        rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        rw->write = appendToString;
        rw->close = closeStringWriter;
        rw->hidden.unknown.data1 = &png;
        ok = IMG_SavePNG_RW(surface, rw, 1) == 0;
        if (!ok) setError(error, IMG_GetError());
    } else {
        setError(error, SDL_GetError());
    }
    SDL_FreeSurface(surface);
    return ok && writeWholeFile(path, png, error);
}

}  // namespace eng
