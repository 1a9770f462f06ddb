// image.h on SDL2_image.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>

#include "engine/render/image.h"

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

bool loadImageFile(const std::string& path, Image& out, std::string* error) {
    initDecoders();
    return surfaceToImage(IMG_Load(path.c_str()), out, error);
}

bool loadImageFromMemory(const void* data, size_t size, Image& out, std::string* error) {
    initDecoders();
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) {
        setError(error, SDL_GetError());
        return false;
    }
    return surfaceToImage(IMG_Load_RW(rw, 1), out, error);
}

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
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) setError(error, IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace eng
