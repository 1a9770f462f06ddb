/*
 * Turns UTF-8 text into white RGBA pixels, and measures it, through SDL_ttf. Both entry points get
 * their font from openFont, which keeps one entry per path and pixel size and takes the file's
 * contents from fontBytes, which keeps one copy per path. Neither map has a lock, so calls must
 * not overlap.
 */
#include "engine/render/font_raster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "engine/services/file_utils.h"

namespace eng {

namespace {

struct OpenFont {
    TTF_Font* font = nullptr;  // null when the file could not be opened
    std::string error;
    // The file's bytes: TTF reads glyphs from them for as long as the font is open.
    std::shared_ptr<const std::string> bytes;
};

// Each font file is read once (through the guarded read) and shared by all its sizes.
std::shared_ptr<const std::string> fontBytes(const std::string& path, std::string* error) {
    // Allocated and never freed, so the bytes stay in place under the fonts reading them. A failed
    // read is not stored here: another size of the same path tries the file again.
    static auto* files = new std::map<std::string, std::shared_ptr<const std::string>>();
    if (auto it = files->find(path); it != files->end()) return it->second;
    std::optional<std::string> bytes = FileUtils::readFile(path, FileKind::Font, error);
    if (!bytes) return nullptr;
    auto shared = std::make_shared<const std::string>(std::move(*bytes));
    files->emplace(path, shared);
    return shared;
}

// Fonts stay open for the life of the process, as TTF itself does.
std::map<std::pair<std::string, int>, OpenFont>& fonts() {
    static auto* cache = new std::map<std::pair<std::string, int>, OpenFont>();
    return *cache;
}

// A failure is stored with its error, so asking again for that path and size repeats the error
// without a new attempt. Map entries do not move when others are added, so the returned reference
// stays valid.
const OpenFont& openFont(const std::string& path, int pixelSize) {
    auto key = std::make_pair(path, pixelSize);
    auto it = fonts().find(key);
    if (it != fonts().end()) return it->second;
    OpenFont entry;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        entry.error = TTF_GetError();
    } else if (path.empty()) {
        entry.error = "no such file under the resource root";
    } else if ((entry.bytes = fontBytes(path, &entry.error))) {
        // The stream takes an int length and reads the bytes in place. Moving the entry into the
        // map moves only the shared pointer, not the string. The 1 passed below makes TTF close
        // the stream itself.
        SDL_RWops* rw = entry.bytes->size() <= size_t(INT_MAX)
                            ? SDL_RWFromConstMem(entry.bytes->data(), int(entry.bytes->size()))
                            : nullptr;
        entry.font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
        if (!entry.font)
            entry.error = TTF_GetError();
        else
            TTF_SetFontWrappedAlign(entry.font, TTF_WRAPPED_ALIGN_CENTER);
    }
    return fonts().emplace(std::move(key), std::move(entry)).first->second;
}

}  // namespace

bool renderTextImage(const std::string& fontPath, int pixelSize, const std::string& text,
                     Image& out, std::string* error) {
    out = Image{};
    const OpenFont& font = openFont(fontPath, pixelSize < 1 ? 1 : pixelSize);
    if (!font.font) {
        if (error) *error = font.error;
        return false;
    }
    // Succeeds with a 0 x 0 image, as SDL_ttf treats text of zero width as an error. The font is
    // checked first, so a bad one still fails.
    if (text.empty()) return true;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = text.find('\n') == std::string::npos
                               ? TTF_RenderUTF8_Blended(font.font, text.c_str(), white)
                               : TTF_RenderUTF8_Blended_Wrapped(font.font, text.c_str(), white, 0);
    if (!surface) {
        if (error) *error = TTF_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    // Image rows are packed but surface rows may be padded: at width 3 a row is 12 bytes while the
    // pitch can be 16, hence the copy row by row.
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    out.pixels.resize(row * rgba->h);
    if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(
            out.pixels.data() + row * y,
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(rgba->pitch) * y, row);
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool measureText(const std::string& fontPath, int pixelSize, const std::string& text, int* width,
                 int* height, std::string* error) {
    *width = *height = 0;
    const OpenFont& font = openFont(fontPath, pixelSize < 1 ? 1 : pixelSize);
    if (!font.font) {
        if (error) *error = font.error;
        return false;
    }
    if (text.empty()) return true;
    int lines = 0;
    size_t start = 0;
    // An empty line adds height but no width: "ab\n" gives "ab", then an empty rest, so two line
    // skips high and as wide as "ab".
    for (;;) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(font.font, line.c_str(), &w, &h) == 0 && w > *width)
            *width = w;
        ++lines;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    *height = lines == 1 ? TTF_FontHeight(font.font) : lines * TTF_FontLineSkip(font.font);
    return true;
}

}  // namespace eng
