// font_raster.h on stb_truetype (the web build): the same font file as the desktop, the same
// metrics (an em of pixelSize pixels, one line as high as ascent to descent, lines apart by
// that plus the font's line gap), white glyphs with their coverage as alpha.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include "engine/render/font_raster.h"
#include "engine/services/file_utils.h"

namespace eng {

namespace {

// Turns text into a white RGBA picture whose alpha is the glyph coverage. Both entry points fetch
// the font through openFont, which keeps the parsed font or the reason it failed, then derive
// pixel metrics and split the text into lines of code points. renderTextImage first calls
// measureText to learn the picture's size, then repeats the same pen arithmetic while drawing, so
// a change to advances or kerning has to be made in both lineWidth and the drawing loop or the
// lines will no longer fit.
struct OpenFont {
    std::string bytes;  // stb_truetype reads the glyphs from them for as long as the font lives
    stbtt_fontinfo info{};
    bool ok = false;
    std::string error;
};

// Each font file is read once, through the guarded read, and kept for the life of the process.
const OpenFont& openFont(const std::string& path) {
    static auto* fonts = new std::map<std::string, std::unique_ptr<OpenFont>>();
    auto it = fonts->find(path);
    if (it != fonts->end()) return *it->second;
    auto font = std::make_unique<OpenFont>();
    if (path.empty()) {
        // This entry is stored like the others, so an empty path, or a file that could not be read
        // or parsed, gives the same error on later calls without another attempt.
        font->error = "no such file under the resource root";
    } else if (std::optional<std::string> bytes =
                   FileUtils::readFile(path, FileKind::Font, &font->error)) {
        font->bytes = std::move(*bytes);
        // Taken after the move, because info keeps this pointer: it has to point into the string
        // owned by the stored OpenFont, whose heap address stays put when the unique_ptr goes into
        // the map.
        const auto* data = reinterpret_cast<const unsigned char*>(font->bytes.data());
        // Index 0 picks the first font when the file is a collection; a negative offset means the
        // data is not recognised as a font.
        const int offset = stbtt_GetFontOffsetForIndex(data, 0);
        font->ok = offset >= 0 && stbtt_InitFont(&font->info, data, offset) != 0;
        if (!font->ok) font->error = "not a TrueType font";
    }
    return *fonts->emplace(path, std::move(font)).first->second;
}

// UTF-8 to code points; a byte that starts no valid sequence reads as U+FFFD.
std::vector<uint32_t> codePoints(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the number of continuation bytes, and -1 marks a byte
        // that cannot lead. For C3 A9, C3 >> 5 is 6, so one byte follows; the lead contributes 3,
        // and 3 << 6 | 0x29 gives U+00E9.
        int extra = c < 0x80           ? 0
                    : (c >> 5) == 0x6  ? 1
                    : (c >> 4) == 0xE  ? 2
                    : (c >> 3) == 0x1E ? 3
                                       : -1;
        uint32_t code = extra == 0   ? c
                        : extra == 1 ? (c & 0x1F)
                        : extra == 2 ? (c & 0x0F)
                                     : (c & 0x07);
        // Testing extra first keeps -1 from being converted to a huge size_t; the second test
        // rejects a sequence cut off by the end of the text.
        bool valid = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            // Steps over one byte, not the whole expected sequence, so E2 followed by 'A' yields
            // U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

struct Metrics {
    float scale = 1.f;
    int ascent = 0;    // pixels above the baseline
    int height = 0;    // of one line
    int lineSkip = 0;  // from one baseline to the next
};

// Ascent rounds up and descent, negative below the baseline, rounds down, so a line's height
// covers both in full. With scale 0.02, ascent 810, descent -220 and gap 90, the ascent is 17
// (from 16.2), the height 17 + 5 = 22 and the line skip 22 + 2 = 24.
Metrics metricsOf(const OpenFont& font, int pixelSize) {
    Metrics m;
    m.scale = stbtt_ScaleForMappingEmToPixels(&font.info, static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &gap);
    m.ascent = static_cast<int>(std::ceil(ascent * m.scale));
    m.height = m.ascent - static_cast<int>(std::floor(descent * m.scale));
    m.lineSkip = m.height + static_cast<int>(std::lround(gap * m.scale));
    return m;
}

std::vector<std::vector<uint32_t>> splitLines(const std::string& text) {
    // Starts with one line, so the result is not empty even for empty text; "a\n" gives two lines,
    // the second empty.
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t code : codePoints(text)) {
        if (code == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(code);
    }
    return lines;
}

// Pen advance of a line in pixels, kerning included.
float lineWidth(const OpenFont& font, const Metrics& m, const std::vector<uint32_t>& line) {
    float x = 0.f;
    for (size_t i = 0; i < line.size(); ++i) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font.info, static_cast<int>(line[i]), &advance, &bearing);
        x += advance * m.scale;
        // Kerning belongs to a pair, so the last character has none to add.
        if (i + 1 < line.size())
            x += m.scale * stbtt_GetCodepointKernAdvance(&font.info, static_cast<int>(line[i]),
                                                         static_cast<int>(line[i + 1]));
    }
    return x;
}

}  // namespace

bool measureText(const std::string& fontPath, int pixelSize, const std::string& text, int* width,
                 int* height, std::string* error) {
    *width = *height = 0;
    const OpenFont& font = openFont(fontPath);
    if (!font.ok) {
        if (error) *error = font.error;
        return false;
    }
    if (text.empty()) return true;
    const Metrics m = metricsOf(font, std::max(pixelSize, 1));
    const auto lines = splitLines(text);
    for (const auto& line : lines)
        *width = std::max(*width, static_cast<int>(std::ceil(lineWidth(font, m, line))));
    *height = lines.size() == 1 ? m.height : static_cast<int>(lines.size()) * m.lineSkip;
    return true;
}

bool renderTextImage(const std::string& fontPath, int pixelSize, const std::string& text,
                     Image& out, std::string* error) {
    out = Image{};
    int width = 0, height = 0;
    if (!measureText(fontPath, pixelSize, text, &width, &height, error)) return false;
    // Text with no width, such as a lone newline, succeeds and leaves the image empty.
    if (text.empty() || width <= 0 || height <= 0) return true;
    const OpenFont& font = openFont(fontPath);
    const Metrics m = metricsOf(font, std::max(pixelSize, 1));
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * height, 0);
    std::vector<unsigned char> glyph;
    const auto lines = splitLines(text);
    for (size_t l = 0; l < lines.size(); ++l) {
        const auto& line = lines[l];
        // Centres each line in the widest one: a 60 pixel line in a 100 pixel picture starts at
        // 20.
        float x = (static_cast<float>(width) - lineWidth(font, m, line)) * 0.5f;
        const int baseline = m.ascent + static_cast<int>(l) * m.lineSkip;
        for (size_t i = 0; i < line.size(); ++i) {
            const int code = static_cast<int>(line[i]);
            // The pen keeps its fraction between glyphs. The whole part places the bitmap and the
            // fraction goes to the rasteriser, so spacing does not drift by rounding; box and
            // bitmap must be given the same shift.
            const float shift = x - std::floor(x);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBoxSubpixel(&font.info, code, m.scale, m.scale, shift, 0.f, &x0,
                                                &y0, &x1, &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            // A space has an empty box: nothing is drawn, but the pen still advances below.
            if (gw > 0 && gh > 0) {
                glyph.assign(static_cast<size_t>(gw) * gh, 0);
                stbtt_MakeCodepointBitmapSubpixel(&font.info, glyph.data(), gw, gh, gw, m.scale,
                                                  m.scale, shift, 0.f, code);
                const int left = static_cast<int>(std::floor(x)) + x0;
                const int top = baseline + y0;
                for (int gy = 0; gy < gh; ++gy) {
                    const int py = top + gy;
                    // The picture is sized from advances and line metrics, not from ink, so a
                    // glyph that reaches outside it is clipped here.
                    if (py < 0 || py >= height) continue;
                    for (int gx = 0; gx < gw; ++gx) {
                        const int px = left + gx;
                        if (px < 0 || px >= width) continue;
                        uint8_t& dst = coverage[static_cast<size_t>(py) * width + px];
                        // Boxes of neighbouring glyphs can overlap; taking the larger coverage
                        // keeps the empty corner of one from erasing the edge of another.
                        dst = std::max(dst, glyph[static_cast<size_t>(gy) * gw + gx]);
                    }
                }
            }
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font.info, code, &advance, &bearing);
            x += advance * m.scale;
            if (i + 1 < line.size())
                x += m.scale *
                     stbtt_GetCodepointKernAdvance(&font.info, code, static_cast<int>(line[i + 1]));
        }
    }
    out.width = width;
    out.height = height;
    out.pixels.resize(coverage.size() * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        // Colour is white even where coverage is 0, so filtering at the edges mixes in no dark
        // fringe.
        out.pixels[i * 4 + 0] = out.pixels[i * 4 + 1] = out.pixels[i * 4 + 2] = 255;
        out.pixels[i * 4 + 3] = coverage[i];
    }
    return true;
}

}  // namespace eng
