// png_decoder.h: inflate (RFC 1951 inside a zlib stream) and PNG unfiltering of our own, made for
// the generator's pictures. The time goes into three loops (Huffman decoding, match copies and
// unfiltering), each written so that the common case takes whole words at a time:
//  - the bit reader keeps up to 63 bits in a 64-bit word and refills it with one unaligned load,
//    so a whole length/distance pair decodes after a single refill;
//  - a Huffman code of up to kFastBits bits is one table lookup; longer ones, a few in a
//    hundred, walk the canonical code lengths;
//  - a match copies 8 bytes a step when its distance allows, fills when the distance is 1;
//  - the sub and up filters add four or eight bytes at once in a plain integer (SWAR).
#include "engine/render/png_decoder.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/render/image.h"

namespace eng {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the bit reader and the word-wide filters read little-endian words");

constexpr int kFastBits = 11;
constexpr uint32_t kFastMask = (1u << kFastBits) - 1;
constexpr int kMaxCodeLength = 15;
// Bytes past the end of every buffer the loops read or write whole words in: the bit reader
// loads 8 bytes where one may be left, a match copy's last step writes up to 7 past its end.
constexpr size_t kSlack = 8;

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A whole word read or written at any address, in the machine's byte order.
template <typename Word>
Word load(const uint8_t* p) {
    Word v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename Word>
void store(uint8_t* p, Word v) {
    std::memcpy(p, &v, sizeof v);
}

// Adds each byte of a to the byte of b in the same place, modulo 256: the low seven bits of
// every byte are added with room for their carry in the eighth, which then takes the two top
// bits by exclusive or, so that no carry crosses into the next byte.
template <typename Word>
Word addBytes(Word a, Word b) {
    constexpr Word kHigh = Word(0x8080808080808080ull);
    return ((a & ~kHigh) + (b & ~kHigh)) ^ ((a ^ b) & kHigh);
}

uint32_t reverseBits(uint32_t code, int length) {
    uint32_t r = 0;
    for (int i = 0; i < length; ++i, code >>= 1) r = r << 1 | (code & 1);
    return r;
}

// --- Huffman codes ---

struct Huffman {
    // Indexed by the next kFastBits bits of the stream: (symbol << 4) | code length, or 0 where
    // those bits start a longer code, or no code at all.
    uint16_t fast[1u << kFastBits];
    // The canonical code (codes of each length are consecutive numbers, first bit most
    // significant), for codes longer than kFastBits.
    uint16_t firstCode[kMaxCodeLength + 1];
    uint16_t count[kMaxCodeLength + 1];
    uint16_t firstIndex[kMaxCodeLength + 1];  // into symbols
    uint16_t symbols[288];                    // ordered by code length, then symbol
    int maxLength;
};

// From the code lengths of symbols 0..n-1. An over-subscribed set of lengths is refused, and so
// is an incomplete one, except a single code of one bit (or none at all) where a distance or
// literal code is allowed it: zlib draws the same line.
bool buildHuffman(Huffman& h, const uint8_t* lengths, int n, bool allowSingleCode) {
    std::memset(h.count, 0, sizeof h.count);
    for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
    h.count[0] = 0;
    int left = 1;
    h.maxLength = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
        left = (left << 1) - h.count[len];
        if (left < 0) return false;
        if (h.count[len]) h.maxLength = len;
    }
    if (left > 0 && !(allowSingleCode && h.maxLength <= 1)) return false;

    uint16_t nextCode[kMaxCodeLength + 1];
    uint32_t code = 0, index = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
        code = (code + h.count[len - 1]) << 1;
        h.firstCode[len] = uint16_t(code);
        nextCode[len] = uint16_t(code);
        h.firstIndex[len] = uint16_t(index);
        index += h.count[len];
    }
    std::memset(h.fast, 0, sizeof h.fast);
    uint16_t placed[kMaxCodeLength + 1] = {};
    for (int s = 0; s < n; ++s) {
        const int len = lengths[s];
        if (len == 0) continue;
        h.symbols[h.firstIndex[len] + placed[len]++] = uint16_t(s);
        if (len > kFastBits) continue;
        // The stream sends a code's first bit first, at the bottom of the bit reader's word, so
        // the table is indexed by the code reversed, with every value of the bits after it.
        const uint16_t entry = uint16_t(s << 4 | len);
        for (uint32_t i = reverseBits(nextCode[len]++, len); i <= kFastMask; i += 1u << len)
            h.fast[i] = entry;
    }
    return true;
}

struct FixedCodes {
    Huffman literals, distances;
    FixedCodes() {
        uint8_t lengths[320];
        std::memset(lengths, 8, 144);
        std::memset(lengths + 144, 9, 112);
        std::memset(lengths + 256, 7, 24);
        std::memset(lengths + 280, 8, 8);
        std::memset(lengths + 288, 5, 32);
        buildHuffman(literals, lengths, 288, false);
        buildHuffman(distances, lengths + 288, 32, false);
    }
};

const FixedCodes& fixedCodes() {
    static const FixedCodes codes;
    return codes;
}

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

// --- Inflate ---

// The stream's bits, first one lowest, up to 63 at a time in a word. A plain value, so that the
// decoding loop can keep it in registers: its byte stores could otherwise alias these fields.
struct BitReader {
    const uint8_t* in;  // inSize bytes, then kSlack readable ones
    size_t inSize;
    size_t pos = 0;      // next byte of `in` the buffer loads
    size_t phantom = 0;  // zero bytes shifted in past the end
    uint64_t bits = 0;   // the next `count` bits of the stream
    uint32_t count = 0;

    // Tops the buffer up to at least 56 bits with one unaligned load: the bytes that fit whole
    // are counted, the bits of a partly fitting byte are loaded again next time. Past the end
    // of the input it shifts in zeros and counts them, for ranPastEnd.
    void refill() {
        if (pos <= inSize) {
            bits |= load<uint64_t>(in + pos) << count;
            pos += (63 - count) >> 3;
        } else {
            phantom += (63 - count) >> 3;
        }
        count |= 56;
    }
    uint32_t take(int n) {
        const uint32_t v = uint32_t(bits & ((uint64_t(1) << n) - 1));
        bits >>= n;
        count -= n;
        return v;
    }
    bool ranPastEnd() const { return (pos + phantom) * 8 - count > inSize * 8; }

    // The next symbol of code h; needs 15 bits in the buffer. -1 for bits that are no code.
    int decode(const Huffman& h) {
        const uint16_t entry = h.fast[bits & kFastMask];
        if (entry) {
            take(entry & 15);
            return entry >> 4;
        }
        const uint32_t reversed = reverseBits(uint32_t(bits & 0xFFFF), 16);
        for (int len = kFastBits + 1; len <= h.maxLength; ++len) {
            const uint32_t code = reversed >> (16 - len);
            const uint32_t rank = code - h.firstCode[len];
            if (rank < h.count[len]) {
                take(len);
                return h.symbols[h.firstIndex[len] + rank];
            }
        }
        return -1;
    }
};

class Inflater {
public:
    // `in` holds `inSize` bytes of zlib stream and kSlack readable bytes after them; `out` has
    // room for `outSize` bytes and kSlack more.
    Inflater(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize)
        : m_reader{in, inSize}, m_outStart(out), m_out(out), m_outEnd(out + outSize) {}

    // Fills the output exactly; false with the reason in m_error otherwise.
    bool run() {
        const uint8_t* in = m_reader.in;
        if (m_reader.inSize < 2 || (in[0] & 0x0F) != 8 || (in[0] >> 4) > 7 ||
            (uint32_t(in[0]) << 8 | in[1]) % 31 != 0 || (in[1] & 0x20))
            return fail("the image data is not a zlib stream");
        m_reader.pos = 2;
        bool last = false;
        while (!last) {
            m_reader.refill();
            if (m_reader.ranPastEnd()) return fail("the image data ends early");
            last = m_reader.take(1);
            const uint32_t type = m_reader.take(2);
            bool ok = false;
            if (type == 0)
                ok = storedBlock();
            else if (type == 1)
                ok = codedBlock(fixedCodes().literals, fixedCodes().distances);
            else if (type == 2)
                ok = dynamicBlock();
            else
                fail("the image data has a block of unknown type");
            if (!ok) {
                if (m_reader.ranPastEnd()) m_error = "the image data ends early";
                return false;
            }
        }
        // A last block that only ended on the zeros read past the end was cut short.
        if (m_reader.ranPastEnd()) return fail("the image data ends early");
        // The Adler-32 after the last block is not checked: the chunks' CRCs cover these bytes.
        if (m_out != m_outEnd) return fail("the image data ends before the last row");
        return true;
    }

    const char* error() const { return m_error; }

private:
    bool fail(const char* why) {
        m_error = why;
        return false;
    }

    bool storedBlock() {
        m_reader.take(m_reader.count & 7);  // to the byte boundary
        const uint32_t length = m_reader.take(16);
        const uint32_t check = m_reader.take(16);
        if (length != (~check & 0xFFFF)) return fail("the image data has a damaged stored block");
        if (m_reader.phantom) return fail("the image data ends early");
        // Give back the whole bytes still in the buffer and copy straight from the input.
        m_reader.pos -= m_reader.count >> 3;
        m_reader.bits = 0;
        m_reader.count = 0;
        if (m_reader.pos > m_reader.inSize || length > m_reader.inSize - m_reader.pos)
            return fail("the image data ends early");
        if (length > size_t(m_outEnd - m_out)) return fail("the image data holds too many bytes");
        std::memcpy(m_out, m_reader.in + m_reader.pos, length);
        m_out += length;
        m_reader.pos += length;
        return true;
    }

    bool dynamicBlock() {
        const int literalCount = int(m_reader.take(5)) + 257;
        const int distanceCount = int(m_reader.take(5)) + 1;
        const int lengthCodeCount = int(m_reader.take(4)) + 4;
        if (literalCount > 286 || distanceCount > 30)
            return fail("the image data declares too many codes");
        uint8_t lengths[286 + 30] = {};
        for (int i = 0; i < lengthCodeCount; ++i) {
            m_reader.refill();
            lengths[kCodeLengthOrder[i]] = uint8_t(m_reader.take(3));
        }
        Huffman& lengthCode = m_codes[0];
        if (!buildHuffman(lengthCode, lengths, 19, false))
            return fail("the image data has a damaged code");
        std::memset(lengths, 0, 19);
        const int total = literalCount + distanceCount;
        for (int n = 0; n < total;) {
            m_reader.refill();
            const int symbol = m_reader.decode(lengthCode);
            if (symbol < 0) return fail("the image data has a damaged code");
            if (symbol < 16) {
                lengths[n++] = uint8_t(symbol);
                continue;
            }
            uint8_t value = 0;
            int repeat;
            if (symbol == 16) {
                if (n == 0) return fail("the image data has a damaged code");
                value = lengths[n - 1];
                repeat = 3 + int(m_reader.take(2));
            } else if (symbol == 17) {
                repeat = 3 + int(m_reader.take(3));
            } else {
                repeat = 11 + int(m_reader.take(7));
            }
            if (repeat > total - n) return fail("the image data has a damaged code");
            std::memset(lengths + n, value, size_t(repeat));
            n += repeat;
        }
        if (lengths[256] == 0) return fail("the image data has a block without an end");
        Huffman& literals = m_codes[1];
        Huffman& distances = m_codes[2];
        if (!buildHuffman(literals, lengths, literalCount, true) ||
            !buildHuffman(distances, lengths + literalCount, distanceCount, true))
            return fail("the image data has a damaged code");
        return codedBlock(literals, distances);
    }

    bool codedBlock(const Huffman& literals, const Huffman& distances) {
        BitReader in = m_reader;
        uint8_t* out = m_out;
        const char* damage = nullptr;
        for (;;) {
            // 56 bits cover the longest pair: a 15-bit length code, 5 extra bits, a 15-bit
            // distance code and 13 extra bits.
            in.refill();
            int symbol = in.decode(literals);
            if (symbol >= 0 && symbol < 256) {
                if (out == m_outEnd) {
                    damage = "the image data holds too many bytes";
                    break;
                }
                *out++ = uint8_t(symbol);
                // A literal's code takes at most 15 of the 56 bits: the next symbol decodes
                // without a refill, and when it is a length, a refill tops up for its distance.
                symbol = in.decode(literals);
                if (symbol >= 256) in.refill();
            }
            if (symbol < 256) {
                if (symbol < 0) {
                    damage = "the image data has a damaged code";
                    break;
                }
                if (out == m_outEnd) {
                    damage = "the image data holds too many bytes";
                    break;
                }
                *out++ = uint8_t(symbol);
                continue;
            }
            if (symbol == 256) break;
            if (symbol > 285) {
                damage = "the image data has a damaged code";
                break;
            }
            const size_t length = kLengthBase[symbol - 257] + in.take(kLengthExtra[symbol - 257]);
            const int d = in.decode(distances);
            if (d < 0 || d >= 30) {
                damage = "the image data has a damaged distance";
                break;
            }
            const size_t distance = kDistanceBase[d] + in.take(kDistanceExtra[d]);
            if (distance > size_t(out - m_outStart)) {
                damage = "the image data refers to bytes before its start";
                break;
            }
            if (length > size_t(m_outEnd - out)) {
                damage = "the image data holds too many bytes";
                break;
            }
            copyMatch(out, distance, length);
            out += length;
        }
        m_reader = in;
        m_out = out;
        return damage ? fail(damage) : true;
    }

    // Copies `length` bytes from `distance` back, the source overlapping what is being written
    // when the distance is shorter than the length.
    static void copyMatch(uint8_t* out, size_t distance, size_t length) {
        if (distance == 1) {
            std::memset(out, out[-1], length);
        } else if (distance >= 8) {
            copyWide(out, out - distance, length);
        } else {
            // A pattern of 2 to 7 bytes repeating (a run of RGBA pixels has distance 4). Once a
            // few bytes are written, the match also repeats at every multiple of its distance:
            // from the first multiple of 8 or more on, it is copied 8 bytes a step.
            const size_t wide = (8 + distance - 1) / distance * distance;
            const size_t head = length < wide - distance ? length : wide - distance;
            const uint8_t* from = out - distance;
            for (size_t i = 0; i < head; ++i) out[i] = from[i];
            if (length > head) copyWide(out + head, from + head + distance - wide, length - head);
        }
    }

    // A copy from at least 8 bytes back: every 8-byte load lies wholly in bytes already
    // written, since the source stays that far behind; the last store may run up to 7 bytes past
    // the match, into bytes written again later or into the output's slack.
    static void copyWide(uint8_t* out, const uint8_t* from, size_t length) {
        uint8_t* const end = out + length;
        do {
            store<uint64_t>(out, load<uint64_t>(from));
            out += 8;
            from += 8;
        } while (out < end);
    }

    BitReader m_reader;
    uint8_t* m_outStart;
    uint8_t* m_out;
    uint8_t* m_outEnd;
    Huffman m_codes[3];  // a dynamic block's code-length, literal and distance codes
    const char* m_error = "cannot decode";
};

// --- Unfiltering ---

// Whichever of left, up and up-left is nearest to left + up - up-left, ties in that order.
int paeth(int a, int b, int c) {
    const int pa = b > c ? b - c : c - b;
    const int pb = a > c ? a - c : c - a;
    const int pc = a + b - 2 * c > 0 ? a + b - 2 * c : 2 * c - a - b;
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes one row's filter: dst = raw + the prediction from the bytes left of it (bpp back, in
// dst) and above it (prior, the previous row unfiltered; zeros for the first). dst may be raw.
bool unfilterRow(uint8_t filter, const uint8_t* raw, const uint8_t* prior, uint8_t* dst, size_t n,
                 size_t bpp) {
    size_t i = 0;
    switch (filter) {
        case 0:
            if (dst != raw) std::memcpy(dst, raw, n);
            return true;
        case 1:  // sub: left
            if (bpp == 4) {
                // Each pixel adds to the one before it as a whole 32-bit word.
                uint32_t left = 0;
                for (; i + 4 <= n; i += 4) {
                    left = addBytes<uint32_t>(load<uint32_t>(raw + i), left);
                    store<uint32_t>(dst + i, left);
                }
                return true;
            }
            for (; i < bpp; ++i) dst[i] = raw[i];
            for (; i < n; ++i) dst[i] = uint8_t(raw[i] + dst[i - bpp]);
            return true;
        case 2:  // up: no dependence between the bytes of a row, 8 at a time
            for (; i + 8 <= n; i += 8)
                store<uint64_t>(dst + i,
                                addBytes(load<uint64_t>(raw + i), load<uint64_t>(prior + i)));
            for (; i < n; ++i) dst[i] = uint8_t(raw[i] + prior[i]);
            return true;
        case 3:  // average of left and up
            for (; i < bpp; ++i) dst[i] = uint8_t(raw[i] + (prior[i] >> 1));
            for (; i < n; ++i) dst[i] = uint8_t(raw[i] + ((dst[i - bpp] + prior[i]) >> 1));
            return true;
        case 4:  // paeth: whichever of left, up and up-left is nearest left + up - up-left
            for (; i < bpp; ++i) dst[i] = uint8_t(raw[i] + prior[i]);
            for (; i < n; ++i) {
                dst[i] = uint8_t(raw[i] + paeth(dst[i - bpp], prior[i], prior[i - bpp]));
            }
            return true;
        default:
            return false;
    }
}

struct PngLayout {
    uint32_t width = 0, height = 0;
    uint8_t colourType = 0;
    size_t channels = 0;
    std::vector<uint8_t> idat;   // every IDAT's bytes in order, then kSlack zeros
    uint32_t palette[256] = {};  // RGBA as stored in memory, for colour type 3
    size_t paletteSize = 0;
};

// An RGB row unfiltered straight into RGBA pixels: each pixel is taken as a 32-bit word (its
// three bytes and whatever follows them, the next pixel's first byte, the next row's filter
// byte or slack), the prediction comes from the RGBA pixels left of it and above it, and the
// fourth byte, which no channel depends on, is made opaque as the word is stored.
bool unfilterRgbRow(uint8_t filter, const uint8_t* raw, const uint8_t* prior, uint8_t* dst,
                    size_t width) {
    constexpr uint32_t kOpaque = 0xFF000000u;
    switch (filter) {
        case 0:
            for (size_t x = 0; x < width; ++x)
                store<uint32_t>(dst + 4 * x, load<uint32_t>(raw + 3 * x) | kOpaque);
            return true;
        case 1: {
            uint32_t left = 0;
            for (size_t x = 0; x < width; ++x) {
                left = addBytes<uint32_t>(load<uint32_t>(raw + 3 * x), left);
                store<uint32_t>(dst + 4 * x, left | kOpaque);
            }
            return true;
        }
        case 2:
            for (size_t x = 0; x < width; ++x)
                store<uint32_t>(dst + 4 * x, addBytes<uint32_t>(load<uint32_t>(raw + 3 * x),
                                                                load<uint32_t>(prior + 4 * x)) |
                                                 kOpaque);
            return true;
        case 3:
        case 4:
            for (size_t x = 0; x < width; ++x) {
                for (size_t c = 0; c < 3; ++c) {
                    const int a = x ? dst[4 * x - 4 + c] : 0, b = prior[4 * x + c];
                    int predicted = (a + b) >> 1;
                    if (filter == 4) {
                        const int upLeft = x ? prior[4 * x - 4 + c] : 0;
                        predicted = paeth(a, b, upLeft);
                    }
                    dst[4 * x + c] = uint8_t(raw[3 * x + c] + predicted);
                }
                dst[4 * x + 3] = 0xFF;
            }
            return true;
        default:
            return false;
    }
}

// A grey, grey-alpha or palette row, unfiltered, widened to RGBA. False for a palette index
// past the palette.
bool widenRow(const PngLayout& png, const uint8_t* src, uint8_t* dst) {
    const size_t w = png.width;
    switch (png.colourType) {
        case 0:
            for (size_t x = 0; x < w; ++x)
                store<uint32_t>(dst + 4 * x, src[x] * 0x010101u | 0xFF000000u);
            return true;
        case 4:
            for (size_t x = 0; x < w; ++x)
                store<uint32_t>(dst + 4 * x, src[2 * x] * 0x010101u | uint32_t(src[2 * x + 1])
                                                                          << 24);
            return true;
        case 3:
            for (size_t x = 0; x < w; ++x) {
                if (src[x] >= png.paletteSize) return false;
                store<uint32_t>(dst + 4 * x, png.palette[src[x]]);
            }
            return true;
        default:
            return false;
    }
}

// The chunks this decoder needs, walked with every length checked against the file.
PngDecodeResult readLayout(const uint8_t* data, size_t size, PngLayout& png, const char** why) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
        *why = "not a PNG";
        return PngDecodeResult::Failed;
    }
    std::vector<std::pair<size_t, size_t>> idats;  // offset, length
    size_t idatBytes = 0;
    bool idatsEnded = false, sawTransparency = false;
    const uint8_t* transparency = nullptr;
    size_t transparencySize = 0;
    for (size_t at = 8, index = 0;; ++index) {
        if (size - at < 12) {
            *why = "the PNG is cut off before its IEND chunk";
            return PngDecodeResult::Failed;
        }
        const size_t length = bigEndian32(data + at);
        if (length > size - at - 12) {
            *why = "a PNG chunk runs past the end of the file";
            return PngDecodeResult::Failed;
        }
        const uint8_t* type = data + at + 4;
        const uint8_t* body = data + at + 8;
        const bool isIdat = std::memcmp(type, "IDAT", 4) == 0;
        if (index == 0) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) {
                *why = "a PNG without its IHDR header";
                return PngDecodeResult::Failed;
            }
            png.width = bigEndian32(body);
            png.height = bigEndian32(body + 4);
            const uint8_t depth = body[8];
            png.colourType = body[9];
            // Compression, filter method and interlacing: only the plain ones are ours.
            if (depth != 8 || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return PngDecodeResult::NotMine;
            static const uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
            if (png.colourType > 6 || kChannels[png.colourType] == 0)
                return PngDecodeResult::NotMine;
            png.channels = kChannels[png.colourType];
            if (png.width == 0 || png.height == 0 || png.width > kMaxImageSide ||
                png.height > kMaxImageSide) {
                *why = "the PNG declares a size it cannot have";
                return PngDecodeResult::Failed;
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        } else if (isIdat) {
            if (idatsEnded) return PngDecodeResult::NotMine;  // image data split by other chunks
            idats.emplace_back(at + 8, length);
            idatBytes += length;
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            if (!idats.empty() || png.paletteSize || length == 0 || length % 3 || length > 768)
                return PngDecodeResult::NotMine;
            png.paletteSize = length / 3;
            for (size_t i = 0; i < png.paletteSize; ++i)
                png.palette[i] = uint32_t(body[3 * i]) | uint32_t(body[3 * i + 1]) << 8 |
                                 uint32_t(body[3 * i + 2]) << 16 | 0xFF000000u;
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            // Only a palette's transparency is taken; a key colour is left to another decoder.
            if (png.colourType != 3 || sawTransparency || !idats.empty())
                return PngDecodeResult::NotMine;
            sawTransparency = true;
            transparency = body;
            transparencySize = length;
        } else if (!(type[0] & 0x20)) {
            return PngDecodeResult::NotMine;  // a critical chunk we do not know
        }
        if (!isIdat && !idats.empty()) idatsEnded = true;
        at += 12 + length;
    }
    if (idats.empty()) {
        *why = "a PNG without image data";
        return PngDecodeResult::Failed;
    }
    if (png.colourType == 3) {
        if (png.paletteSize == 0 || transparencySize > png.paletteSize)
            return PngDecodeResult::NotMine;
        for (size_t i = 0; i < transparencySize; ++i)
            png.palette[i] = (png.palette[i] & 0x00FFFFFFu) | uint32_t(transparency[i]) << 24;
    }
    png.idat.resize(idatBytes + kSlack);
    size_t filled = 0;
    for (const auto& [offset, length] : idats) {
        std::memcpy(png.idat.data() + filled, data + offset, length);
        filled += length;
    }
    return PngDecodeResult::Decoded;
}

}  // namespace

PngDecodeResult decodePlainPng(const void* bytes, size_t size, Image& out, std::string* error) {
    const auto* data = static_cast<const uint8_t*>(bytes);
    PngLayout png;
    const char* why = "cannot decode";
    const PngDecodeResult layout = readLayout(data, size, png, &why);
    if (layout == PngDecodeResult::NotMine) return layout;
    auto failed = [&](const char* reason) {
        if (error) *error = reason;
        return PngDecodeResult::Failed;
    };
    if (layout == PngDecodeResult::Failed) return failed(why);

    const size_t width = png.width, height = png.height;
    const size_t rowBytes = width * png.channels;
    const size_t filteredRow = rowBytes + 1;  // each row starts with its filter type
    const size_t filteredSize = filteredRow * height;
    std::unique_ptr<uint8_t[]> filtered(new uint8_t[filteredSize + kSlack]);
    Inflater inflater(png.idat.data(), png.idat.size() - kSlack, filtered.get(), filteredSize);
    if (!inflater.run()) return failed(inflater.error());
    std::vector<uint8_t>().swap(png.idat);

    std::vector<uint8_t> pixels(width * height * 4);
    const std::vector<uint8_t> zeros(width * 4);
    const uint8_t* prior = zeros.data();
    for (size_t y = 0; y < height; ++y) {
        uint8_t* row = filtered.get() + y * filteredRow;
        if (png.colourType == 6) {
            // RGBA rows are the pixels themselves: unfiltered straight into the picture, the
            // row above read back from it.
            uint8_t* dst = pixels.data() + y * rowBytes;
            if (!unfilterRow(row[0], row + 1, prior, dst, rowBytes, 4))
                return failed("a PNG row has an unknown filter type");
            prior = dst;
        } else if (png.colourType == 2) {
            uint8_t* dst = pixels.data() + y * width * 4;
            if (!unfilterRgbRow(row[0], row + 1, prior, dst, width))
                return failed("a PNG row has an unknown filter type");
            prior = dst;
        } else {
            if (!unfilterRow(row[0], row + 1, prior, row + 1, rowBytes, png.channels))
                return failed("a PNG row has an unknown filter type");
            if (!widenRow(png, row + 1, pixels.data() + y * width * 4))
                return PngDecodeResult::NotMine;  // a palette index past the palette
            prior = row + 1;
        }
    }
    out.width = int(width);
    out.height = int(height);
    out.pixels = std::move(pixels);
    return PngDecodeResult::Decoded;
}

}  // namespace eng
