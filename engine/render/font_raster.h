// TrueType text rasterised into images: what TrueType labels draw (SDL2_ttf on the desktop,
// stb_truetype in the web build). Main thread only.
//
// Fonts are opened once per (file, pixel size) and kept; a file that cannot be opened is
// remembered too, so it is not retried (and logged) on every change of a label's text.
#pragma once

#include <string>

#include "engine/render/render_device.h"

namespace eng {

// Renders UTF-8 `text` in white (colour it when drawing), anti-aliased, `pixelSize` pixels per
// em; '\n' starts a new line, lines are centred. An empty text gives an empty image and true.
// False, with the reason in *error, when the font cannot be opened or the text rendered.
bool renderTextImage(const std::string& fontPath, int pixelSize, const std::string& text,
                     Image& out, std::string* error = nullptr);
// Size in pixels that renderTextImage gives the text (lines: the widest, times the line
// height); false with the reason when the font cannot be opened.
bool measureText(const std::string& fontPath, int pixelSize, const std::string& text, int* width,
                 int* height, std::string* error = nullptr);

}  // namespace eng
