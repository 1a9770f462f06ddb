#include "engine/scene/sprite_frame_cache.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/base/log.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/services/file_utils.h"

namespace eng {

namespace {

// The largest picture a frame may stand for, and the farthest its trimmed part may sit from its
// centre: no image is larger than this either.
constexpr double kMostFrameSide = kMaxImageSide;

// Reads the numbers of "{{x,y},{w,h}}" (count 4) or "{x,y}" (count 2), spaces allowed between
// the parts. False, with the reason, when the text has another shape or a number is not finite
// (NaN, an infinity, or too large for a float, as 1e39).
bool parseBraced(const std::string& text, double* out, int count, std::string* why) {
    const char* p = text.c_str();
    auto skipSpaces = [&] {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    };
    auto expect = [&](char c) {
        skipSpaces();
        if (*p != c) return false;
        ++p;
        return true;
    };
    auto number = [&](double* value) {
        skipSpaces();
        // A whole number, as nearly every field of a sheet is, is read here: the web build's
        // strtod works in a software long double and costs its start-up tens of milliseconds.
        // At most 15 digits, so the double is exact; anything with a fraction, an exponent or
        // a hex prefix goes to strtod.
        const bool negative = *p == '-';
        const char* digits = p + (negative || *p == '+');
        const char* after = digits;
        long long whole = 0;
        while (*after >= '0' && *after <= '9' && after - digits < 16)
            whole = whole * 10 + (*after++ - '0');
        const bool plain = after > digits && after - digits <= 15 && *after != '.' &&
                           *after != 'e' && *after != 'E' && *after != 'x' && *after != 'X' &&
                           !(*after >= '0' && *after <= '9');
        if (plain) {
            *value = negative ? -double(whole) : double(whole);
            p = after;
            return true;
        }
        // strtod rather than from_chars: the web build's C++ library has no floating-point
        // from_chars. The text is NUL-terminated; an overflow reads as an infinity, refused below.
        char* end = nullptr;
        *value = std::strtod(p, &end);
        if (end == p) return false;
        p = end;
        return true;
    };
    const bool pairs = count == 4;
    bool shaped = expect('{');
    for (int i = 0; shaped && i < count; ++i) {
        if (pairs && i % 2 == 0)
            shaped = (i == 0 || expect(',')) && expect('{');
        else if (i > 0)
            shaped = expect(',');
        if (shaped) {
            shaped = number(&out[i]);
            if (shaped && !(std::isfinite(out[i]) && std::fabs(out[i]) <= FLT_MAX)) {
                *why =
                    "holds " + printable(std::string_view(text)) + ", a number that is not finite";
                return false;
            }
        }
        if (shaped && pairs && i % 2 == 1) shaped = expect('}');
    }
    shaped = shaped && expect('}');
    skipSpaces();
    if (!shaped || *p != '\0') {
        *why = "\"" + printable(text) + "\" is not " + (pairs ? "{{x,y},{w,h}}" : "{x,y}");
        return false;
    }
    return true;
}

std::string formatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Presence decides, not content: when `key` exists its value is returned even if it is unusable,
// and `other` is not tried.
const Value* firstOf(const ValueMap& map, const char* key, const char* other) {
    if (auto it = map.find(key); it != map.end()) return &it->second;
    if (auto it = map.find(other); it != map.end()) return &it->second;
    return nullptr;
}

// Keeps the trailing slash, so a file name can be appended directly; a path without a folder gives
// an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "v1.2/sheet" becomes "v1.2/sheet.png",
    // while "ui/sheet.plist" becomes "ui/sheet.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".png";
    return path.substr(0, dot) + ".png";
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static auto* cache = new SpriteFrameCache();
    return cache;
}

int SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addFrames(plist, nullptr);
}

int SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                              const std::string& textureFile) {
    return addFrames(plist, &textureFile);
}

int SpriteFrameCache::addFrames(const std::string& plist, const std::string* textureFile) {
    const ValueMap root = FileUtils::getInstance()->getValueMapFromFile(plist);
    auto framesIt = root.find("frames");
    if (framesIt == root.end() || framesIt->second.getType() != Value::Type::Map) {
        ENG_ERROR("sprite sheet %s: no \"frames\" dictionary; no frames added", plist.c_str());
        return 0;
    }
    std::string image;
    if (textureFile) {
        image = *textureFile;
    } else {
        std::string name;
        if (auto meta = root.find("metadata"); meta != root.end())
            name = valueString(meta->second.asValueMap(), "textureFileName");
        image = name.empty() ? withPngExtension(plist) : folderOf(plist) + name;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(image);
    if (!texture) {
        ENG_ERROR("sprite sheet %s: its image %s cannot be loaded; no frames added", plist.c_str(),
                  image.c_str());
        return 0;
    }
    // A sheet read again (the loading screen comes back) tells its bad frames only once.
    const bool log =
        m_reportedSheets.insert(FileUtils::getInstance()->getResourceRoot() + '\n' + plist).second;
    std::vector<SheetFrame> read =
        readSheetFrames(framesIt->second.asValueMap(), texture->getPixelsWide(),
                        texture->getPixelsHigh(), plist, log);
    std::vector<std::string>& names = m_framesOfSheet[plist];
    names.clear();
    for (const SheetFrame& f : read) {
        addSpriteFrame(SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.originalSize),
                       f.name);
        names.push_back(f.name);
    }
    return int(read.size());
}

std::vector<SheetFrame> readSheetFrames(const ValueMap& frames, int textureWide, int textureHigh,
                                        const std::string& source, bool log) {
    std::vector<SheetFrame> out;
    for (const auto& entry : frames) {
        const std::string& name = entry.first;  // a plain name: the check below captures it
        const ValueMap& def = entry.second.asValueMap();
        std::string key = "frame";  // the key at fault, for the log line
        std::string why;
        // Each check in turn; the first that fails names its key and reason.
        auto check = [&]() -> bool {
            double r[4];
            const Value* frame = firstOf(def, "frame", "textureRect");
            if (frame && !def.count("frame")) key = "textureRect";
            if (!frame) {
                why = "is missing";
                return false;
            }
            if (!parseBraced(frame->asString(), r, 4, &why)) return false;
            const Value* rotated = firstOf(def, "rotated", "textureRotated");
            const bool turned = rotated && rotated->asBool();
            // A turned frame takes h x w texels of the image.
            const double wide = turned ? r[3] : r[2], high = turned ? r[2] : r[3];
            if (!(r[2] > 0 && r[3] > 0)) {
                why = "has a size " + formatNumber(r[2]) + " x " + formatNumber(r[3]) +
                      " that is not positive";
                return false;
            }
            if (r[0] < 0 || r[1] < 0 || r[0] + wide > textureWide || r[1] + high > textureHigh) {
                why = "takes texels " + formatNumber(r[0]) + "," + formatNumber(r[1]) + " to " +
                      formatNumber(r[0] + wide) + "," + formatNumber(r[1] + high) +
                      ", outside the " + std::to_string(textureWide) + " x " +
                      std::to_string(textureHigh) + " image";
                return false;
            }
            double offset[2] = {0, 0}, original[2] = {0, 0};
            key = def.count("offset") || !def.count("spriteOffset") ? "offset" : "spriteOffset";
            if (const Value* v = firstOf(def, "offset", "spriteOffset")) {
                if (!parseBraced(v->asString(), offset, 2, &why)) return false;
                if (std::fabs(offset[0]) > kMostFrameSide ||
                    std::fabs(offset[1]) > kMostFrameSide) {
                    why = "= {" + formatNumber(offset[0]) + "," + formatNumber(offset[1]) +
                          "} is outside -" + formatNumber(kMostFrameSide) + " .. " +
                          formatNumber(kMostFrameSide);
                    return false;
                }
            }
            key = def.count("sourceSize") || !def.count("spriteSourceSize") ? "sourceSize"
                                                                            : "spriteSourceSize";
            if (const Value* v = firstOf(def, "sourceSize", "spriteSourceSize")) {
                if (!parseBraced(v->asString(), original, 2, &why)) return false;
                // {0,0} stands for "not trimmed": the frame's own size. Trimming only takes
                // away, so a picture is never smaller than its stored part; a smaller one would
                // show the fruit as a speck nobody can cut.
                const bool untrimmed = original[0] == 0 && original[1] == 0;
                if (!untrimmed && (original[0] < r[2] || original[1] < r[3] ||
                                   original[0] > kMostFrameSide || original[1] > kMostFrameSide)) {
                    why = "= {" + formatNumber(original[0]) + "," + formatNumber(original[1]) +
                          "} is outside the frame's size " + formatNumber(r[2]) + " x " +
                          formatNumber(r[3]) + " .. " + formatNumber(kMostFrameSide);
                    return false;
                }
            }
            out.push_back({name, Rect(float(r[0]), float(r[1]), float(r[2]), float(r[3])), turned,
                           Vec2(float(offset[0]), float(offset[1])),
                           Size(float(original[0]), float(original[1]))});
            return true;
        };
        if (!check() && log)
            ENG_ERROR("sprite sheet %s: frame %s: key %s %s; the frame is skipped",
                      printable(source).c_str(), printable(name).c_str(), key.c_str(), why.c_str());
    }
    return out;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) m_frames[name] = frame;
}

// The pointer is the cache's own and is not retained for the caller, who must retain it to keep it
// past a removal.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    m_frames.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = m_framesOfSheet.find(plist);
    if (it == m_framesOfSheet.end()) return;
    // A name that was already removed on its own erases nothing here, so the two ways of removing
    // can be mixed.
    for (const std::string& name : it->second) m_frames.erase(name);
    m_framesOfSheet.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    m_frames.clear();
    m_framesOfSheet.clear();
}

}  // namespace eng
