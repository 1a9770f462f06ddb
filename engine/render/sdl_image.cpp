// image.h on SDL2_image.
#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/services/file_utils.h"

namespace eng {

namespace {

// SDL2_image initialises its decoders lazily, which is not thread-safe: do it once up front.
void initDecoders() {
    // Concurrent first callers wait here until IMG_Init has returned, so no decode can start
    // against half-initialised decoders. Its result is not looked at: a decoder that failed to
    // load shows up later as a null surface.
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

void setError(std::string* error, const char* text) {
    // A null message must not reach the string assignment, and an empty one would tell the caller
    // nothing, so both become the fallback text.
    if (error) *error = text && *text ? text : "unknown error";
}

// Takes ownership of `surface`.
bool surfaceToImage(SDL_Surface* surface, Image& out, std::string* error) {
    // A failed decode arrives as null, so callers can pass a decoder's result on unchecked.
    if (!surface) {
        setError(error, IMG_GetError());
        return false;
    }
    // RGBA32 means the bytes R, G, B, A in memory order on either endianness.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    // Freed before the result is tested, so the source is released on both paths.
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
    // SDL may pad its rows while Image packs them, hence the copy row by row. At 3 pixels wide a
    // row is 12 bytes; with a pitch of 16, row 2 is read from byte 32 and written to byte 24.
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    out.pixels.resize(row * rgba->h);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.pixels.data() + row * y, src + static_cast<size_t>(rgba->pitch) * y, row);
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

// --- PNG through libpng ---
// SDL2_image hands libpng its default handlers, which print every warning to stderr, and a read
// callback that ignores a short read. PNGs are decoded with libpng directly instead: warnings are
// gathered for the caller, errors end the decode, and a read past the end is an error.

// Everything the decode changes lives here, outside the frame that calls setjmp, so that nothing
// is left indeterminate when libpng jumps back on an error.
struct PngDecode {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;  // next byte libpng reads
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Plain buffers: nothing in a callback from libpng may allocate or throw.
    char error[200] = {};         // libpng's error message, copied before the jump
    char firstWarning[200] = {};  // the first warning word for word
    int warnings = 0;
    std::vector<png_bytep> rows;
};

void pngReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* d = static_cast<PngDecode*>(png_get_io_ptr(png));
    if (count > d->size - d->at) png_error(png, "read past the end of the file");
    std::memcpy(out, d->data + d->at, count);
    d->at += count;
}

[[noreturn]] void pngFail(png_structp png, png_const_charp message) {
    auto* d = static_cast<PngDecode*>(png_get_error_ptr(png));
    std::snprintf(d->error, sizeof d->error, "%s", message ? message : "cannot decode");
    png_longjmp(png, 1);
}

void pngWarn(png_structp png, png_const_charp message) {
    auto* d = static_cast<PngDecode*>(png_get_error_ptr(png));
    if (d->warnings++ == 0)
        std::snprintf(d->firstWarning, sizeof d->firstWarning, "%s", message ? message : "");
}

// Decodes into out as RGBA8; false with d.error set. Only plain data is touched between the
// setjmp and a possible jump back.
bool runPngDecode(PngDecode& d, Image& out, const ImageHeader& header) {
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_set_read_fn(d.png, &d, pngReadBytes);
    png_set_user_limits(d.png, kMaxImageSide, kMaxImageSide);
    // checkPngChunks has just checked the CRC of every chunk of these same bytes, so libpng
    // need not work them out again; nor the image data's own zlib checksum, which covers what
    // the CRCs of its chunks already do.
    png_set_crc_action(d.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(d.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(d.png, d.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(d.png, d.info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (width != header.width || height != header.height)
        png_error(d.png, "decoded size differs from the declared one");
    png_set_expand(d.png);  // palette and low-depth grey to 8 bits, tRNS to alpha
    png_set_strip_16(d.png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(d.png);
    png_set_add_alpha(d.png, 0xFF, PNG_FILLER_AFTER);  // no effect where alpha is there
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    const size_t row = size_t(width) * 4;
    if (png_get_rowbytes(d.png, d.info) != row) png_error(d.png, "unexpected decoded row size");
    out.pixels.assign(row * height, 0);
    d.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) d.rows[y] = out.pixels.data() + row * y;
    png_read_image(d.png, d.rows.data());
    png_read_end(d.png, nullptr);
    out.width = int(width);
    out.height = int(height);
    return true;
}

bool decodePng(const void* data, size_t size, const ImageHeader& header, Image& out,
               std::string* error, std::string* warning) {
    PngDecode d;
    d.data = static_cast<const uint8_t*>(data);
    d.size = size;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, pngFail, pngWarn);
    if (d.png) d.info = png_create_info_struct(d.png);
    if (!d.png || !d.info) {
        png_destroy_read_struct(d.png ? &d.png : nullptr, nullptr, nullptr);
        setError(error, "out of memory for the PNG decoder");
        return false;
    }
    Image decoded;
    const bool ok = runPngDecode(d, decoded, header);
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    if (!ok) {
        setError(error, d.error);
        return false;
    }
    if (warning) {
        *warning = d.warnings > 0 && !d.firstWarning[0] ? "unnamed warning" : d.firstWarning;
        if (d.warnings > 1)
            *warning += " (and " + std::to_string(d.warnings - 1) + " more warnings)";
    }
    decoded.edgesBled = header.edgesBled;
    out = std::move(decoded);
    return true;
}

}  // namespace

bool loadImageFromMemory(const void* data, size_t size, Image& out, std::string* error,
                         std::string* warning) {
    if (warning) warning->clear();
    ImageHeader header;
    if (!checkImageBeforeDecode(data, size, &header, error)) return false;
    if (header.format == ImageHeader::Format::Png)
        return decodePng(data, size, header, out, error, warning);
    initDecoders();
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) {
        setError(error, SDL_GetError());
        return false;
    }
    // SDL2_image silences libjpeg's messages and turns its errors into a null surface.
    SDL_Surface* surface = IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (surface &&
        (uint32_t(surface->w) != header.width || uint32_t(surface->h) != header.height)) {
        SDL_FreeSurface(surface);
        setError(error, "decoded size differs from the declared one");
        return false;
    }
    if (!surfaceToImage(surface, out, error)) return false;
    out.edgesBled = header.edgesBled;
    return true;
}

namespace {

// The PNG is encoded in memory and then written with checked system calls, so a full disk is
// reported rather than lost in a stdio buffer that nobody checks.
bool writeWholeFile(const std::string& path, const std::string& bytes, std::string* error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, std::strerror(errno));
        return false;
    }
    size_t done = 0;
    // A write may take fewer bytes than asked: if 4096 of 10000 go out, the next round starts at
    // byte 4096 with 5904 left. An interrupted call is simply repeated.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The message is built before close(), which may overwrite errno.
            setError(error, n < 0 ? std::strerror(errno) : "nothing was written");
            ::close(fd);
            return false;
        }
        done += size_t(n);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) {
        setError(error, std::strerror(errno));
        return false;
    }
    return true;
}

// --- PNG writing through libpng ---
// Screenshots are written while a script runs, so speed matters more than size: zlib's fastest
// level with run-length matching on "sub"-filtered rows is about seven times as fast as libpng's
// defaults on a frame of play, for files about a seventh larger.

struct PngEncode {
    std::string* out = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char error[200] = {};
};

void pngWriteBytes(png_structp png, png_bytep data, png_size_t count) {
    auto* e = static_cast<PngEncode*>(png_get_io_ptr(png));
    bool full = false;
    try {
        e->out->append(reinterpret_cast<const char*>(data), count);
    } catch (const std::bad_alloc&) {
        full = true;  // no jump out of a handler: it would leave the exception alive
    }
    if (full) png_error(png, "out of memory");
}

void pngFlushNothing(png_structp) {}

[[noreturn]] void pngEncodeFail(png_structp png, png_const_charp message) {
    auto* e = static_cast<PngEncode*>(png_get_error_ptr(png));
    std::snprintf(e->error, sizeof e->error, "%s", message ? message : "cannot encode");
    png_longjmp(png, 1);
}

void pngEncodeWarn(png_structp, png_const_charp) {}

bool runPngEncode(PngEncode& e, const Image& image) {
    if (setjmp(png_jmpbuf(e.png))) return false;
    png_set_write_fn(e.png, &e, pngWriteBytes, pngFlushNothing);
    png_set_IHDR(e.png, e.info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(e.png, 1);
    png_set_compression_strategy(e.png, Z_RLE);
    png_set_filter(e.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(e.png, e.info);
    const size_t row = size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        png_write_row(e.png, const_cast<png_bytep>(image.pixels.data() + row * size_t(y)));
    png_write_end(e.png, e.info);
    return true;
}

}  // namespace

bool encodeImagePng(const Image& image, std::string& png, std::string* error) {
    if (image.empty() ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) {
        setError(error, "empty image");
        return false;
    }
    png.clear();
    PngEncode e;
    e.out = &png;
    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &e, pngEncodeFail, pngEncodeWarn);
    if (e.png) e.info = png_create_info_struct(e.png);
    const bool ok = e.info && runPngEncode(e, image);
    if (!ok) {
        setError(error, e.png && e.info ? e.error : "out of memory");
        png.clear();
    }
    png_destroy_write_struct(e.png ? &e.png : nullptr, e.info ? &e.info : nullptr);
    return ok;
}

bool saveImagePng(const Image& image, const std::string& path, std::string* error) {
    std::string png;
    return encodeImagePng(image, png, error) && writeWholeFile(path, png, error);
}

}  // namespace eng
