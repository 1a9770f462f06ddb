#include "engine/audio/sound_file_length.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

namespace eng {

namespace {

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// unique_ptr skips its deleter when it holds null, so a failed open never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Each byte is widened before its shift, as a high byte shifted by 24 would not fit a signed int.
// The bytes 44 AC 00 00 (hex) give 0x44 + 0xAC00 = 44100, whatever the machine's own byte order.
uint32_t readLe32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t readLe16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// --- WAV: walk the RIFF chunks to "fmt " and "data" ---
bool wavLength(std::FILE* file, long fileSize, double* seconds, std::string* error) {
    unsigned char header[12];
    // The "RIFF" tag was matched by the caller, so only the form type at offset 8 is tested. The
    // size in bytes 4 to 7 is ignored; the walk is bounded by fileSize instead.
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(header, 1, 12, file) != 12 ||
        std::memcmp(header + 8, "WAVE", 4) != 0) {
        setError(error, "RIFF file that is not a WAVE");
        return false;
    }
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    bool haveFormat = false;
    long position = 12;
    // A chunk header takes 8 bytes, so a shorter tail ends the walk. It also keeps body at or
    // below fileSize, so the space left for a data chunk is never negative.
    while (position + 8 <= fileSize) {
        unsigned char chunk[8];
        if (std::fseek(file, position, SEEK_SET) != 0 || std::fread(chunk, 1, 8, file) != 8) break;
        const uint32_t size = readLe32(chunk + 4);
        const long body = position + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char format[16];
            // The read goes on right after the chunk header, which is where the body starts. Only
            // the 16 bytes common to the format chunks are needed; a longer chunk is skipped by
            // its size below.
            if (size < 16 || std::fread(format, 1, 16, file) != 16) {
                setError(error, "WAV format chunk is truncated");
                return false;
            }
            const uint16_t encoding = readLe16(format);
            // 1 PCM, 3 float, 6 A-law, 7 mu-law, 0xFFFE extensible: one block per sample frame.
            // Compressed encodings (ADPCM...) pack many frames in a block and are refused.
            if (encoding != 1 && encoding != 3 && encoding != 6 && encoding != 7 &&
                encoding != 0xFFFE) {
                setError(error, "unsupported WAV encoding " + std::to_string(encoding));
                return false;
            }
            sampleRate = readLe32(format + 4);
            blockAlign = readLe16(format + 12);
            // Both divisors of the length are checked here: a zero blockAlign would be an integer
            // division by zero further down.
            if (readLe16(format + 2) == 0 || sampleRate == 0 || blockAlign == 0) {
                setError(error, "WAV format chunk has no channels, rate or frame size");
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                setError(error, "WAV data comes before its format chunk");
                return false;
            }
            // Writers that stream leave the size open (0 or 0xFFFFFFFF): the rest of the file
            // is the data, as it is when a file was cut short.
            long available = fileSize - body;
            // The integer division after this drops an incomplete last frame: 10 bytes at 4 per
            // frame count as 2 frames. A full example: 176400 bytes at 4 per frame and 44100
            // frames a second give 44100 frames, 1.0 s.
            long bytes = (size == 0 || long(size) > available) ? available : long(size);
            *seconds = double(bytes / blockAlign) / double(sampleRate);
            return true;
        }
        // The size field leaves out the pad byte. A chunk at 12 with size 5 has its body at 20,
        // and the next chunk starts at 20 + 5 + 1 = 26.
        position = body + long(size) + long(size & 1u);  // chunks are padded to even sizes
    }
    setError(error, haveFormat ? "WAV file has no data chunk" : "WAV file has no format chunk");
    return false;
}

// --- The bytes in memory, read by the decoders through their own callbacks ---
struct MemoryReader {
    const std::string* bytes;
    size_t at = 0;
};
// Near the end the count is cut to what is left: with 10 bytes, at 8 and 16 asked for, it copies
// 2. The next call returns 0, which the decoder takes as the end. The subtraction cannot wrap,
// since memorySeek keeps `at` within the size.
ssize_t memoryRead(void* handle, void* buffer, size_t count) {
    auto* r = static_cast<MemoryReader*>(handle);
    const size_t n = std::min(count, r->bytes->size() - r->at);
    std::memcpy(buffer, r->bytes->data() + r->at, n);
    r->at += n;
    return static_cast<ssize_t>(n);
}
// Seeking exactly to the end is allowed, beyond either end is not, and a refused seek leaves the
// position alone. In 100 bytes, SEEK_END with -128 gives -28 and so returns -1.
off_t memorySeek(void* handle, off_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(handle);
    const off_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? off_t(r->at)
                                            : off_t(r->bytes->size());
    const off_t target = base + offset;
    if (target < 0 || target > off_t(r->bytes->size())) return -1;
    r->at = size_t(target);
    return target;
}

// --- Ogg Vorbis: the stream's own sample count, per chained section ---
size_t vorbisRead(void* buffer, size_t size, size_t count, void* handle) {
    if (size == 0) return 0;
    return size_t(memoryRead(handle, buffer, size * count)) / size;
}
int vorbisSeek(void* handle, ogg_int64_t offset, int whence) {
    return memorySeek(handle, off_t(offset), whence) < 0 ? -1 : 0;
}
long vorbisTell(void* handle) {
    return long(static_cast<MemoryReader*>(handle)->at);
}

bool oggLength(const std::string& bytes, double* seconds, std::string* error) {
    // The decoder reads the bytes where they are. A FILE opened on them would be ours to close
    // when the headers are refused (the decoder only closes what it accepted): a damaged file
    // must not cost a FILE and its buffer each time it is read.
    MemoryReader reader{&bytes};
    const ov_callbacks callbacks{vorbisRead, vorbisSeek, nullptr, vorbisTell};
    OggVorbis_File vorbis;
    const int status = ov_open_callbacks(&reader, &vorbis, nullptr, 0, callbacks);
    if (status != 0) {
        setError(error, status == OV_ENOTVORBIS ? "Ogg file without a Vorbis stream"
                                                : "damaged Ogg Vorbis headers");
        return false;
    }
    const double total = ov_time_total(&vorbis, -1);
    ov_clear(&vorbis);
    if (total < 0) {
        setError(error, "Ogg Vorbis stream of unknown length");
        return false;
    }
    *seconds = total;
    return true;
}

// --- MP3: scan every frame; gapless info (the encoder's delay and padding) is honoured ---
bool mp3Length(const std::string& bytes, double* seconds, std::string* error) {
    int status = MPG123_OK;
    mpg123_handle* decoder = mpg123_new(nullptr, &status);
    if (!decoder) {
        setError(error, std::string("MP3 decoder unavailable: ") + mpg123_plain_strerror(status));
        return false;
    }
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    bool ok = false;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    MemoryReader reader{&bytes};
    // The order matters: the callbacks must be in place before the handle is opened, and the scan
    // must come before the length is asked for, or that would be an estimate. `reader` is a local
    // that outlives the close below, so no cleanup callback is given.
    if (mpg123_replace_reader_handle(decoder, memoryRead, memorySeek, nullptr) != MPG123_OK ||
        mpg123_open_handle(decoder, &reader) != MPG123_OK || mpg123_scan(decoder) != MPG123_OK ||
        mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK || rate <= 0) {
        setError(error, "not a WAV, Ogg Vorbis or MP3 file");
    } else {
        // The length counts samples per channel, so it is not divided by the channels: 88200 at
        // 44100 Hz is 2 s in mono and stereo alike.
        const off_t samples = mpg123_length(decoder);
        if (samples <= 0) {
            setError(error, "MP3 file without audio frames");
        } else {
            *seconds = double(samples) / double(rate);
            ok = true;
        }
    }
    mpg123_close(decoder);
    mpg123_delete(decoder);
    return ok;
}

}  // namespace

bool readSoundLength(const std::string& path, double* seconds, std::string* error, FileKind kind) {
    std::string reason;
    std::optional<std::string> bytes = FileUtils::readFile(path, kind, &reason);
    if (!bytes) {
        setError(error, reason);
        return false;
    }
    return soundLengthFromMemory(*bytes, seconds, error);
}

bool soundLengthFromMemory(const std::string& bytes, double* seconds, std::string* error) {
    if (bytes.empty()) {
        setError(error, "empty file");
        return false;
    }
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        File file(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"));
        if (!file) {
            setError(error, std::strerror(errno));
            return false;
        }
        return wavLength(file.get(), long(bytes.size()), seconds, error);
    }
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        return oggLength(bytes, seconds, error);
    }
    return mp3Length(bytes, seconds, error);
}

}  // namespace eng
