/*
 * Turns lines of text into coloured triangles, one small square for each lit font pixel, over a
 * dark backing rectangle. queue() sizes that rectangle with measure(), looks up each character's
 * bitmap and gathers everything in one vertex list, handed to the renderer in a single call. Both
 * work from the same cell constants, so panel and text stay matched; nothing is kept between
 * calls.
 */
#include "engine/render/debug_text.h"

#include <algorithm>

#include "engine/render/renderer.h"

namespace eng {

namespace {

constexpr int kGlyphW = 3, kGlyphH = 5;
// One font pixel of gap separates characters and two separate lines, giving a 4 x 7 cell.
// measure() takes the last gap off again as a literal 1 and 2, which must change along with these.
constexpr int kAdvance = kGlyphW + 1, kLineHeight = kGlyphH + 2;
constexpr int kMargin = 2;  // font pixels of panel around the text

struct Glyph {
    char c;
    const char* rows[5];  // top to bottom, '#' lit
};

const Glyph kGlyphs[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", "###", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", "..#", "..#", "..#"}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {'.', {"...", "...", "...", "...", ".#."}}, {':', {"...", ".#.", "...", ".#.", "..."}},
    {'/', {"..#", "..#", ".#.", "#..", "#.."}}, {'%', {"#.#", "..#", ".#.", "#..", "#.#"}},
    {'-', {"...", "...", "###", "...", "..."}}, {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'B', {"##.", "#.#", "##.", "#.#", "##."}}, {'C', {"###", "#..", "#..", "#..", "###"}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}}, {'E', {"###", "#..", "###", "#..", "###"}},
    {'F', {"###", "#..", "###", "#..", "#.."}}, {'G', {"###", "#..", "#.#", "#.#", "###"}},
    {'H', {"#.#", "#.#", "###", "#.#", "#.#"}}, {'I', {"###", ".#.", ".#.", ".#.", "###"}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {"###", "#.#", "#.#", "#.#", "###"}}, {'P', {"###", "#.#", "###", "#..", "#.."}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}}, {'S', {"###", "#..", "###", "..#", "###"}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}}, {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
};

// Null for a blank or a character without a bitmap, after folding a to z to capitals.
const Glyph* glyphOf(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

// Two triangles sharing a diagonal, six vertices without indices, both wound the same way.
void addRect(std::vector<Vertex>& out, float x0, float y0, float x1, float y1, Color4B c) {
    out.push_back({x0, y0, c, 0, 0});
    out.push_back({x1, y0, c, 0, 0});
    out.push_back({x0, y1, c, 0, 0});
    out.push_back({x0, y1, c, 0, 0});
    out.push_back({x1, y0, c, 0, 0});
    out.push_back({x1, y1, c, 0, 0});
}

}  // namespace

Size DebugText::measure(const std::vector<std::string>& lines, float pixel) {
    size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    // Length is in bytes, so a multi-byte UTF-8 character takes several cells. Five characters at
    // pixel 2 give (5 * 4 - 1 + 4) * 2 = 46 points; an empty list still measures 3 x 2 font
    // pixels.
    const float w = float(longest) * kAdvance - 1.f + 2.f * kMargin;
    const float h = float(lines.size()) * kLineHeight - 2.f + 2.f * kMargin;
    return {std::max(w, 0.f) * pixel, std::max(h, 0.f) * pixel};
}

void DebugText::queue(Renderer& renderer, float globalZ, const std::vector<std::string>& lines,
                      Vec2 topLeft, float pixel, Color4B color) {
    std::vector<Vertex> v;
    const Size panel = measure(lines, pixel);
    // The panel goes in first so that the glyphs, later in the same list, are drawn over it.
    addRect(v, topLeft.x, topLeft.y - panel.height, topLeft.x + panel.width, topLeft.y,
            Color4B{0, 0, 0, 160});
    for (size_t line = 0; line < lines.size(); ++line) {
        const float top = topLeft.y - (kMargin + float(line) * kLineHeight) * pixel;
        for (size_t i = 0; i < lines[line].size(); ++i) {
            const Glyph* glyph = glyphOf(lines[line][i]);
            // The cell stays empty but keeps its width, since left comes from the index i.
            if (!glyph) continue;
            const float left = topLeft.x + (kMargin + float(i) * kAdvance) * pixel;
            for (int r = 0; r < kGlyphH; ++r)
                for (int c = 0; c < kGlyphW; ++c) {
                    if (glyph->rows[r][c] != '#') continue;
                    const float x = left + float(c) * pixel, y = top - float(r) * pixel;
                    addRect(v, x, y - pixel, x + pixel, y, color);
                }
        }
    }
    renderer.addTriangles(globalZ, nullptr, v);
}

}  // namespace eng
