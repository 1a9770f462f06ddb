// libFuzzer: a sprite sheet's frame list from any bytes, read against a 1024 x 512 image. Every
// frame that gets through must be finite and inside the image, with a positive size, a bounded
// offset and an original size no smaller than itself, and must make a sprite frame that size.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/scene/sprite_frame.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/services/file_utils.h"

namespace {

constexpr int kWide = 1024;
constexpr int kHigh = 512;

bool within(float value, float low, float high) {
    return std::isfinite(value) && value >= low && value <= high;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogLevel(eng::LogLevel::None);
    const std::string xml(reinterpret_cast<const char*>(data), size);
    const eng::ValueMap root = eng::FileUtils::getValueMapFromString(xml, "fuzz.plist");
    auto frames = root.find("frames");
    if (frames == root.end()) return 0;
    for (const eng::SheetFrame& f :
         // With the log on: its lines quote the input, and building them must stay in bounds.
         eng::readSheetFrames(frames->second.asValueMap(), kWide, kHigh, "fuzz.plist", true)) {
        const eng::Rect& r = f.rect;
        const float wide = f.rotated ? r.size.height : r.size.width;
        const float high = f.rotated ? r.size.width : r.size.height;
        if (!(r.size.width > 0.f && r.size.height > 0.f)) std::abort();
        if (!within(r.origin.x, 0.f, kWide) || !within(r.origin.y, 0.f, kHigh)) std::abort();
        if (!within(r.origin.x + wide, 0.f, kWide) || !within(r.origin.y + high, 0.f, kHigh))
            std::abort();
        if (!within(f.offset.x, -4096.f, 4096.f) || !within(f.offset.y, -4096.f, 4096.f))
            std::abort();
        const bool untrimmed = f.originalSize.width == 0.f && f.originalSize.height == 0.f;
        if (!untrimmed && (!within(f.originalSize.width, r.size.width, 4096.f) ||
                           !within(f.originalSize.height, r.size.height, 4096.f)))
            std::abort();
        eng::SpriteFrame* frame =
            eng::SpriteFrame::create(nullptr, r, f.rotated, f.offset, f.originalSize);
        const eng::Size shown = frame->getOriginalSize();
        if (!(shown.width > 0.f && shown.height > 0.f) || !std::isfinite(shown.width) ||
            !std::isfinite(shown.height))
            std::abort();
    }
    eng::AutoreleasePool::getInstance().clear();
    return 0;
}
