// Image files: PNG and JPEG decoding into eng::Image (RGBA8, straight alpha), PNG writing for
// screenshots. Paths here are plain file-system paths; resource names go through FileUtils first.
//
// Decoding is safe on worker threads (the texture cache decodes there).
#pragma once

#include <cstddef>
#include <string>

#include "engine/render/render_device.h"

namespace eng {

// False, with the decoder's reason in *error, for a missing file or one that is not an image.
bool loadImageFile(const std::string& path, Image& out, std::string* error = nullptr);
bool loadImageFromMemory(const void* data, size_t size, Image& out, std::string* error = nullptr);
// Writes the image as a PNG; false with the reason in *error.
bool saveImagePng(const Image& image, const std::string& path, std::string* error = nullptr);

}  // namespace eng
