// The image reader against damaged PNGs: every chunk is walked before a decoder sees the file,
// so a file cut anywhere (41 to 45 bytes cuts the generated pictures inside their bKGD chunk,
// where libpng once looped for good), a chunk longer than the file, a bad CRC, no image data or
// no IEND is refused at once with one log line naming the file. What libpng says about a file it
// can still decode reaches the log once per file, never stderr on its own. And every generated
// picture still loads without a word from the decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "engine/services/file_utils.h"
#include "tests/support/png_chunks.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using test_support::bigEndian;
using test_support::chunksOf;
using test_support::pngOf;
using test_support::readAll;
using Chunk = test_support::PngChunk;

// A generated picture as another program would write it (cairo and most editors put a
// background colour after the header): IHDR, bKGD, IDAT..., IEND, without the generator's mark
// of a bled picture.
const char* const kSample = "GameMain/Hint.png";

std::string samplePng() {
    std::vector<Chunk> chunks =
        chunksOf(readAll(std::string(PELMORA_TEST_RESOURCES) + "/" + kSample));
    std::erase_if(chunks, [](const Chunk& c) { return c.type == eng::kBledEdgesChunk; });
    if (!chunks.empty()) chunks.insert(chunks.begin() + 1, {"bKGD", std::string(6, '\xff')});
    return pngOf(chunks);
}

// The sample with the first chunk of `type` changed by `change`.
std::string withChunk(const std::string& type, const std::function<void(Chunk&)>& change) {
    std::vector<Chunk> chunks = chunksOf(samplePng());
    for (Chunk& c : chunks) {
        if (c.type == type) {
            change(c);
            break;
        }
    }
    return pngOf(chunks);
}

std::string without(const std::string& type) {
    std::vector<Chunk> chunks = chunksOf(samplePng());
    std::erase_if(chunks, [&](const Chunk& c) { return c.type == type; });
    return pngOf(chunks);
}

// The bytes of the sample with `value` written over offset `at`.
std::string patched(size_t at, const std::string& value) {
    std::string png = samplePng();
    png.replace(at, value.size(), value);
    return png;
}

// The sample with one bit of the byte at `at` turned over.
std::string flipped(size_t at) {
    std::string png = samplePng();
    png[at] = char(png[at] ^ 1);
    return png;
}

class ImageReader : public testing::Test {
protected:
    void SetUp() override {
        m_previousRoot = eng::FileUtils::getInstance()->getResourceRoot();
        ASSERT_GT(samplePng().size(), 1000u) << "the generated resources are missing";
        ASSERT_EQ(chunksOf(samplePng())[1].type, "bKGD") << "the sample no longer has a bKGD";
    }
    void TearDown() override { eng::FileUtils::getInstance()->setResourceRoot(m_previousRoot); }

    // Writes `bytes` as `name` under a root of its own (failures are remembered per root).
    void install(const std::string& name, const std::string& bytes) {
        const fs::path root = fs::path(m_dir.path()) / ("root-" + std::to_string(++m_roots));
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << bytes;
        eng::FileUtils::getInstance()->setResourceRoot(root.string());
    }

    test_support::TempDir m_dir{"pelmora-image"};
    std::string m_previousRoot;
    int m_roots = 0;
};

struct DamagedPng {
    std::string label;
    std::string bytes;
    const char* reason;  // part of the refusal
};

TEST_F(ImageReader, EveryDamagedPngIsRefusedWithOneLineNamingTheFile) {
    const std::string png = samplePng();
    std::vector<DamagedPng> cases;
    // Cut inside the IHDR, after it, inside the bKGD (33 to 51), after it, inside the first IDAT.
    const struct {
        size_t cut;
        const char* reason;
    } cuts[] = {{9, "IHDR"},
                {20, "IHDR"},
                {30, "IHDR at byte 8 declares"},
                {33, "cut off"},
                {37, "cut off"},
                {41, "past the end"},
                {42, "past the end"},
                {43, "past the end"},
                {44, "past the end"},
                {45, "past the end"},
                {50, "past the end"},
                {51, "cut off at byte 51"},
                {60, "IDAT at byte 51 declares 8192 bytes"},
                {4000, "past the end"}};
    for (const auto& c : cuts)
        cases.push_back(
            {"cut to " + std::to_string(c.cut) + " bytes", png.substr(0, c.cut), c.reason});
    cases.push_back({"cut before IEND", png.substr(0, png.size() - 12), "before its IEND"});
    cases.push_back({"IEND missing, CRCs right", without("IEND"), "before its IEND"});
    cases.push_back({"no image data", without("IDAT"), "no IDAT"});
    // The bKGD chunk's length field sits at byte 33 of every generated picture.
    cases.push_back({"bKGD length past the end", patched(33, bigEndian(0x00100000)),
                     "bKGD at byte 33 declares 1048576 bytes, past the end"});
    cases.push_back(
        {"bKGD length over 31 bits", patched(33, bigEndian(0xFFFFFFF0u)), "past the end"});
    cases.push_back({"bKGD CRC wrong", flipped(47), "bKGD at byte 33 fails its CRC"});
    cases.push_back({"IDAT byte flipped", flipped(2000), "IDAT at byte 51 fails its CRC"});
    cases.push_back({"chunk type not letters", patched(37, "bK\x01D"), "no valid type"});
    cases.push_back(
        {"second IHDR", withChunk("bKGD", [&](Chunk& c) { c = chunksOf(png)[0]; }), "second IHDR"});
    cases.push_back(
        {"1,000,000 x 1,000,000, CRC right",
         withChunk("IHDR",
                   [](Chunk& c) { c.data.replace(0, 8, bigEndian(1000000) + bigEndian(1000000)); }),
         "1000000 x 1000000"});
    // Chunks that are whole and sound but whose content libpng cannot use.
    cases.push_back(
        {"image data not deflate",
         withChunk("IDAT",
                   [](Chunk& c) { std::fill(c.data.begin(), c.data.begin() + 64, '\x55'); }),
         ""});
    cases.push_back({"image data ends early",
                     [&] {
                         std::vector<Chunk> chunks = chunksOf(png);
                         std::erase_if(chunks, [first = true](const Chunk& c) mutable {
                             if (c.type != "IDAT") return false;
                             const bool drop = !first;
                             first = false;
                             return drop;
                         });
                         return pngOf(chunks);
                     }(),
                     ""});

    for (const DamagedPng& c : cases) {
        SCOPED_TRACE(c.label);
        eng::Image image;
        std::string error;
        EXPECT_FALSE(eng::loadImageFromMemory(c.bytes.data(), c.bytes.size(), image, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;

        install("Fruit/damaged.png", c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(eng::TextureCache::getInstance()->addImage("Fruit/damaged.png"), nullptr);
        EXPECT_EQ(eng::TextureCache::getInstance()->addImage("Fruit/damaged.png"), nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("Fruit/damaged.png"), std::string::npos) << log;
    }
}

TEST_F(ImageReader, DecoderWarningsReachTheLogOncePerFile) {
    // A background of the wrong length, then two broken physical sizes: libpng skips all three
    // and still decodes the picture.
    std::vector<Chunk> chunks = chunksOf(samplePng());
    chunks[1].data = "\x01\x02";
    chunks.insert(chunks.begin() + 2, {{"pHYs", "xx"}, {"pHYs", "yy"}});
    const std::string png = pngOf(chunks);

    eng::Image image;
    std::string error, warning;
    ASSERT_TRUE(eng::loadImageFromMemory(png.data(), png.size(), image, &error, &warning)) << error;
    EXPECT_NE(warning.find("bKGD"), std::string::npos) << warning;
    EXPECT_NE(warning.find("and 2 more warnings"), std::string::npos) << warning;

    install("GameMain/Hint.png", png);
    testing::internal::CaptureStderr();
    auto* cache = eng::TextureCache::getInstance();
    EXPECT_NE(cache->addImage("GameMain/Hint.png"), nullptr);
    eng::AutoreleasePool::getInstance().clear();      // as at the end of a frame
    cache->removeTextureForKey("GameMain/Hint.png");  // decoded again, not warned again
    EXPECT_NE(cache->addImage("GameMain/Hint.png"), nullptr);
    eng::AutoreleasePool::getInstance().clear();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("GameMain/Hint.png: decoder warning: bKGD"), std::string::npos) << log;
    cache->removeTextureForKey("GameMain/Hint.png");
}

TEST(GeneratedImages, EveryPictureLoadsWithoutADecoderWarning) {
    const std::vector<std::string> files = test_support::pngFilesUnder(PELMORA_TEST_RESOURCES);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        eng::Image image;
        std::string error, warning;
        EXPECT_TRUE(eng::loadImageFile(file, image, &error, &warning)) << error;
        EXPECT_EQ(warning, "");
        EXPECT_GT(image.width, 0);
        EXPECT_EQ(image.pixels.size(), size_t(image.width) * image.height * 4);
    }
    EXPECT_GT(files.size(), 50u) << "the generated resources are missing";
}

// The generator bleeds every picture as it writes it and marks the file, so that the upload can
// leave the texels as they are: each one is marked, and bleeding it again changes nothing.
TEST(GeneratedImages, EveryPictureIsWrittenBledAndMarked) {
    const std::vector<std::string> files = test_support::pngFilesUnder(PELMORA_TEST_RESOURCES);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        eng::Image image;
        std::string error;
        ASSERT_TRUE(eng::loadImageFile(file, image, &error)) << error;
        EXPECT_TRUE(image.edgesBled);
        std::vector<uint8_t> again(image.pixels.size());
        eng::bleedTransparentEdges(image.pixels.data(), image.width, image.height, again.data());
        EXPECT_TRUE(again == image.pixels) << "transparent texels left unbled";
    }
    EXPECT_GT(files.size(), 50u) << "the generated resources are missing";
}

// Only the generator's empty chunk is taken as its mark; a picture without it is bled at upload.
TEST(GeneratedImages, OnlyTheEmptyMarkChunkSaysAPictureIsBled) {
    const std::string shipped = readAll(std::string(PELMORA_TEST_RESOURCES) + "/" + kSample);
    std::vector<Chunk> withData = chunksOf(shipped);
    for (Chunk& c : withData)
        if (c.type == eng::kBledEdgesChunk) c.data = "x";
    std::vector<Chunk> late = chunksOf(shipped);
    std::erase_if(late, [](const Chunk& c) { return c.type == eng::kBledEdgesChunk; });
    late.insert(late.end() - 1, {eng::kBledEdgesChunk, ""});
    const struct {
        const char* label;
        std::string bytes;
        bool bled;
    } cases[] = {
        {"as shipped", shipped, true},
        {"mark removed, another program's background chunk", samplePng(), false},
        {"mark holding data", pngOf(withData), false},
        {"mark after the image data", pngOf(late), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        eng::Image image;
        std::string error;
        ASSERT_TRUE(eng::loadImageFromMemory(c.bytes.data(), c.bytes.size(), image, &error))
            << error;
        EXPECT_EQ(image.edgesBled, c.bled);
    }
}

struct PixelCase {
    const char* file;  // a seed of the image reader's fuzz harness
    int width, height;
    int x, y;
    uint8_t rgba[4];
};

TEST(PngKinds, EveryColourTypeAndDepthDecodesToStraightRgba) {
    const PixelCase cases[] = {
        {"rgba_bkgd.png", 4, 4, 3, 2, {180, 120, 128, 135}},
        {"palette_trns.png", 4, 4, 0, 0, {255, 0, 0, 0}},        // tRNS entry 0
        {"palette_trns.png", 4, 4, 1, 0, {0, 255, 0, 128}},      // tRNS entry 1
        {"palette_trns.png", 4, 4, 3, 0, {255, 255, 255, 255}},  // past the tRNS entries
        {"grey16_interlaced.png", 3, 3, 2, 2, {164, 164, 164, 255}},
        {"grey16_interlaced.png", 3, 3, 1, 0, {78, 78, 78, 255}},
        {"grey_alpha.png", 2, 5, 1, 4, {50, 50, 50, 95}},
        {"rgb_split_idat.png", 3, 3, 0, 0, {0, 40, 0, 0}},  // the tRNS colour
        {"rgb_split_idat.png", 3, 3, 1, 1, {80, 40, 80, 255}},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        eng::Image image;
        std::string error, warning;
        ASSERT_TRUE(eng::loadImageFile(
            std::string(PELMORA_SOURCE_DIR) + "/tests/fuzz/corpus/image/" + c.file, image, &error,
            &warning))
            << error;
        EXPECT_EQ(warning, "");
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        const uint8_t* p = &image.pixels[(size_t(c.y) * image.width + c.x) * 4];
        EXPECT_EQ(std::vector<int>(p, p + 4), std::vector<int>(c.rgba, c.rgba + 4));
    }
}

TEST(GeneratedImages, DecodedPixelsMatchWhatWasWritten) {
    // Opaque, translucent and clear pixels of every colour channel, through a PNG and back.
    test_support::TempDir dir("pelmora-image");
    eng::Image written;
    written.width = 7;
    written.height = 3;
    for (int i = 0; i < 21; ++i) {
        const uint8_t a = i % 3 == 0 ? 255 : i % 3 == 1 ? 128 : 0;
        written.pixels.insert(written.pixels.end(),
                              {uint8_t(i * 12), uint8_t(255 - i * 7), uint8_t(i * 5), a});
    }
    ASSERT_TRUE(eng::saveImagePng(written, dir.file("round.png")));
    eng::Image read;
    std::string error;
    ASSERT_TRUE(eng::loadImageFile(dir.file("round.png"), read, &error)) << error;
    EXPECT_EQ(read.width, 7);
    EXPECT_EQ(read.height, 3);
    EXPECT_EQ(read.pixels, written.pixels);
}

}  // namespace
