// What the drawing reads from files: images (sync and async loads, exactly one completion each,
// on the main thread after the drain), sprite sheets, character maps, TrueType fonts and
// particle definitions.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "engine/base/rand48.h"
#include "engine/render/texture.h"
#include "engine/scene/label_atlas.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/menu.h"
#include "engine/scene/particle_system.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame.h"
#include "test_render_fixture.h"

namespace render_test {
namespace {

using eng::Sprite;
using eng::Texture2D;
using eng::TextureCache;

// Adds nothing to RenderTest; TEST_F needs a class of this name, and it groups the texture tests
// under their own suite name.
class TextureLoadTest : public RenderTest {};

// A cache hit is proved by pointer identity: the second addImage and the lookup by key must both
// return the object the first load made, not an equal copy.
TEST_F(TextureLoadTest, SyncLoadsAreCachedAndFailuresAreNull) {
    writeSolidPng("ok.png", 6, 4, kRed);
    writeText("text.png", "this is not an image\n");
    writeText("empty.png", "");
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* first = cache->addImage("ok.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPixelsWide(), 6);
    EXPECT_EQ(first->getPixelsHigh(), 4);
    EXPECT_NE(first->getId(), 0u);
    EXPECT_EQ(cache->addImage("ok.png"), first);
    EXPECT_EQ(cache->getTextureForKey("ok.png"), first);
    // Five ways to fail: no such file, bytes that are no image, a file of length zero, a path that
    // climbs out of the resource folder and an absolute path. The lookup after the failed load
    // checks that no null or half-made entry stays behind under that key.
    for (const char* bad :
         {"missing.png", "text.png", "empty.png", "../escape.png", "/etc/passwd"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(cache->addImage(bad), nullptr);
        EXPECT_EQ(cache->getTextureForKey(bad), nullptr);
    }
    // From here on the pointer in first is not used again, since the cache no longer lists its
    // texture.
    cache->removeTextureForKey("ok.png");
    EXPECT_EQ(cache->getTextureForKey("ok.png"), nullptr);
}

// A prefetch decodes on threads of its own; addImage then takes the decode and gives exactly
// what a load on the main thread gives, failures logged once each, without decoding again.
TEST_F(TextureLoadTest, AddImageTakesAPrefetchedDecodeInsteadOfDecodingItself) {
    writeSolidPng("wide.png", 6, 4, kRed);
    writeSolidPng("square.png", 3, 3, kRed);
    writeSolidPng("untaken.png", 2, 2, kRed);
    writeSolidPng("later.png", 5, 5, kRed);
    writeText("text.png", "this is not an image\n");
    TextureCache* cache = TextureCache::getInstance();
    // The counter may already stand above zero, so the checks below compare with this starting
    // value and not with fixed numbers.
    const size_t before = cache->getMainThreadDecodeCount();
    cache->prefetch({"wide.png", "square.png", "text.png", "missing.png", "untaken.png"});

    // Capture starts after prefetch, so the failure lines must be written while addImage runs. A
    // line that a decoding thread printed before this point could be missed, and the searches
    // below would not find it.
    testing::internal::CaptureStderr();
    Texture2D* wide = cache->addImage("wide.png");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->getPixelsWide(), 6);
    EXPECT_EQ(wide->getPixelsHigh(), 4);
    EXPECT_EQ(cache->addImage("wide.png"), wide);
    EXPECT_NE(cache->addImage("square.png"), nullptr);
    // The third name repeats the first: a failed load asked for again must return null again
    // without a second log line.
    for (const char* bad : {"text.png", "missing.png", "text.png"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(cache->addImage(bad), nullptr);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    for (const char* line : {"cannot load image text.png", "cannot load image missing.png"}) {
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << log;
        // Searching on from at + 1 finds a repeat of the line. If the line was absent, at is npos
        // and at + 1 wraps to 0, so this search also finds nothing and just the check above fails.
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    }
    // The two failed files and the repeated requests count here too: none of them may fall back to
    // a decode on the main thread.
    EXPECT_EQ(cache->getMainThreadDecodeCount(), before);

    // What was not prefetched is decoded here, as ever; "untaken.png" is dropped at tear-down.
    EXPECT_NE(cache->addImage("later.png"), nullptr);
    // Exactly one more shows that the counter does move, so the unchanged value above means
    // something.
    EXPECT_EQ(cache->getMainThreadDecodeCount(), before + 1);
}

TEST_F(TextureLoadTest, EveryAsyncRequestCompletesOnceOnTheMainThreadAfterTheDrain) {
    writeSolidPng("a.png", 3, 3, kRed);
    writeSolidPng("b.png", 5, 2, kBlue);
    writeText("junk.png", "junk");
    const std::thread::id mainThread = std::this_thread::get_id();
    // Records what a callback saw at the moment it ran. The thread has to be noted inside the
    // callback, because by the time of the checks that information is gone.
    struct Completion {
        std::string file;
        Texture2D* texture;
        bool onMainThread;
    };
    // The callbacks hold a reference to this vector, so it must outlive the last drain. It has no
    // lock, which is sound only while completions run on the main thread, the very thing the test
    // checks.
    std::vector<Completion> done;
    // The name is captured by value because the string built for the call is destroyed before the
    // callback runs; done is captured by reference so that the test sees the results.
    auto request = [&](const std::string& name) {
        TextureCache::getInstance()->addImageAsync(name, [&done, name, mainThread](Texture2D* t) {
            done.push_back({name, t, std::this_thread::get_id() == mainThread});
        });
    };
    // The same file three times, a missing one, one that is not an image.
    for (const char* name : {"a.png", "missing.png", "a.png", "junk.png", "b.png", "a.png"})
        request(name);
    // Even the missing file, whose failure could be known at once, must not complete inside the
    // call.
    EXPECT_TRUE(done.empty());
    // Waits for the background work without running completions, which separates "the load is
    // finished" from "the callback has been called".
    eng::MainThreadQueue::getInstance().waitIdle();
    EXPECT_TRUE(done.empty()) << "completions run only when the main thread drains";
    eng::MainThreadQueue::getInstance().drain();
    // Stops the test on a wrong number, as the checks below would say little then. Six requests
    // give six completions: requests for the same file are not merged into one callback, and
    // failures are reported too.
    ASSERT_EQ(done.size(), 6u);
    std::map<std::string, int> count;
    for (const Completion& c : done) {
        ++count[c.file];
        EXPECT_TRUE(c.onMainThread) << c.file;
        const bool shouldLoad = c.file == "a.png" || c.file == "b.png";
        // Comparing the two truth values covers both directions: a good file must give a texture
        // and a bad one must give null.
        EXPECT_EQ(c.texture != nullptr, shouldLoad) << c.file;
        if (c.texture) {
            // The three requests for a.png must all end with the one cached texture, not with
            // three separate uploads of the same picture.
            EXPECT_EQ(c.texture, TextureCache::getInstance()->getTextureForKey(c.file));
        }
    }
    // Comparing the whole map also catches a completion that carries a name nobody asked for; 3 +
    // 1 + 1 + 1 accounts for the six above.
    EXPECT_EQ(count, (std::map<std::string, int>{
                         {"a.png", 3}, {"missing.png", 1}, {"junk.png", 1}, {"b.png", 1}}));

    // Cached now: completes at the next drain, not inside the call, and exactly once.
    done.clear();
    request("b.png");
    EXPECT_TRUE(done.empty());
    eng::MainThreadQueue::getInstance().drain();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].texture, TextureCache::getInstance()->getTextureForKey("b.png"));
    // A further drain returns 0 and adds nothing, so a completion is taken off the queue when it
    // runs.
    EXPECT_EQ(eng::MainThreadQueue::getInstance().drain(), 0u);
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(TextureLoadTest, CompletionsArriveThroughTheFrameLoop) {
    writeSolidPng("loaded.png", 7, 7, kGreen);
    int completions = 0;
    TextureCache::getInstance()->addImageAsync("loaded.png", [&](Texture2D* t) {
        ++completions;
        EXPECT_NE(t, nullptr);
    });
    // Lets the load finish before the frame. Without it the frame could come first, find nothing
    // to complete, and the count of 1 would depend on timing.
    eng::MainThreadQueue::getInstance().waitIdle();
    frame();
    EXPECT_EQ(completions, 1);
    // A second frame shows that the completion was not left in the queue to run again.
    frame();
    EXPECT_EQ(completions, 1);
}

TEST_F(TextureLoadTest, TextureOfAnEarlierDeviceIsLoadedAgain) {
    writeSolidPng("kept.png", 4, 4, kRed);
    Texture2D* before = TextureCache::getInstance()->addImage("kept.png");
    ASSERT_NE(before, nullptr);
    // Copied out now as a plain number, so the later comparison need not touch the old texture
    // object after the device has changed.
    const uint64_t oldSerial = before->getDeviceSerial();
    // A new platform (as when a test or the app replaces it): the old id means nothing now.
    eng::HeadlessPlatform other;
    ASSERT_TRUE(other.open(eng::WindowConfig{}));
    eng::Director::getInstance()->setPlatform(&other);
    // The entry was cached and its file still exists, yet the lookup gives null: a texture counts
    // as present only while its device serial is the current one. Otherwise a sprite could draw
    // with an id that belongs to another device.
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("kept.png"), nullptr);
    // Loading under the same key must replace the stale entry and not return it, which the
    // differing serial proves.
    Texture2D* after = TextureCache::getInstance()->addImage("kept.png");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after->getDeviceSerial(), oldSerial);
    // The platform made above is a local that is destroyed when the test returns, so the Director
    // must be pointed back at the fixture's platform before that.
    eng::Director::getInstance()->setPlatform(&m_platform);
}

// A button whose picture file is missing is drawn as the checker square where the picture would
// stand, on this device and on the next one.
TEST_F(TextureLoadTest, AButtonWithoutItsPictureDrawsThePlaceholderSquare) {
    // The same absent file serves as both pictures, so the placeholder is needed whichever one the
    // button shows.
    auto* item = eng::MenuItemImage::create("Missing/Button.png", "Missing/Button.png");
    item->setPosition(200, 180);  // the square spans x 168..232, rows 148..212 from the top
    m_scene->addChild(eng::Menu::create(item, nullptr));
    // Reads the square by pixel, where rows count from the top while positions count from the
    // bottom; in a window 360 high, position y 180 is row 180. It is a lambda because the same
    // probes are run again on the second device.
    auto checkSquare = [&] {
        draw();
        // Two neighbouring cells of the checker differ; both are far from the black behind.
        const Color4B a = pixel(172, 152), b = pixel(180, 152), c = pixel(180, 160);
        // The differences in red and green are added so that the check does not depend on how the
        // contrast is shared between the two channels. Going 8 pixels right from a to b changes
        // the colour, and going 8 down from b to c brings it back.
        EXPECT_GT(std::abs(int(a.r) - int(b.r)) + std::abs(int(a.g) - int(b.g)), 120)
            << a << " " << b;
        EXPECT_TRUE(near(a, c)) << "cells alternate in both directions";
        EXPECT_FALSE(near(a, kBlack, 30));
        EXPECT_FALSE(near(b, kBlack, 30));
        // The probes at x 164 and x 236 lie 4 pixels outside the square's edges at 168 and 232.
        EXPECT_TRUE(near(pixel(164, 180), kBlack)) << "nothing drawn beside the square";
        EXPECT_TRUE(near(pixel(236, 180), kBlack));
    };
    checkSquare();
    eng::HeadlessPlatform other;
    ASSERT_TRUE(other.open(eng::WindowConfig{}));
    eng::Director::getInstance()->setPlatform(&other);
    // Made after the platform change, so its placeholder has to be created on the new device; one
    // remembered from the first device would not draw there.
    auto* later = eng::MenuItemImage::create("Missing/Button.png", "Missing/Button.png");
    later->setPosition(200, 180);
    // The menu is reached through the old item, so the new button must be added before the old one
    // is removed. After the removal the old item is not used again.
    item->getParent()->addChild(later);
    item->removeFromParent();
    checkSquare();
    eng::Director::getInstance()->setPlatform(&m_platform);
}

// --- Sprite sheets ---

class SpriteSheetTest : public RenderTest {};

// Frames are written {{x,y},{width,height}}. A rotated frame gives its upright size: turned.png is
// 12 x 4 but takes 4 columns and 12 rows of the image, starting at x 8. It also leaves out offset
// and sourceSize, so their defaults get tested. broken.png has a position but no size, and the
// metadata names the image.
const char* const kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key>
  <dict>
    <key>plain.png</key>
    <dict>
      <key>frame</key><string>{{0,0},{8,4}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{8,4}</string>
    </dict>
    <key>turned.png</key>
    <dict>
      <key>frame</key><string>{{8,0},{12,4}}</string>
      <key>rotated</key><true/>
    </dict>
    <key>trimmed.png</key>
    <dict>
      <key>frame</key><string>{{0,8},{4,4}}</string>
      <key>offset</key><string>{2,-1}</string>
      <key>sourceSize</key><string>{10,8}</string>
    </dict>
    <key>broken.png</key>
    <dict><key>frame</key><string>{{1,2}}</string></dict>
  </dict>
  <key>metadata</key>
  <dict><key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>
)";

TEST_F(SpriteSheetTest, FramesAreReadWithRectRotationAndTrim) {
    // The turned frame is a 12 x 4 picture, top half red, bottom half blue, stored turned
    // clockwise: a 4 x 12 cell at x 8 whose right half is red and left half blue.
    writePng("sheets/sheet.png", 16, 12, [](int x, int y) {
        // The row is not tested because the turned cell fills the full image height. Turned
        // clockwise, the picture's top edge points right, which puts red in columns 10 and 11 and
        // blue in 8 and 9.
        if (x >= 8 && x < 12) return x >= 10 ? kRed : kBlue;
        if (y < 4 && x < 8) return kGreen;
        return Color4B{0, 0, 0, 0};
    });
    writeText("sheets/sheet.plist", kSheet);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    EXPECT_EQ(frames->addSpriteFramesWithFile("sheets/sheet.plist"), 3);  // broken one skipped
    ASSERT_NE(frames->getSpriteFrameByName("plain.png"), nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("broken.png"), nullptr);

    eng::SpriteFrame* plain = frames->getSpriteFrameByName("plain.png");
    EXPECT_EQ(plain->getRect(), eng::Rect(0, 0, 8, 4));
    EXPECT_FALSE(plain->isRotated());
    // The metadata says just sheet.png; the cached key shows that the name is resolved against the
    // folder of the plist, not against the resource root.
    EXPECT_EQ(plain->getTexture(),
              TextureCache::getInstance()->getTextureForKey("sheets/sheet.png"));
    eng::SpriteFrame* turned = frames->getSpriteFrameByName("turned.png");
    EXPECT_TRUE(turned->isRotated());
    // With no sourceSize given, the original size is the upright frame size, and not the 4 x 12 of
    // the stored cell.
    EXPECT_EQ(turned->getOriginalSize(), eng::Size(12, 4));
    eng::SpriteFrame* trimmed = frames->getSpriteFrameByName("trimmed.png");
    EXPECT_EQ(trimmed->getOffset(), eng::Vec2(2, -1));
    EXPECT_EQ(trimmed->getOriginalSize(), eng::Size(10, 8));
    // A sprite takes the size before trimming, 10 x 8, although its stored rect is only 4 x 4.
    // Layout therefore does not shift when a sheet is packed with trimming.
    EXPECT_EQ(Sprite::createWithSpriteFrame(trimmed)->getContentSize(), eng::Size(10, 8));

    // Drawn, the turned frame stands upright again: red on top, in every corner.
    Sprite* s = Sprite::createWithSpriteFrameName("turned.png");
    EXPECT_EQ(s->getContentSize(), eng::Size(12, 4));
    s->setPosition(100, 100);
    s->setScale(4.f);  // 48 x 16: design x 76..124, y 92..108; device y 252..268
    m_scene->addChild(s);
    draw();
    // Three columns across the width and one row in each half, 255 above the middle at 260 and 265
    // below it. A frame turned the wrong way would swap the colours, and a frame left unturned
    // would not split into an upper and a lower half.
    for (int x : {80, 100, 120}) {
        SCOPED_TRACE(testing::Message() << "x " << x);
        EXPECT_TRUE(near(pixel(x, 255), kRed));
        EXPECT_TRUE(near(pixel(x, 265), kBlue));
    }

    frames->removeSpriteFramesFromFile("sheets/sheet.plist");
    EXPECT_EQ(frames->getSpriteFrameByName("plain.png"), nullptr);
}

// The four sheets fail at different stages: XML cut off in the middle, an image that cannot be
// loaded, a valid plist without a frames key, and no file at all.
TEST_F(SpriteSheetTest, UnreadableSheetsAddNothing) {
    writeSolidPng("lonely.png", 4, 4, kRed);
    writeText("bad.plist", "<plist><dict><key>frames</key><dict>");
    writeText("noimage.plist", kSheet);  // its sheet.png does not exist beside it
    writeText("noframes.plist",
              "<plist version=\"1.0\"><dict><key>x</key><integer>1</integer>"
              "</dict></plist>");
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    for (const char* plist : {"bad.plist", "noimage.plist", "noframes.plist", "absent.plist"}) {
        SCOPED_TRACE(plist);
        EXPECT_EQ(frames->addSpriteFramesWithFile(plist), 0);
    }
    // This counts the whole cache, so it also relies on no frames being left over from an earlier
    // test.
    EXPECT_EQ(frames->getFrameCount(), 0u);
    // A name that is no frame falls back to the image file of that name.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("lonely.png")->getContentSize(), eng::Size(4, 4));
}

// Every number of a frame is checked as it enters; a frame that fails is skipped with a line
// naming the sheet, the frame and the key, and the others still load.
struct SheetFrameCase {
    // Serves as the key in the sheet, the name looked up in the cache and the text searched for in
    // the log, so it must be unique in the table.
    const char* name;
    const char* keys;    // the frame's dictionary
    const char* badKey;  // null: the frame loads
};

// The rects are chosen for a 16 x 12 image. {{8,8},{8,4}} ends exactly at 16 and 12, while
// {{9,0},{8,4}} ends at 17. Turned, a 12 x 4 frame needs 12 rows and fits, but a 16 x 4 one needs
// 16. Offsets of 4096 and a source size of 4096 pass; 4097 does not. In words-in-rect.png,
// skipping the word would leave 1, 2, 3, 4, a valid rect, so a word must spoil the whole value.
const SheetFrameCase kSheetFrames[] = {
    // Accepted: the image's last texels, a turned frame that fits turned, spaces, untrimmed.
    {"edge.png", "<key>frame</key><string>{{8,8},{8,4}}</string>", nullptr},
    {"turned-fits.png", "<key>frame</key><string>{{0,0},{12,4}}</string><key>rotated</key><true/>",
     nullptr},
    {"spaced.png",
     "<key>frame</key><string> { {1, 1} , {2,2} } </string>"
     "<key>offset</key><string>{ -4096 , 4096 }</string>",
     nullptr},
    {"untrimmed.png",
     "<key>frame</key><string>{{0,0},{4,4}}</string><key>sourceSize</key><string>{0,0}</string>",
     nullptr},
    // Fractions, exponents, hex, a plus sign and long runs of digits read as strtod reads them.
    {"decimals.png", "<key>frame</key><string>{{0.5,1e0},{+2.5,0x3}}</string>", nullptr},
    {"long-digits.png", "<key>frame</key><string>{{0,0},{00000000000000000004,4}}</string>",
     nullptr},
    {"old-keys.png",
     "<key>textureRect</key><string>{{0,0},{4,4}}</string>"
     "<key>spriteSourceSize</key><string>{4096,8}</string>",
     nullptr},
    // Refused.
    {"no-rect.png", "<key>rotated</key><false/>", "frame"},
    {"short-rect.png", "<key>frame</key><string>{{1,2}}</string>", "frame"},
    {"words-in-rect.png", "<key>frame</key><string>{{nan,1},{2,3},{4}}</string>", "frame"},
    {"nan-x.png", "<key>frame</key><string>{{nan,0},{4,4}}</string>", "frame"},
    {"inf-width.png", "<key>frame</key><string>{{0,0},{inf,4}}</string>", "frame"},
    {"float-overflow.png", "<key>frame</key><string>{{0,0},{1e39,4}}</string>", "frame"},
    {"huge.png", "<key>frame</key><string>{{0,0},{1e30,1e30}}</string>", "frame"},
    {"zero-width.png", "<key>frame</key><string>{{0,0},{0,4}}</string>", "frame"},
    {"negative-height.png", "<key>frame</key><string>{{0,0},{4,-4}}</string>", "frame"},
    {"negative-x.png", "<key>frame</key><string>{{-1,0},{4,4}}</string>", "frame"},
    {"past-right.png", "<key>frame</key><string>{{9,0},{8,4}}</string>", "frame"},
    {"past-bottom.png", "<key>frame</key><string>{{0,9},{4,4}}</string>", "frame"},
    {"turned-past-bottom.png",
     "<key>frame</key><string>{{0,0},{16,4}}</string><key>rotated</key><true/>", "frame"},
    {"old-rect-nan.png", "<key>textureRect</key><string>{{0,0},{nan,4}}</string>", "textureRect"},
    {"nan-offset.png",
     "<key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{nan,0}</string>",
     "offset"},
    {"far-offset.png",
     "<key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{1e30,0}</string>",
     "offset"},
    {"one-number-offset.png",
     "<key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{3}</string>",
     "offset"},
    {"huge-source.png",
     "<key>frame</key><string>{{0,0},{4,4}}</string>"
     "<key>sourceSize</key><string>{1e39,1e39}</string>",
     "sourceSize"},
    {"large-source.png",
     "<key>frame</key><string>{{0,0},{4,4}}</string>"
     "<key>sourceSize</key><string>{4097,8}</string>",
     "sourceSize"},
    {"negative-source.png",
     "<key>frame</key><string>{{0,0},{4,4}}</string>"
     "<key>sourceSize</key><string>{-8,8}</string>",
     "sourceSize"},
    {"speck-source.png",
     "<key>frame</key><string>{{0,0},{4,4}}</string>"
     "<key>sourceSize</key><string>{1e-45,1e-45}</string>",
     "sourceSize"},
    {"source-under-frame.png",
     "<key>frame</key><string>{{0,0},{4,4}}</string>"
     "<key>sourceSize</key><string>{8,3}</string>",
     "sourceSize"},
    {"old-source-inf.png",
     "<key>frame</key><string>{{0,0},{4,4}}</string>"
     "<key>spriteSourceSize</key><string>{inf,8}</string>",
     "spriteSourceSize"},
};

TEST_F(SpriteSheetTest, EveryNumberIsCheckedAndABadFrameIsSkippedWithItsKeyNamed) {
    // The table's edge cases depend on this size; changing it moves the limits that edge.png and
    // the past-right, past-bottom and turned cases sit on.
    writeSolidPng("checked.png", 16, 12, kRed);
    // The sheet has no metadata, yet its frames load, so the image has to be found from the
    // sheet's own name: checked.plist leads to checked.png.
    std::string plist = "<plist version=\"1.0\"><dict><key>frames</key><dict>";
    for (const SheetFrameCase& c : kSheetFrames)
        plist += std::string("<key>") + c.name + "</key><dict>" + c.keys + "</dict>";
    plist += "</dict></dict></plist>";
    writeText("checked.plist", plist);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();

    testing::internal::CaptureStderr();
    const int added = frames->addSpriteFramesWithFile("checked.plist");
    const std::string log = testing::internal::GetCapturedStderr();
    int accepted = 0;
    for (const SheetFrameCase& c : kSheetFrames) {
        SCOPED_TRACE(c.name);
        eng::SpriteFrame* frame = frames->getSpriteFrameByName(c.name);
        // The colon ends the name, so a frame whose name merely begins with this one cannot match.
        const size_t line = log.find(std::string("frame ") + c.name + ":");
        if (!c.badKey) {
            // Counted from the table and not written as a number, so a new case needs no change
            // further down.
            ++accepted;
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(line, std::string::npos) << log;
            // Goes through a sprite to check the size that layout would use, not just the numbers
            // stored in the frame.
            const eng::Size shown = Sprite::createWithSpriteFrame(frame)->getContentSize();
            EXPECT_TRUE(std::isfinite(shown.width) && shown.width > 0.f && shown.height > 0.f);
            continue;
        }
        EXPECT_EQ(frame, nullptr);
        ASSERT_NE(line, std::string::npos) << log;
        // Cuts out this frame's own log line, from the word "frame" up to the line break, so that
        // a key named for another frame cannot satisfy the next check.
        const std::string text = log.substr(line, log.find('\n', line) - line);
        // The text before and the space after the key make it match as a whole word; looking for
        // sourceSize cannot be satisfied by spriteSourceSize.
        EXPECT_NE(text.find(std::string("key ") + c.badKey + " "), std::string::npos) << text;
        EXPECT_EQ(log.find(std::string("frame ") + c.name + ":", line + 1), std::string::npos);
        EXPECT_NE(log.rfind("checked.plist", line), std::string::npos);
    }
    EXPECT_EQ(added, accepted);
    EXPECT_EQ(frames->getSpriteFrameByName("spaced.png")->getRect(), eng::Rect(1, 1, 2, 2));
    EXPECT_EQ(frames->getSpriteFrameByName("spaced.png")->getOffset(), eng::Vec2(-4096, 4096));
    // A source size of {0,0} means that nothing was trimmed, so the original size falls back to
    // the 4 x 4 of the rect.
    EXPECT_EQ(frames->getSpriteFrameByName("untrimmed.png")->getOriginalSize(), eng::Size(4, 4));

    // The loading screen reads its sheets again when it comes back: the same frames, no new lines.
    testing::internal::CaptureStderr();
    // The return value counts the accepted frames again although they are already cached, while
    // the refused ones stay silent the second time.
    EXPECT_EQ(frames->addSpriteFramesWithFile("checked.plist"), accepted);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// --- Atlas labels ---

class LabelAtlasTest : public RenderTest {};

// Cell i of a map gets its own colour.
Color4B cellColour(int i) {
    // Red rises and green falls by 20 per cell, so neighbours differ in two channels. Both stay
    // within a byte for i from 0 to 12; at 13 red would be 260 and wrap. The largest map here has
    // 12 cells, so a bigger one would need smaller steps.
    return {uint8_t(20 * i), uint8_t(250 - 20 * i), 90, 255};
}

TEST_F(LabelAtlasTest, GlyphsComeFromTheirCellsAndColonFollowsNine) {
    // The game's digit map: 17 x 29 cells '0'..'9' then ':' in one row.
    writePng("fonts/digits.png", 17 * 11, 29, [](int x, int) { return cellColour(x / 17); });
    // The last argument is the character of the first cell, and the cell number is the distance
    // from it. ':' follows '9' in ASCII, so it lands in cell 10 without special treatment, while
    // the space lies below '0' and has no cell.
    eng::LabelAtlas* label = eng::LabelAtlas::create("9:0 1", "fonts/digits.png", 17, 29, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), eng::Size(5 * 17, 29));
    EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0, 0));
    label->setPosition(10, 20);  // lower-left corner
    m_scene->addChild(label);
    draw();
    // The middle row of the text: 360 - 20 is the label's lower edge counted from the top, and 14
    // is about half of the 29-pixel cell, which gives row 326.
    const int row = 360 - 20 - 14;
    struct Probe {
        int glyph;
        Color4B expected;
    };
    const Probe probes[] = {{0, cellColour(9)},
                            {1, cellColour(10)},
                            {2, cellColour(0)},
                            {3, kBlack},  // the blank below '0' shows nothing but takes its cell
                            {4, cellColour(1)}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "glyph " << p.glyph);
        // Probes the middle of a glyph: the label starts at x 10, and 8 is about half of the
        // 17-pixel cell, so glyph 2 is read at x 52.
        EXPECT_TRUE(near(pixel(10 + 17 * p.glyph + 8, row), p.expected));
    }
    // Five cells end at 10 + 85 = 95, so x 98 is just past the last one; row 342 on the next line
    // is just below the lower edge at 340.
    EXPECT_TRUE(near(pixel(10 + 17 * 5 + 3, row), kBlack));  // nothing past the text
    EXPECT_TRUE(near(pixel(12, 360 - 20 + 2), kBlack));      // nothing under the corner

    // Same length but other characters: the size must stay and the picture must change, which
    // fails if the quads of the first string are kept.
    label->setString("10:05");
    EXPECT_EQ(label->getString(), "10:05");
    EXPECT_EQ(label->getContentSize(), eng::Size(5 * 17, 29));
    draw();
    EXPECT_TRUE(near(pixel(10 + 17 * 2 + 8, row), cellColour(10)));
    EXPECT_TRUE(near(pixel(10 + 17 * 4 + 8, row), cellColour(5)));
}

TEST_F(LabelAtlasTest, MultiRowMapsReadLeftToRightTopToBottom) {
    // 4 columns, 3 rows of 10 x 10 cells.
    writePng("grid.png", 40, 30, [](int x, int y) { return cellColour(y / 10 * 4 + x / 10); });
    // The letters sit 0, 5 and 10 cells after 'A'. With 4 columns that is row 0 column 0, row 1
    // column 1 and row 2 column 2, so a mix-up of rows and columns in the step from one row to the
    // next would show.
    eng::LabelAtlas* label = eng::LabelAtlas::create("AFK", "grid.png", 10, 10, 'A');
    label->setPosition(0, 0);
    m_scene->addChild(label);
    draw();
    // The label stands on the bottom edge and is 10 high, so it covers rows 350 to 359 and row 355
    // runs through its middle.
    EXPECT_TRUE(near(pixel(5, 355), cellColour(0)));    // 'A': row 0, column 0
    EXPECT_TRUE(near(pixel(15, 355), cellColour(5)));   // 'F': row 1, column 1
    EXPECT_TRUE(near(pixel(25, 355), cellColour(10)));  // 'K': row 2, column 2
}

TEST_F(LabelAtlasTest, MissingMapGivesASizedLabelThatDrawsNothing) {
    eng::LabelAtlas* label = eng::LabelAtlas::create("123", "fonts/none.png", 20, 25, '0');
    ASSERT_NE(label, nullptr);
    // The size comes from the cell size that was passed in, 3 x 20 by 25, and not from the image,
    // so layout holds without the map.
    EXPECT_EQ(label->getContentSize(), eng::Size(60, 25));
    m_scene->addChild(label);
    draw();
    // Checks that no draw call is sent at all; a call with a missing texture could also leave the
    // screen black.
    EXPECT_EQ(renderer().lastDeviceCalls(), 0u);
}

// --- TrueType labels ---

class LabelTTFTest : public RenderTest {
protected:
    // The game's font when the resources are built, else a common system font.
    std::string installFont() {
        // Tried in order, and the first one present wins. It is copied to one fixed name so that
        // the test can use the same path on any machine; an empty result means that no font was
        // found.
        const std::string candidates[] = {
            std::string(PELMORA_TEST_RESOURCES) + "/fonts/Marker Felt.ttf",
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
        for (const std::string& c : candidates) {
            if (!std::filesystem::exists(c)) continue;
            // The folder has to exist before the copy, as copy_file does not create it. copy_file
            // also fails when the target exists, so this can be called once per test folder.
            std::filesystem::create_directories(file("fonts"));
            std::filesystem::copy_file(c, file("fonts/test.ttf"));
            return "fonts/test.ttf";
        }
        return "";
    }
};

TEST_F(LabelTTFTest, TextIsDrawnCentredInItsColour) {
    const std::string font = installFont();
    if (font.empty()) GTEST_SKIP() << "no TrueType font on this machine";
    eng::LabelTTF* label = eng::LabelTTF::create("HHHH", font, 40);
    const eng::Size size = label->getContentSize();
    // The bounds are wide on purpose, since the font differs between machines and exact metrics
    // cannot be expected.
    EXPECT_GT(size.width, 40.f);
    EXPECT_GT(size.height, 30.f);
    EXPECT_LT(size.height, 80.f);
    label->setTextColor({255, 0, 0, 255});
    label->setPosition(320, 180);
    m_scene->addChild(label);
    draw();
    // Some pixels inside the box are (nearly) pure red, none outside it are lit.
    int red = 0, outside = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) {
            const Color4B c = pixel(x, y);
            // The label is centred in the 640 x 360 window, so the box is measured from 320, 180,
            // and it does not matter from which end rows are counted. The extra pixel allows for
            // rounding at the edges.
            const bool inside =
                std::abs(x - 320) <= size.width / 2 + 1 && std::abs(y - 180) <= size.height / 2 + 1;
            // The smoothed edges of the glyphs blend into the black, so only nearly pure red is
            // counted as the text colour.
            if (c.r > 200 && c.g < 30 && c.b < 30 && inside) ++red;
            if (!inside && (c.r | c.g | c.b) != 0) ++outside;
        }
    EXPECT_GT(red, 100);
    EXPECT_EQ(outside, 0);

    const float before = label->getContentSize().width;
    label->setString("HHHHHHHH");
    // Twice as many letters should about double the width; 1.5 leaves room for margins that do not
    // grow with the text.
    EXPECT_GT(label->getContentSize().width, before * 1.5f);
}

TEST_F(LabelTTFTest, MissingFontGivesAnEmptyLabel) {
    eng::LabelTTF* label = eng::LabelTTF::create("Max_Score:0", "fonts/absent.ttf", 16);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), eng::Size());
    // Setting a string on a label without a font must be harmless and must still draw nothing.
    label->setString("still nothing");
    m_scene->addChild(label);
    draw();
    EXPECT_EQ(renderer().lastDeviceCalls(), 0u);
}

// --- Particle systems ---

class ParticleTest : public RenderTest {};

// The tests lean on these numbers: 0.2 s at 120 per second gives about 24 particles, below the
// limit of 40, so the duration ends the spray and not the limit. A life is 0.4 to 0.6 s, so no
// particle dies while the spray is still emitting.
const char* const kSpray = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>texture</key><string>GameEffect/dot.png</string>
  <key>maxParticles</key><integer>40</integer>
  <key>duration</key><real>0.2</real>
  <key>emissionRate</key><real>120</real>
  <key>particleLife</key><real>0.5</real>
  <key>particleLifeVariance</key><real>0.1</real>
  <key>speed</key><real>200</real>
  <key>speedVariance</key><real>50</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>30</real>
  <key>gravityY</key><real>-400</real>
  <key>startColor</key><array><real>1</real><real>0.5</real><real>0</real><real>1</real></array>
  <key>endColor</key><array><real>1</real><real>0</real><real>0</real><real>0</real></array>
  <key>startSize</key><real>8</real>
  <key>endSize</key><real>2</real>
  <key>spin</key><real>90</real>
</dict></plist>
)";

TEST_F(ParticleTest, SprayGrowsStopsAfterItsDurationAndRemovesItself) {
    writeSolidPng("GameEffect/dot.png", 8, 8, kWhite);
    writeText("GameEffect/spray.plist", kSpray);
    eng::srand48Game(1234);
    // Takes the first number a generator seeded with 1234 gives. The game's generator is seeded
    // the same way before the spray exists and is drawn from once after it has gone, so a single
    // draw by the spray would make the two differ.
    const long expectedDraw = [] {
        eng::Rand48 reference;
        reference.seed(1234);
        return reference.next();
    }();

    eng::ParticleSystem* spray = eng::ParticleSystem::create("GameEffect/spray.plist");
    ASSERT_NE(spray, nullptr);
    EXPECT_FLOAT_EQ(spray->getLife(), 0.5f);
    EXPECT_EQ(spray->getTotalParticles(), 40);
    spray->setAutoRemoveOnFinish(true);
    spray->setPosition(320, 100);
    m_scene->addChild(spray);
    std::vector<int> counts;
    // Six frames are about 0.1 s, well inside the 0.2 s of emission and the shortest life of 0.4
    // s. Particles are added and none die, which is why the count must rise strictly.
    for (int i = 0; i < 6; ++i) {
        draw();
        counts.push_back(spray->getParticleCount());
    }
    EXPECT_GT(counts[0], 0);  // two particles a frame at 120 per second
    EXPECT_LE(counts[0], 3);
    for (size_t i = 1; i < counts.size(); ++i) EXPECT_GT(counts[i], counts[i - 1]);
    EXPECT_TRUE(spray->isActive());
    EXPECT_EQ(renderer().lastDeviceCalls(), 1u);  // every particle in one batch

    // Without this reference the spray could be destroyed when it leaves the scene, and the checks
    // that follow would read freed memory.
    eng::RefPtr<eng::ParticleSystem> keep(spray);  // to look at it after it removed itself
    for (int i = 0; i < 10; ++i) frame();          // past the 0.2 s duration
    EXPECT_FALSE(spray->isActive());
    EXPECT_LE(spray->getParticleCount(), 40);
    // The last particle is born by about 0.2 s and lives at most 0.6 s, so the spray is empty near
    // frame 48. With the 16 frames already run this loop reaches 56, and its limit keeps a spray
    // that never ends from hanging the test.
    for (int i = 0; i < 40 && spray->getParent(); ++i) frame();  // the last life ends
    EXPECT_EQ(spray->getParticleCount(), 0);
    EXPECT_EQ(spray->getParent(), nullptr);
    // The spray drew its own random numbers, not the game's.
    EXPECT_EQ(eng::lrand48Game(), expectedDraw);
}

TEST_F(ParticleTest, ResetStartsAStoppedSprayAgain) {
    writeSolidPng("GameEffect/dot.png", 8, 8, kWhite);
    writeText("GameEffect/spray.plist", kSpray);
    eng::ParticleSystem* spray = eng::ParticleSystem::create("GameEffect/spray.plist");
    m_scene->addChild(spray);
    frame();
    spray->stopSystem();
    EXPECT_FALSE(spray->isActive());
    const int count = spray->getParticleCount();
    frame();
    // Stopping ends the emission but leaves the living particles to run out, so the count may stay
    // or fall but must not grow.
    EXPECT_LE(spray->getParticleCount(), count);
    spray->resetSystem();
    EXPECT_TRUE(spray->isActive());
    // Unlike stopping, a reset drops the living particles at once; the new ones come with the next
    // frame.
    EXPECT_EQ(spray->getParticleCount(), 0);
    frame();
    EXPECT_GT(spray->getParticleCount(), 0);
}

// Every particle's size and colour run from start to end over its own life, so each drawn quad's
// side must match its alpha, whichever particles died before it and whatever took their place.
TEST_F(ParticleTest, EveryQuadKeepsItsOwnParticlesSizeAndColourAsOthersDie) {
    // Sizes and colours are given no variance, so size and alpha follow the same course in every
    // particle and one can be checked from the other. Lives differ, 0.2 to 0.6 s, so particles die
    // out of order. No duration is given, so the spray keeps emitting.
    eng::ValueMap definition{{"maxParticles", 40},
                             {"emissionRate", 80.0},
                             {"particleLife", 0.4},
                             {"particleLifeVariance", 0.2},
                             {"speed", 120.0},
                             {"angleVariance", 180.0},
                             {"gravityY", -200.0},
                             {"startSize", 8.0},
                             {"endSize", 2.0},
                             {"spin", 90.0},
                             {"spinVariance", 90.0},
                             {"startColor", eng::ValueVector{1.0, 0.5, 0.0, 1.0}},
                             {"endColor", eng::ValueVector{1.0, 0.0, 0.0, 0.0}}};
    eng::ParticleSystem* spray = eng::ParticleSystem::createWithDefinition(definition, "inline");
    spray->setPosition(320, 180);
    m_scene->addChild(spray);
    std::vector<eng::Renderer::CapturedDraw> captured;
    int quadsSeen = 0;
    for (int f = 0; f < 90; ++f) {
        captured.clear();
        // The renderer holds a pointer to the local vector, so it is cleared straight after the
        // frame, before an ASSERT below could leave the test and destroy the vector.
        renderer().setCapture(&captured);
        frame();
        renderer().setCapture(nullptr);
        for (const eng::Renderer::CapturedDraw& d : captured) {
            ASSERT_TRUE(d.quads);
            ASSERT_EQ(d.vertices.size() % 4, 0u);
            for (size_t k = 0; k < d.vertices.size(); k += 4) {
                const eng::Vertex* q = &d.vertices[k];
                // Alpha runs from 1 to 0 over the particle's life, so it tells how much of that
                // life is left without access to the particle itself.
                const float alpha = q[0].color.a / 255.f;
                // Side 8 at full alpha, 2 at none; a square, however it is turned.
                const eng::Vec2 across{q[1].x - q[0].x, q[1].y - q[0].y};
                const eng::Vec2 up{q[2].x - q[0].x, q[2].y - q[0].y};
                // At half alpha the side must be 2 + 6 x 0.5 = 5. Alpha is stored in steps of
                // 1/255, worth about 0.024 of the side, which the tolerance of 0.05 covers. A
                // particle that took over the size or colour of a dead one would break this.
                ASSERT_NEAR(across.length(), 2.f + 6.f * alpha, 0.05f) << "frame " << f;
                EXPECT_NEAR(up.length(), across.length(), 1e-3f);
                // A dot product of zero means a right angle; with the equal sides checked above,
                // the quad stays square while it spins.
                EXPECT_NEAR(across.x * up.x + across.y * up.y, 0.f, 1e-2f);
                // Green goes from 0.5 to 0 while alpha goes from 1 to 0, so it is half of alpha
                // throughout: alpha 128 goes with green 64.
                ASSERT_NEAR(q[0].color.g, 0.5f * q[0].color.a, 1.f) << "frame " << f;
                for (int c = 1; c < 4; ++c) EXPECT_EQ(q[c].color, q[0].color);
                ++quadsSeen;
            }
        }
    }
    // Guards against passing with nothing checked, since the loop body does not run for a frame
    // without draws. At 80 per second and a mean life of 0.4 s about 32 particles are alive once
    // the spray has settled.
    EXPECT_GT(quadsSeen, 40 * 30) << "the spray ran full, its oldest dying as new ones came";
}

// A definition that cannot be read differs from one that lacks keys: the system exists but is
// inactive with a life of 0, and does not run on defaults.
TEST_F(ParticleTest, MissingOrBrokenDefinitionGivesAQuietEmptySystem) {
    writeText("broken.plist", "<plist><dict><key>maxParticles</key>");
    for (const char* plist : {"absent.plist", "broken.plist"}) {
        SCOPED_TRACE(plist);
        eng::ParticleSystem* spray = eng::ParticleSystem::create(plist);
        ASSERT_NE(spray, nullptr);
        EXPECT_FLOAT_EQ(spray->getLife(), 0.f);
        EXPECT_FALSE(spray->isActive());
        m_scene->addChild(spray);
        draw();
        EXPECT_EQ(spray->getParticleCount(), 0);
        EXPECT_EQ(renderer().lastDeviceCalls(), 0u);
        // Empties the scene so that the second round counts the draw calls of its own spray alone.
        m_scene->removeAllChildren();
    }
}

// A spray starts with every fruit cut: a bad value in its definition is told once, when the file
// is first read, not at every spray.
TEST_F(ParticleTest, EveryBadValueIsLoggedOnceWhateverTheNumberOfSprays) {
    // The values are bad in different ways: negative, far too large twice, text where a number
    // belongs, and a colour with one component, itself out of range.
    writeText("GameEffect/bad.plist", R"(<plist version="1.0"><dict>
  <key>maxParticles</key><integer>-5</integer>
  <key>emissionRate</key><real>1e9</real>
  <key>particleLife</key><real>1e30</real>
  <key>startSize</key><string>big</string>
  <key>startColor</key><array><real>2</real></array>
</dict></plist>)");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) {
        eng::ParticleSystem* spray = eng::ParticleSystem::create("GameEffect/bad.plist");
        ASSERT_NE(spray, nullptr);
        m_scene->addChild(spray);
        // Runs the spray for a frame, so complaints made while emitting or updating would be
        // counted as well as those made while reading.
        frame();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    for (const char* key :
         {"maxParticles", "emissionRate", "particleLife", "startSize", "startColor"}) {
        size_t lines = 0;
        // Counts occurrences of the key and not lines, so a message that named its key twice would
        // fail as well.
        for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << key << " in:\n" << log;
    }
}

TEST_F(ParticleTest, DefaultsFillMissingKeys) {
    // Just two keys, so rate and duration must come from defaults; the duration of -1 checked
    // below means that the spray does not end by itself.
    eng::ValueMap definition{{"maxParticles", 10}, {"particleLife", 2.0}};
    eng::ParticleSystem* spray = eng::ParticleSystem::createWithDefinition(definition, "inline");
    EXPECT_FLOAT_EQ(spray->getLife(), 2.f);
    EXPECT_FLOAT_EQ(spray->getDuration(), -1.f);
    EXPECT_TRUE(spray->isActive());
    m_scene->addChild(spray);
    // maxParticles / particleLife = 5 per second: ten in two seconds, then full.
    for (int i = 0; i < 60; ++i) frame();
    // Sixty frames are one second, which gives 5 particles; the margin of 1 allows for rounding in
    // the emission.
    EXPECT_NEAR(spray->getParticleCount(), 5, 1);
    // Brings the total to three seconds, one past the two-second life, so the first particles have
    // died and been replaced.
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_GE(spray->getParticleCount(), 9);  // full, refilled as the oldest die
    EXPECT_LE(spray->getParticleCount(), 10);
    draw();
    // No texture key: plain squares, drawn.
    EXPECT_EQ(renderer().lastDeviceCalls(), 1u);
}

}  // namespace
}  // namespace render_test
