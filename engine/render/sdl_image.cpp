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

}  // namespace

bool loadImageFromMemory(const void* data, size_t size, Image& out, std::string* error) {
    ImageHeader header;
    if (!checkImageBeforeDecode(data, size, &header, error)) return false;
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

bool encodeImagePng(const Image& image, std::string& png, std::string* error) {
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
    png.clear();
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
    return ok;
}

bool saveImagePng(const Image& image, const std::string& path, std::string* error) {
    std::string png;
    return encodeImagePng(image, png, error) && writeWholeFile(path, png, error);
}

}  // namespace eng
