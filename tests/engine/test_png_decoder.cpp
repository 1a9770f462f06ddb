// The fast PNG decoder against libpng (the desktop's decoder, behind loadImageFromMemory): every
// generated picture decodes to the very same pixels; small pictures made here cover what our
// generator never writes (average and paeth filters, RGB, grey, palettes, stored and fixed-code
// blocks, long codes, short overlapping matches); kinds it does not take are handed back; and a
// damaged stream fails with a reason, or, where the damage still makes a stream, gives what
// libpng gives.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/png_decoder.h"
#include "tests/support/png_chunks.h"

namespace {

using eng::PngDecodeResult;

using test_support::bigEndian;
using test_support::chunksOf;
using test_support::readAll;
using Chunk = test_support::PngChunk;

std::string chunk(const std::string& type, const std::string& data) {
    return test_support::chunkBytes(type, data);
}

// The file with its image data joined into one stream, so that a damage can be made to the
// stream itself, and put back in IDATs of `split` bytes with right CRCs.
std::string idatOf(const std::string& png) {
    std::string stream;
    for (const Chunk& c : chunksOf(png))
        if (c.type == "IDAT") stream += c.data;
    return stream;
}

std::string withIdat(const std::string& png, const std::string& stream, size_t split = 8192) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    bool written = false;
    for (const Chunk& c : chunksOf(png)) {
        if (c.type != "IDAT") {
            out += chunk(c.type, c.data);
            continue;
        }
        if (written) continue;
        for (size_t at = 0; at < stream.size(); at += split)
            out += chunk("IDAT", stream.substr(at, split));
        written = true;
    }
    return out;
}

std::string ihdr(uint32_t width, uint32_t height, int colourType, int depth = 8,
                 int interlace = 0) {
    return bigEndian(width) + bigEndian(height) + char(depth) + char(colourType) + '\0' + '\0' +
           char(interlace);
}

std::string pngFile(const std::string& header, const std::string& stream,
                    const std::vector<Chunk>& extra = {}, size_t split = 8192) {
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header);
    for (const Chunk& c : extra) png += chunk(c.type, c.data);
    for (size_t at = 0; at < stream.size(); at += split)
        png += chunk("IDAT", stream.substr(at, split));
    return png + chunk("IEND", "");
}

std::string deflated(const std::string& data, int level, int strategy) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, 15, 9, strategy);
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Filters `rows` (each width * channels bytes) as an encoder would, row y with filters[y % n].
std::string filtered(const std::vector<std::string>& rows, size_t bpp,
                     const std::vector<int>& filters) {
    std::string out;
    const std::string zeros(rows[0].size(), '\0');
    for (size_t y = 0; y < rows.size(); ++y) {
        const auto* cur = reinterpret_cast<const uint8_t*>(rows[y].data());
        const auto* up = reinterpret_cast<const uint8_t*>(y ? rows[y - 1].data() : zeros.data());
        const int f = filters[y % filters.size()];
        out += char(f);
        for (size_t i = 0; i < rows[y].size(); ++i) {
            const int a = i >= bpp ? cur[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
            int predicted = 0;
            if (f == 1) predicted = a;
            if (f == 2) predicted = b;
            if (f == 3) predicted = (a + b) / 2;
            if (f == 4) {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                          pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            out += char(cur[i] - predicted);
        }
    }
    return out;
}

struct Decoded {
    PngDecodeResult result;
    eng::Image image;
    std::string error;
};

Decoded fast(const std::string& png) {
    Decoded d;
    d.result = eng::decodePlainPng(png.data(), png.size(), d.image, &d.error);
    return d;
}

// What libpng makes of the file, or an empty image where it refuses it.
eng::Image reference(const std::string& png) {
    eng::Image image;
    std::string error;
    if (!eng::loadImageFromMemory(png.data(), png.size(), image, &error)) return {};
    return image;
}

TEST(PngDecoder, EveryGeneratedPictureDecodesToLibpngsPixels) {
    const std::vector<std::string> files = test_support::pngFilesUnder(PELMORA_TEST_RESOURCES);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string png = readAll(file);
        const Decoded d = fast(png);
        ASSERT_EQ(d.result, PngDecodeResult::Decoded) << d.error;
        const eng::Image want = reference(png);
        ASSERT_EQ(d.image.width, want.width);
        ASSERT_EQ(d.image.height, want.height);
        EXPECT_TRUE(d.image.pixels == want.pixels);
    }
    EXPECT_GT(files.size(), 50u) << "the generated resources are missing";
}

// A picture of `channels` bytes a pixel whose rows are `row(y)`.
struct MadePicture {
    const char* label;
    int colourType;
    size_t width, height, channels;
    std::vector<int> filters;
    int level, strategy;
    size_t split;  // bytes of stream per IDAT
    std::vector<Chunk> extra;
};

uint8_t sampleByte(size_t x, size_t y, size_t c, const char* label) {
    const std::string kind = label;
    if (kind.find("noise") != std::string::npos) {
        // Skewed noise: many literals of very different frequencies, so some codes are long.
        uint32_t h = uint32_t(x * 73856093u ^ y * 19349663u ^ c * 83492791u);
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return uint8_t(__builtin_ctz(h | 1u << 24) * 10 + (h >> 29));
    }
    if (kind.find("pattern") != std::string::npos)
        return uint8_t((x % (2 + y % 8)) * 37 + c);  // periods 2 to 9: short overlapping matches
    if (kind.find("runs") != std::string::npos) return uint8_t((x / 17) * 50 + c);
    return uint8_t(x * 7 + y * 13 + c * 50 + (x * y) % 11);  // a soft gradient
}

TEST(PngDecoder, MadePicturesDecodeToTheirPixels) {
    const std::vector<int> all = {0, 1, 2, 3, 4};
    // Palette: 5 colours, the first three with transparency.
    std::string palette;
    const std::string alphas("\x00\x80\xf0", 3);
    for (int i = 0; i < 5; ++i) palette += {char(i * 50), char(255 - i * 40), char(i * 13)};
    const MadePicture cases[] = {
        {"RGBA gradient, every filter", 6, 37, 20, 4, all, 6, Z_DEFAULT_STRATEGY, 8192, {}},
        {"RGBA noise, every filter, small IDATs",
         6,
         64,
         40,
         4,
         all,
         9,
         Z_DEFAULT_STRATEGY,
         100,
         {}},
        {"RGBA gradient, stored blocks", 6, 31, 9, 4, all, 0, Z_DEFAULT_STRATEGY, 8192, {}},
        {"RGBA runs, distance-1 matches", 6, 90, 6, 4, {0, 2}, 9, Z_RLE, 8192, {}},
        {"RGB gradient, average and paeth, fixed codes",
         2,
         29,
         12,
         3,
         {3, 4},
         6,
         Z_FIXED,
         8192,
         {}},
        {"RGB noise, every filter", 2, 50, 30, 3, all, 9, Z_DEFAULT_STRATEGY, 8192, {}},
        {"grey pattern, overlapping short matches",
         0,
         70,
         16,
         1,
         {0},
         9,
         Z_DEFAULT_STRATEGY,
         8192,
         {}},
        {"grey-alpha pattern, sub and paeth", 4, 33, 16, 2, {1, 4}, 9, Z_FIXED, 8192, {}},
        {"palette with transparency",
         3,
         23,
         7,
         1,
         all,
         6,
         Z_DEFAULT_STRATEGY,
         8192,
         {{"PLTE", palette}, {"tRNS", alphas}}},
    };
    for (const MadePicture& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> rows;
        std::vector<uint8_t> want;
        for (size_t y = 0; y < c.height; ++y) {
            std::string row;
            for (size_t x = 0; x < c.width; ++x) {
                uint8_t px[4] = {0, 0, 0, 0};
                for (size_t k = 0; k < c.channels; ++k) px[k] = sampleByte(x, y, k, c.label);
                if (c.colourType == 3) px[0] %= 5;
                row.append(reinterpret_cast<const char*>(px), c.channels);
                const uint8_t g = px[0], a = c.channels == 2 ? px[1] : 255;
                switch (c.colourType) {
                    case 6:
                        want.insert(want.end(), px, px + 4);
                        break;
                    case 2:
                        want.insert(want.end(), {px[0], px[1], px[2], 255});
                        break;
                    case 0:
                    case 4:
                        want.insert(want.end(), {g, g, g, a});
                        break;
                    default: {
                        const auto* p =
                            reinterpret_cast<const uint8_t*>(palette.data()) + 3 * px[0];
                        const uint8_t alpha = px[0] < 3 ? uint8_t(alphas[px[0]]) : 255;
                        want.insert(want.end(), {p[0], p[1], p[2], alpha});
                    }
                }
            }
            rows.push_back(row);
        }
        const std::string stream =
            deflated(filtered(rows, c.channels, c.filters), c.level, c.strategy);
        const std::string png = pngFile(ihdr(uint32_t(c.width), uint32_t(c.height), c.colourType),
                                        stream, c.extra, c.split);
        const Decoded d = fast(png);
        ASSERT_EQ(d.result, PngDecodeResult::Decoded) << d.error;
        EXPECT_EQ(d.image.width, int(c.width));
        EXPECT_EQ(d.image.height, int(c.height));
        EXPECT_TRUE(d.image.pixels == want);
        EXPECT_TRUE(reference(png).pixels == want) << "the picture made here is not what it says";
    }
}

// Deflate blocks written bit by bit, for streams no compressor would make.
class BitWriter {
public:
    void bits(uint32_t value, int count) {  // first bit lowest, as the format sends numbers
        for (int i = 0; i < count; ++i) put((value >> i) & 1);
    }
    void code(uint32_t value, int count) {  // first bit highest, as it sends Huffman codes
        for (int i = count - 1; i >= 0; --i) put((value >> i) & 1);
    }
    void literal(uint8_t v) { v < 144 ? code(0x30 + v, 8) : code(0x190 + v - 144, 9); }
    // A match of length 3 to 10 at distance 1 to 4, in fixed codes.
    void match(int length, int distance) {
        code(uint32_t(length - 3 + 1), 7);
        code(uint32_t(distance - 1), 5);
    }
    void endOfBlock() { code(0, 7); }
    std::string zlib() const { return std::string("\x78\x01", 2) + m_bytes; }

private:
    void put(uint32_t bit) {
        if (m_used == 0) m_bytes += '\0';
        m_bytes.back() = char(m_bytes.back() | bit << m_used);
        m_used = (m_used + 1) & 7;
    }
    std::string m_bytes;
    int m_used = 0;
};

// One grey row of width 14 after its filter byte: "1 2 3" then a match of 10 at distance 3
// repeats the pattern over the bytes it is writing; a run of one byte fills at distance 1.
TEST(PngDecoder, HandWrittenMatchesCopyOverlappingBytes) {
    const struct {
        const char* label;
        int distance;
        std::vector<uint8_t> head;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {"distance 1 fills", 1, {9, 9, 9, 7}, {9, 9, 9, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"distance 3 repeats a pattern",
         3,
         {1, 2, 3, 4},
         {1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2}},
        {"distance 4", 4, {5, 6, 7, 8}, {5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BitWriter w;
        w.bits(1, 1);  // last block
        w.bits(1, 2);  // fixed codes
        w.literal(0);  // filter: none
        for (uint8_t v : c.head) w.literal(v);
        w.match(10, c.distance);
        w.endOfBlock();
        const std::string png = pngFile(ihdr(14, 1, 0), w.zlib());
        const Decoded d = fast(png);
        ASSERT_EQ(d.result, PngDecodeResult::Decoded) << d.error;
        std::vector<uint8_t> want;
        for (uint8_t v : c.pixels) want.insert(want.end(), {v, v, v, 255});
        EXPECT_TRUE(d.image.pixels == want);
    }
}

TEST(PngDecoder, KindsItDoesNotTakeAreHandedBack) {
    const std::string stream = deflated(std::string(4 * 9 + 4, '\0'), 6, Z_DEFAULT_STRATEGY);
    const struct {
        const char* label;
        std::string png;
    } cases[] = {
        {"16-bit", pngFile(ihdr(4, 4, 6, 16), stream)},
        {"4-bit palette", pngFile(ihdr(4, 4, 3, 4), stream, {{"PLTE", std::string(6, 'x')}})},
        {"interlaced", pngFile(ihdr(4, 4, 0, 8, 1), stream)},
        {"RGB with a key colour", pngFile(ihdr(4, 4, 2), stream, {{"tRNS", std::string(6, '\0')}})},
        {"palette index past the palette",
         [] {
             std::string rows(20, '\0');
             rows[8] = 3;  // the third pixel of the second row; the palette has three colours
             return pngFile(ihdr(4, 4, 3), deflated(rows, 6, Z_DEFAULT_STRATEGY),
                            {{"PLTE", std::string(9, 'x')}});
         }()},
        {"an unknown critical chunk", pngFile(ihdr(4, 4, 0), stream, {{"ZZZZ", ""}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        eng::Image untouched;
        untouched.width = 3;
        std::string error;
        EXPECT_EQ(eng::decodePlainPng(c.png.data(), c.png.size(), untouched, &error),
                  PngDecodeResult::NotMine);
        EXPECT_EQ(untouched.width, 3);
    }
}

// Deflate blocks for the damage table: fixed codes, a literal and what follows it.
std::string fixedStream(void (*body)(BitWriter&)) {
    BitWriter w;
    w.bits(1, 1);
    w.bits(1, 2);
    w.literal(0);
    body(w);
    w.endOfBlock();
    return w.zlib();
}

TEST(PngDecoder, DamagedStreamsFailWithAReason) {
    const std::string sample = readAll(std::string(PELMORA_TEST_RESOURCES) + "/GameMain/Hint.png");
    const std::string stream = idatOf(sample);
    ASSERT_GT(stream.size(), 100u) << "the generated resources are missing";
    std::string wrongType = stream;
    wrongType[2] = char(wrongType[2] | 6);  // the first block's type bits: 3
    std::string badHeader = stream;
    badHeader[0] = 0x79;
    std::string storedBad = deflated(std::string(15, '\0'), 0, Z_DEFAULT_STRATEGY);
    storedBad[5] = char(storedBad[5] ^ 1);  // the stored block's length and its complement differ
    std::vector<Chunk> chunks = chunksOf(sample);
    auto sized = [&](uint32_t height) {
        std::string header = chunks[0].data;
        header.replace(4, 4, bigEndian(height));
        return pngFile(header, stream);
    };
    const uint32_t height = uint32_t(uint8_t(chunks[0].data[6])) << 8 | uint8_t(chunks[0].data[7]);
    const struct {
        const char* label;
        std::string png;
        const char* reason;
    } cases[] = {
        {"stream cut in half", withIdat(sample, stream.substr(0, stream.size() / 2)), "ends early"},
        {"stream cut to its header", withIdat(sample, stream.substr(0, 2)), "ends early"},
        // The last byte of the last block and the checksum after it gone.
        {"stream cut by five bytes", withIdat(sample, stream.substr(0, stream.size() - 5)),
         "ends early"},
        {"a block of type 3", withIdat(sample, wrongType), "unknown type"},
        {"not a zlib header", withIdat(sample, badHeader), "not a zlib stream"},
        {"height one row more than the data", sized(height + 1), "before the last row"},
        {"height one row less than the data", sized(height - 1), "too many bytes"},
        {"stored block length damaged", pngFile(ihdr(2, 2, 6), storedBad), "stored block"},
        {"distance before the start",
         pngFile(ihdr(4, 1, 0), fixedStream([](BitWriter& w) { w.match(4, 2); })),
         "before its start"},
        {"unknown filter type",
         pngFile(ihdr(4, 1, 0), deflated(std::string("\5\0\0\0\0", 5), 6, Z_DEFAULT_STRATEGY)),
         "filter type"},
        {"no image data", pngFile(ihdr(4, 1, 0), ""), "without image data"},
        {"cut inside a chunk", sample.substr(0, sample.size() / 2), "past the end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Decoded d = fast(c.png);
        EXPECT_EQ(d.result, PngDecodeResult::Failed);
        EXPECT_NE(d.error.find(c.reason), std::string::npos) << d.error;
    }
}

// A bit turned over anywhere in the stream either makes the decoder fail or, where the stream
// still holds together, gives what libpng gives (neither checks the zlib checksum).
TEST(PngDecoder, FlippedBitsFailOrAgreeWithLibpng) {
    // A small picture of the first menu frame, so that its whole stream can be walked.
    const std::string sample = readAll(std::string(PELMORA_TEST_RESOURCES) + "/BuyScene/Buy.png");
    const std::string stream = idatOf(sample);
    ASSERT_GT(stream.size(), 1000u) << "the generated resources are missing";
    int failed = 0;
    for (size_t bit = 16; bit < stream.size() * 8; bit += 113) {
        std::string damaged = stream;
        damaged[bit / 8] = char(damaged[bit / 8] ^ (1 << (bit % 8)));
        const std::string png = withIdat(sample, damaged);
        const Decoded d = fast(png);
        SCOPED_TRACE("bit " + std::to_string(bit));
        ASSERT_NE(d.result, PngDecodeResult::NotMine);
        if (d.result == PngDecodeResult::Failed) {
            EXPECT_FALSE(d.error.empty());
            ++failed;
            continue;
        }
        const eng::Image want = reference(png);
        if (!want.pixels.empty()) {
            EXPECT_TRUE(d.image.pixels == want.pixels);
        }
    }
    EXPECT_GT(failed, 0);  // the walk reached damage that breaks the stream
}

}  // namespace
