// Sprite sheets from the asset generator's packer: pictures trimmed to what they show, packed
// apart from each other, and read back through the engine's sprite-frame cache so that a sprite
// of a frame covers exactly the pixels of a sprite of the whole picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/test_render_fixture.h"
#include "tools/assetgen/sprite_sheet.h"

namespace {

using assetgen::PackedSheet;
using assetgen::SheetCell;
using assetgen::SheetPicture;
using eng::Color4B;

// Alpha in the top byte as the packer wants it; the other bytes carry red, green and blue.
uint32_t word(Color4B c) {
    return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}
Color4B colourOf(uint32_t w) {
    return {uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(w >> 24)};
}

// A picture whose visible texels are those `inside` picks, each of its own colour, so that a
// cell read one texel off shows.
SheetPicture picture(const std::string& name, int w, int h, bool (*inside)(int x, int y)) {
    SheetPicture p{name, w, h, std::vector<uint32_t>(size_t(w) * h, 0u)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (inside(x, y))
                p.pixels[size_t(y) * w + x] = word(
                    {uint8_t(40 + 13 * x), uint8_t(30 + 17 * y), uint8_t(200 - 7 * (x + y)), 255});
    return p;
}

// Odd and even sizes, boxes at the edges and in the middle (offsets in half texels), a picture
// with nothing trimmed, one sparse to its corners and one with nothing to show.
std::vector<SheetPicture> pictures() {
    return {
        picture("corner.png", 9, 7, [](int x, int y) { return x < 2 && y < 3; }),
        picture("middle.png", 10, 12,
                [](int x, int y) { return x >= 3 && x < 7 && y >= 5 && y < 7; }),
        picture("low right.png", 11, 8,
                [](int x, int y) { return x >= 6 && y >= 3 && (x + y) % 3 != 0; }),
        picture("full.png", 6, 6, [](int, int) { return true; }),
        picture("corners.png", 16, 13,
                [](int x, int y) { return (x == 0 || x == 15) && (y == 0 || y == 12); }),
        picture("empty.png", 8, 8, [](int, int) { return false; }),
    };
}

eng::Image imageOf(int w, int h, const std::vector<uint32_t>& pixels) {
    eng::Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const Color4B c = colourOf(pixels[i]);
        uint8_t* p = &image.pixels[i * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
    return image;
}

class SpriteSheetPackTest : public render_test::RenderTest {
protected:
    void save(const std::string& name, const eng::Image& image) {
        std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
        std::string error;
        ASSERT_TRUE(eng::saveImagePng(image, file(name), &error)) << error;
    }
    // Draws the sprite alone at (x, y), scaled, and returns the whole frame.
    eng::Image shoot(eng::Sprite* sprite, float x, float y, float scale) {
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        m_scene->addChild(sprite);
        draw();
        sprite->removeFromParent();
        return m_shot;
    }
};

TEST_F(SpriteSheetPackTest, FramesDrawOnTheSamePixelsAsTheWholePictures) {
    const std::vector<SheetPicture> originals = pictures();
    for (const SheetPicture& p : originals) save(p.name, imageOf(p.width, p.height, p.pixels));
    const PackedSheet sheet = assetgen::packSheet(originals);
    save("sheets/play.png", imageOf(sheet.width, sheet.height, sheet.pixels));
    writeText("sheets/play.plist", assetgen::sheetPropertyList(sheet, "play.png"));
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    ASSERT_EQ(frames->addSpriteFramesWithFile("sheets/play.plist"), int(originals.size()));

    // Whole and half design points for the centre, so odd and even sizes meet both, at whole
    // scales. Left out: scales that put a quad's edges between pixels, and flipped sprites.
    // SDL's software stretch rounds a quad to whole pixels and steps through its source by the
    // ratio of the two, so there a trimmed quad samples its texels at other phases than the
    // whole one (texels a fraction of a pixel off); the screenshots of the play field are
    // compared within a tolerance for that.
    struct Place {
        float x, y, scale;
    };
    const Place places[] = {{100, 100, 1}, {200.5f, 150.5f, 1}, {300, 200, 3}, {400, 120, 2}};
    for (const SheetPicture& p : originals) {
        for (const Place& at : places) {
            SCOPED_TRACE(testing::Message()
                         << p.name << " at " << at.x << ", " << at.y << " x" << at.scale);
            // Each sprite is made just before its frame: the frame's end frees what nothing holds.
            eng::Sprite* whole = eng::Sprite::create(p.name);
            const eng::Size wholeSize = whole->getContentSize();
            const eng::Image expected = shoot(whole, at.x, at.y, at.scale);
            eng::Sprite* cell = eng::Sprite::createWithSpriteFrameName(p.name);
            ASSERT_EQ(cell->getTexture(),
                      eng::TextureCache::getInstance()->getTextureForKey("sheets/play.png"));
            EXPECT_EQ(cell->getContentSize(), wholeSize);
            const eng::Image actual = shoot(cell, at.x, at.y, at.scale);
            ASSERT_EQ(actual.pixels.size(), expected.pixels.size());
            size_t differing = 0;
            for (size_t i = 0; i < actual.pixels.size(); i += 4)
                if (!std::equal(&actual.pixels[i], &actual.pixels[i] + 4, &expected.pixels[i]))
                    ++differing;
            EXPECT_EQ(differing, 0u);
        }
    }
}

TEST_F(SpriteSheetPackTest, CellsAreTrimmedPaddedApartAndIndependentOfTheOrderGiven) {
    // Rows of at most 48 texels, one picture wider than that.
    std::vector<SheetPicture> given = pictures();
    given.push_back(picture("wide.png", 70, 5, [](int x, int) { return x > 2 && x < 66; }));
    const PackedSheet sheet = assetgen::packSheet(given, 48);
    std::vector<SheetPicture> reversed(given.rbegin(), given.rend());
    const PackedSheet again = assetgen::packSheet(reversed, 48);
    EXPECT_EQ(assetgen::sheetPropertyList(again, "s.png"),
              assetgen::sheetPropertyList(sheet, "s.png"));
    EXPECT_EQ(again.pixels, sheet.pixels);

    struct Trim {
        const char* name;
        int x, y, w, h;
    };
    // The visible box and a clear texel around it, inside the picture.
    const Trim trims[] = {{"corner.png", 0, 0, 3, 4}, {"middle.png", 2, 4, 6, 4},
                          {"full.png", 0, 0, 6, 6},   {"corners.png", 0, 0, 16, 13},
                          {"empty.png", 4, 4, 1, 1},  {"wide.png", 2, 0, 65, 5}};
    std::map<std::string, const SheetCell*> byName;
    for (const SheetCell& c : sheet.cells) byName[c.name] = &c;
    for (const Trim& t : trims) {
        SCOPED_TRACE(t.name);
        const SheetCell& c = *byName.at(t.name);
        EXPECT_EQ(c.trimX, t.x);
        EXPECT_EQ(c.trimY, t.y);
        EXPECT_EQ(c.width, t.w);
        EXPECT_EQ(c.height, t.h);
    }

    // Every texel outside the cells is clear, and cells keep the padding from each other and
    // from the sheet's edges.
    const int pad = assetgen::kSheetPadding;
    std::vector<int> owner(size_t(sheet.width) * sheet.height, -1);
    for (size_t i = 0; i < sheet.cells.size(); ++i) {
        const SheetCell& c = sheet.cells[i];
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.x, pad);
        ASSERT_GE(c.y, pad);
        ASSERT_LE(c.x + c.width + pad, sheet.width);
        ASSERT_LE(c.y + c.height + pad, sheet.height);
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x) owner[size_t(y) * sheet.width + x] = int(i);
    }
    for (size_t i = 0; i < sheet.cells.size(); ++i) {
        const SheetCell& c = sheet.cells[i];
        for (const SheetCell& d : sheet.cells) {
            if (&d == &c) continue;
            const bool apart = c.x + c.width + pad <= d.x || d.x + d.width + pad <= c.x ||
                               c.y + c.height + pad <= d.y || d.y + d.height + pad <= c.y;
            EXPECT_TRUE(apart) << c.name << " and " << d.name << " are closer than the padding";
        }
    }
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x)
            if (owner[size_t(y) * sheet.width + x] < 0) {
                ASSERT_EQ(sheet.pixels[size_t(y) * sheet.width + x] >> 24, 0u) << x << ", " << y;
            }
}

}  // namespace
