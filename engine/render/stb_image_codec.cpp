// image.h's decoding and PNG writing on stb_image and stb_image_write (the web build).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/render/image.h"
#include "engine/render/png_decoder.h"

namespace eng {

namespace {

// Decodes PNG and JPEG data into RGBA images, and encodes images back to PNG in memory or on disk.
// Decoding checks the header first, offers a PNG to the fast decoder and hands what that leaves to
// stb_image, whose result must match the header's size. Saving encodes the whole picture into a
// string before it opens the file. Failures return false with a reason, if the caller passed
// somewhere to put it.
void setError(std::string* error, const std::string& text) {
    if (error) *error = text.empty() ? "unknown error" : text;
}

// Output callback for stb_image_write; context is the string that encodeImagePng passes in.
void appendToString(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
}

}  // namespace

// Our own pictures go through the fast decoder (png_decoder.h); what it leaves, JPEGs and other
// kinds of PNG, stb_image decodes. Neither has warnings: each decodes or fails with a reason.
bool loadImageFromMemory(const void* data, size_t size, Image& out, std::string* error,
                         std::string* warning) {
    if (warning) warning->clear();
    ImageHeader header;
    if (!checkImageBeforeDecode(data, size, &header, error)) return false;
    if (header.format == ImageHeader::Format::Png) {
        const PngDecodeResult fast = decodePlainPng(data, size, out, error);
        // Failed is final; a result that is neither Failed nor Decoded falls through to stb_image.
        if (fast == PngDecodeResult::Failed) return false;
        if (fast == PngDecodeResult::Decoded) {
            out.edgesBled = header.edgesBled;
            return true;
        }
    }
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so the copy below counts four bytes a
    // texel; channels only receives the file's own count.
    stbi_uc* pixels = stbi_load_from_memory(static_cast<const stbi_uc*>(data),
                                            static_cast<int>(size), &width, &height, &channels, 4);
    if (!pixels) {
        setError(error, stbi_failure_reason() ? stbi_failure_reason() : "cannot decode");
        return false;
    }
    if (uint32_t(width) != header.width || uint32_t(height) != header.height) {
        stbi_image_free(pixels);
        setError(error, "decoded size differs from the declared one");
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    // Carried from the header, since createTexture uses it to decide whether the edges still need
    // bleeding.
    out.edgesBled = header.edgesBled;
    stbi_image_free(pixels);
    return true;
}

bool encodeImagePng(const Image& image, std::string& png, std::string* error) {
    // The buffer must hold every row, because the encoder reads width * height * 4 bytes from it.
    if (image.empty() ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) {
        setError(error, "empty image");
        return false;
    }
    png.clear();
    if (!stbi_write_png_to_func(appendToString, &png, image.width, image.height, 4,
                                image.pixels.data(), image.width * 4)) {
        setError(error, "cannot encode the PNG");
        return false;
    }
    return true;
}

bool saveImagePng(const Image& image, const std::string& path, std::string* error) {
    std::string png;
    // Encoding comes before O_TRUNC, so a picture that cannot be encoded leaves an existing file
    // untouched.
    if (!encodeImagePng(image, png, error)) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, std::strerror(errno));
        return false;
    }
    size_t done = 0;
    while (done < png.size()) {
        // write may take fewer bytes than offered, so the loop goes on from what was done.
        const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
        if (n <= 0) {
            // The reason is read before close, which may change errno.
            setError(error, n < 0 ? std::strerror(errno) : "nothing was written");
            ::close(fd);
            return false;
        }
        done += size_t(n);
    }
    // close can report a write error that came late, so its failure fails the save too.
    return ::close(fd) == 0 || (setError(error, std::strerror(errno)), false);
}

}  // namespace eng
