// Index: encoding (Ogg Vorbis, MP3) / decoding / writing.
#include "tools/assetgen/encode.h"

#include <lame/lame.h>
#include <mpg123.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace assetgen {

// --- Encoding ---

namespace {

constexpr int kOggSerial = 0x504c4d52;  // any constant keeps the files identical run to run
// widenTrim adds this much to both trim counts, and each has to stay within 4095. LAME's own delay
// and padding may therefore be at most 4095 - 2048 = 2047 each, or the encode fails. Raising this
// constant lowers that margin.
constexpr size_t kLoopContext = 2048;   // samples of wrap-around context on each side of a loop

// The page's pointers refer to memory owned by the Ogg stream and stay valid only until its next
// call, so both parts are copied out at once.
void appendPage(std::vector<unsigned char>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// CRC-16 as the LAME info tag uses it (polynomial 0x8005, reflected, initial value 0).
uint16_t lameCrc(const unsigned char* data, size_t n) {
    // Reflected means bits leave at the low end, so the polynomial appears bit-reversed as 0xa001.
    // The single byte 0x01 gives 0xc0c1.
    uint16_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xa001) : crc >> 1;
    }
    return crc;
}

// Adds `extraDelay` and `extraPadding` samples to the encoder delay and padding recorded in a
// LAME info tag frame and refreshes the tag's CRC, so a gapless decoder trims them too.
bool widenTrim(unsigned char* tag, size_t size, int extraDelay, int extraPadding,
               std::string& error) {
    // Zero doubles as "not found": the frame starts with its MPEG header, so the encoder name
    // can't be at offset 0.
    size_t lame = 0;
    for (size_t i = 0; i + 4 <= size; ++i)
        if (std::memcmp(tag + i, "LAME", 4) == 0 || std::memcmp(tag + i, "Lavf", 4) == 0) {
            lame = i;
            break;
        }
    // Offsets count from the encoder name. Three bytes at +21 pack two 12-bit numbers, delay then
    // padding, and the CRC at +34 covers every byte of the frame before it. Checking the CRC's end
    // against the size also covers the delay bytes.
    const size_t delayAt = lame + 21, crcAt = lame + 34;
    if (lame == 0 || crcAt + 2 > size) {
        error = "LAME info tag has no encoder section";
        return false;
    }
    const uint16_t stored = static_cast<uint16_t>(tag[crcAt] << 8 | tag[crcAt + 1]);
    // A matching checksum shows that the offsets and the covered range are right before any byte
    // is changed.
    if (lameCrc(tag, crcAt) != stored) {
        error = "LAME info tag checksum not understood";
        return false;
    }
    // The middle byte is shared: its high half ends the delay, its low half starts the padding.
    // Delay 576 (0x240) and padding 1000 (0x3e8) are stored as 24 03 e8; with 2048 added to each
    // they become 0xa40 and 0xbe8, stored as a4 0b e8.
    const int delay = tag[delayAt] << 4 | tag[delayAt + 1] >> 4;
    const int padding = (tag[delayAt + 1] & 0x0f) << 8 | tag[delayAt + 2];
    const int newDelay = delay + extraDelay, newPadding = padding + extraPadding;
    // A larger value would spill into the neighbouring field, so it is refused while the tag is
    // still unchanged.
    if (newDelay > 0xfff || newPadding > 0xfff) {
        error = "loop context too long for the info tag";
        return false;
    }
    tag[delayAt] = static_cast<unsigned char>(newDelay >> 4);
    tag[delayAt + 1] = static_cast<unsigned char>((newDelay & 0x0f) << 4 | newPadding >> 8);
    tag[delayAt + 2] = static_cast<unsigned char>(newPadding & 0xff);
    // This has to follow the three writes above, since those bytes lie inside the checksummed
    // range.
    const uint16_t crc = lameCrc(tag, crcAt);
    tag[crcAt] = static_cast<unsigned char>(crc >> 8);
    tag[crcAt + 1] = static_cast<unsigned char>(crc & 0xff);
    return true;
}

}  // namespace

// Appends to `out` without clearing it. Both failure returns come before the first page is
// written, so `out` is then unchanged.
bool encodeOgg(const Sound& sound, std::vector<unsigned char>& out, std::string& error) {
    if (sound.channels < 1 || sound.channels > 2) {
        error = "only mono or stereo";
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    // 0.5 is the VBR quality on libvorbis's scale from -0.1 to 1, not a bit rate.
    if (vorbis_encode_init_vbr(&vi, sound.channels, sound.rate, 0.5f) != 0) {
        vorbis_info_clear(&vi);
        error = "vorbis encoder set-up failed";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, kOggSerial);

    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    // The decoder needs these three packets first and in this order. The flush below ends their
    // last page early, so audio starts on a fresh page as the format requires.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) appendPage(out, page);

    // Moves everything the encoder has ready through its stages: block, bitrate manager, packet,
    // page. It runs after each submission, and pageout releases only pages that are due, so a
    // partly filled one waits in the stream for the final flush.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) appendPage(out, page);
            }
        }
    };
    const size_t frames = sound.frames();
    const size_t chunk = 4096;
    for (size_t pos = 0; pos < frames; pos += chunk) {
        const size_t n = std::min(chunk, frames - pos);
        // The buffer has one array per channel, while Sound interleaves them. It is requested
        // again for each chunk because the encoder may move its storage between calls.
        float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < sound.channels; ++c)
                buf[c][i] = sound.samples[(pos + i) * sound.channels + c];
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    // A count of zero marks the end of input. The encoder then releases the blocks it was holding
    // back and flags the last packet, so one more drain is needed.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &page) != 0) appendPage(out, page);

    // Torn down in reverse order of set-up, because the block and the analysis state still refer
    // to `vi`.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

// `out` must be empty on entry, because the finished info tag is written over its first bytes.
// After a failure it may hold part of a stream.
bool encodeMp3(const Sound& sound, std::vector<unsigned char>& out, std::string& error) {
    if (sound.channels < 1 || sound.channels > 2) {
        error = "only mono or stereo";
        return false;
    }
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame) {
        error = "LAME set-up failed";
        return false;
    }
    lame_global_flags* gf = lame.get();
    lame_set_num_channels(gf, sound.channels);
    lame_set_in_samplerate(gf, sound.rate);
    // The loop context is counted in input samples but trimmed in output samples, so the two rates
    // must be equal.
    lame_set_out_samplerate(gf, sound.rate);
    lame_set_mode(gf, sound.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, sound.channels == 1 ? 96 : 160);
    lame_set_quality(gf, 2);
    lame_set_bWriteVbrTag(gf, 1);  // reserves the first frame for the info tag written below
    // An ID3 tag in front would move the reserved frame away from the start of `out`, where the
    // info tag is copied.
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        error = "LAME parameters refused";
        return false;
    }

    // A loop is encoded with its own end before it and its own start after it, so the encoder
    // works on the seam as it sounds when the loop repeats; the info tag then trims both.
    const size_t length = sound.frames();
    // A loop shorter than the context wraps by its whole length at most, which also keeps the
    // index below from going negative.
    const size_t context = sound.loop ? std::min<size_t>(kLoopContext, length) : 0;
    const size_t frames = length + 2 * context;
    std::vector<float> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i) {
        // With length 10000 and context 2048, i = 0 reads sample 7952, i = 2048 reads sample 0, i
        // = 12048 reads 0 again and the last, i = 14095, reads 2047. Without a loop this is simply
        // i.
        const size_t src = (i + length - context) % length;
        left[i] = sound.samples[src * sound.channels];
        right[i] = sound.samples[src * sound.channels + (sound.channels - 1)];
    }
    const size_t chunk = 8192;
    // LAME's worst case for n samples is 1.25 n + 7200 bytes, here 17440; the flush fits in it
    // too.
    std::vector<unsigned char> buf(chunk * 5 / 4 + 7200);
    for (size_t pos = 0; pos < frames; pos += chunk) {
        const int n = static_cast<int>(std::min(chunk, frames - pos));
        const int got = lame_encode_buffer_ieee_float(gf, left.data() + pos, right.data() + pos, n,
                                                      buf.data(), static_cast<int>(buf.size()));
        // Zero is normal, as LAME holds samples until a frame is complete; only negative values
        // are errors.
        if (got < 0) {
            error = "LAME encoding failed (" + std::to_string(got) + ")";
            return false;
        }
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    // Must come before the tag is fetched, because the final padding is known only once the last
    // frame is out.
    const int tail = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
    if (tail < 0) {
        error = "LAME flush failed";
        return false;
    }
    out.insert(out.end(), buf.begin(), buf.begin() + tail);

    unsigned char tag[4096];
    const size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
    // 0xff is the first byte of an MPEG frame header, so this confirms that `out` begins with a
    // frame to overwrite.
    if (tagSize == 0 || tagSize > out.size() || out[0] != 0xff) {
        error = "LAME info tag missing";
        return false;
    }
    if (context > 0 &&
        !widenTrim(tag, tagSize, static_cast<int>(context), static_cast<int>(context), error))
        return false;
    // The tag replaces the reserved frame in place, so the audio after it does not move.
    std::memcpy(out.data(), tag, tagSize);
    return true;
}

bool encodeSound(const Sound& sound, const std::string& extension, std::vector<unsigned char>& out,
                 std::string& error) {
    // Rejected here for both formats; the encoders themselves have no such check.
    if (sound.frames() == 0) {
        error = "empty sound";
        return false;
    }
    // The match is exact, with the dot and in lower case, so ".OGG" counts as unknown.
    if (extension == ".ogg") return encodeOgg(sound, out, error);
    if (extension == ".mp3") return encodeMp3(sound, out, error);
    error = "unknown sound format \"" + extension + "\"";
    return false;
}

// --- Decoding ---

namespace {

// libvorbisfile reads through these from a byte buffer in memory.
struct MemoryReader {
    // Borrowed: the vector must outlive the reader. `at` never passes its size, so the remaining
    // count can't wrap below zero.
    const std::vector<unsigned char>* bytes;
    size_t at = 0;
};

// Follows fread: it returns whole items, and 0 at the end of the buffer tells the library the
// stream is over.
size_t memoryRead(void* dst, size_t size, size_t count, void* source) {
    auto* r = static_cast<MemoryReader*>(source);
    const size_t n = std::min(size * count, r->bytes->size() - r->at);
    std::memcpy(dst, r->bytes->data() + r->at, n);
    r->at += n;
    return size > 0 ? n / size : 0;
}

bool decodeOgg(const std::vector<unsigned char>& bytes, Sound& out, std::string& error) {
    MemoryReader reader{&bytes};
    // With no seek callback the library treats the input as a plain stream and reads it once from
    // start to end. With no close callback, ov_clear leaves the reader alone.
    const ov_callbacks callbacks = {memoryRead, nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0) {
        error = "not an Ogg Vorbis stream";
        return false;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    out.channels = info->channels;
    out.rate = static_cast<int>(info->rate);
    out.samples.clear();
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long got = ov_read_float(&vf, &pcm, 4096, &section);
        if (got == 0) break;
        // This includes gaps in the data, which could be skipped over but would shorten the sound
        // being measured.
        if (got < 0) {
            ov_clear(&vf);
            error = "Ogg Vorbis stream damaged";
            return false;
        }
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < out.channels; ++c) out.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return true;
}

bool decodeMp3(const std::vector<unsigned char>& bytes, Sound& out, std::string& error) {
    static const bool ready = mpg123_init() == MPG123_OK;  // once per process, thread-safe
    int err = MPG123_OK;
    // The handle is null both when the library failed to start and when creating it failed, so one
    // check covers both.
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> handle(
        ready ? mpg123_new(nullptr, &err) : nullptr, mpg123_delete);
    if (!handle) {
        error = "mpg123 set-up failed";
        return false;
    }
    mpg123_handle* mh = handle.get();
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    // Clears the accepted formats, so that only 32-bit float remains; the cast of the read buffer
    // below relies on it.
    mpg123_format_none(mh);
    for (long rate : {44100L, 48000L, 32000L, 22050L})
        mpg123_format(mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open_feed(mh) != MPG123_OK ||
        mpg123_feed(mh, bytes.data(), bytes.size()) != MPG123_OK) {
        error = "mpg123 refused the stream";
        return false;
    }
    out.samples.clear();
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        size_t done = 0;
        const int r = mpg123_read(mh, buf.data(), buf.size(), &done);
        // Reported when the format becomes known, and not an error: rate and channels are taken
        // here and the loop goes on.
        if (r == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            out.rate = static_cast<int>(rate);
            out.channels = channels;
        }
        const auto* f = reinterpret_cast<const float*>(buf.data());
        // Samples are stored before the status is tested, so data delivered with the final status
        // is kept.
        out.samples.insert(out.samples.end(), f, f + done / sizeof(float));
        // The whole file was fed in one go, so a request for more input means it has all been
        // used.
        if (r == MPG123_NEED_MORE || r == MPG123_DONE) break;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
            error = std::string("MP3 stream damaged: ") + mpg123_plain_strerror(r);
            return false;
        }
    }
    return true;
}

}  // namespace

bool decodeSound(const std::vector<unsigned char>& bytes, const std::string& extension, Sound& out,
                 std::string& error) {
    if (extension == ".ogg") return decodeOgg(bytes, out, error);
    if (extension == ".mp3") return decodeMp3(bytes, out, error);
    error = "unknown sound format \"" + extension + "\"";
    return false;
}

// --- Writing ---

bool writeSound(const std::filesystem::path& file, const Sound& sound, std::string& error) {
    std::vector<unsigned char> bytes;
    // Encoding finishes in memory before the disk is touched, so a failed encode leaves an
    // existing file as it was.
    if (!encodeSound(sound, file.extension().string(), bytes, error)) return false;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot create folder: " + ec.message();
        return false;
    }
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered data may reach the disk only on closing, so its result counts too. The file is
    // closed even after a short write, and only then are both results tested.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = "write failed";
        return false;
    }
    return true;
}

}  // namespace assetgen
