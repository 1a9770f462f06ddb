/*
 * Reads sprite sheets into a map from frame name to frame, which sprites then look up by name.
 * Both loading calls end in addFrames(), which parses the property list, settles on the image,
 * loads it and only then turns each readable entry into a SpriteFrame. All sheets share one set of
 * names, so a later frame replaces an earlier one of the same name. A second map records which
 * names each sheet brought in, so that the sheet can be unloaded as a whole.
 */
#include "engine/scene/sprite_frame_cache.h"

#include <cstdlib>

#include "engine/base/log.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/services/file_utils.h"

namespace eng {

namespace {

// Reads up to `count` numbers out of text like "{{2,2},{64,60}}"; returns how many it found.
int parseNumbers(const std::string& text, float* out, int count) {
    // Braces, commas and spaces are just skipped, so the nesting is not checked: "{{2,2},{64,60}}"
    // and "2 2 64 60" both give 2, 2, 64, 60.
    const char* p = text.c_str();
    int found = 0;
    while (*p && found < count) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            const float value = std::strtof(p, &end);
            // A sign or dot with no digits after it converts to nothing; stepping over it keeps
            // the loop from standing still for ever.
            if (end == p) {
                ++p;
                continue;
            }
            out[found++] = value;
            p = end;
        } else {
            ++p;
        }
    }
    return found;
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
    // An unreadable list arrives here as an empty map, so it ends in this branch as well.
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
        // The name in the metadata is relative to the list's folder; an image named by the caller
        // is used unchanged.
        image = name.empty() ? withPngExtension(plist) : folderOf(plist) + name;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(image);
    if (!texture) {
        ENG_ERROR("sprite sheet %s: its image %s cannot be loaded; no frames added", plist.c_str(),
                  image.c_str());
        return 0;
    }
    // Reached only once the image is loaded, so a failed reload leaves the earlier record and
    // frames in place. Clearing it first stops names from piling up when a sheet is loaded twice.
    std::vector<std::string>& names = m_framesOfSheet[plist];
    names.clear();
    int added = 0;
    for (const auto& [name, value] : framesIt->second.asValueMap()) {
        const ValueMap& def = value.asValueMap();
        float r[4];
        const Value* frame = firstOf(def, "frame", "textureRect");
        // All four numbers are needed and the size must be positive; a bad entry costs only itself
        // and the loop goes on.
        if (!frame || parseNumbers(frame->asString(), r, 4) != 4 || r[2] <= 0.f || r[3] <= 0.f) {
            ENG_ERROR("sprite sheet %s: frame %s has no readable {{x,y},{w,h}}; skipped",
                      plist.c_str(), name.c_str());
            continue;
        }
        const Value* rotated = firstOf(def, "rotated", "textureRotated");
        // Zeros stand for absent keys: no shift, and a source size that makes
        // SpriteFrame::create() fall back to the rectangle's size.
        float offset[2] = {0.f, 0.f}, source[2] = {0.f, 0.f};
        if (const Value* v = firstOf(def, "offset", "spriteOffset"))
            parseNumbers(v->asString(), offset, 2);
        if (const Value* v = firstOf(def, "sourceSize", "spriteSourceSize"))
            parseNumbers(v->asString(), source, 2);
        addSpriteFrame(
            SpriteFrame::create(texture, Rect(r[0], r[1], r[2], r[3]), rotated && rotated->asBool(),
                                Vec2(offset[0], offset[1]), Size(source[0], source[1])),
            name);
        names.push_back(name);
        ++added;
    }
    return added;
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
