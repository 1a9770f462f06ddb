// Reading sound lengths without a device: every format the game ships, told by content.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/audio/sound_file_length.h"
#include "test_audio_files.h"
#include "tests/support/heap_in_use.h"

namespace {

using audio_test::TempDir;
using audio_test::WavFormat;

// Writes small sound files into a temporary folder and checks what eng::readSoundLength makes of
// them: a length in seconds, or false with a reason. The cases are table rows holding a file name,
// the content to write and the expected result; a loop creates the file, reads it back and
// compares. SCOPED_TRACE puts the row's name into a failure message, since the rows share the same
// assertions.
struct LengthCase {
    const char* name;
    // Runs inside the loop with the full path, once the temporary folder exists, so a row can
    // choose its own writer and format.
    std::function<void(const std::string& path)> write;
    double seconds;
    int rate;  // the tolerance is one sample of this rate
};

TEST(SoundFileLength, ReadsTheExactLengthOfEachFormat) {
    const LengthCase cases[] = {
        {"mono16.wav", [](auto& p) { audio_test::writeWav(p, 0.5); }, 0.5, 44100},
        {"stereo16.wav",
         [](auto& p) { audio_test::writeWav(p, 0.25, WavFormat{.rate = 22050, .channels = 2}); },
         0.25, 22050},
        {"float32.wav",
         [](auto& p) {
             audio_test::writeWav(p, 1.0, {.rate = 48000, .channels = 2, .bitsPerSample = 32});
         },
         1.0, 48000},
        {"pcm8.wav",
         [](auto& p) { audio_test::writeWav(p, 0.125, {.rate = 8000, .bitsPerSample = 8}); }, 0.125,
         8000},
        {"list-chunk-first.wav",
         [](auto& p) { audio_test::writeWav(p, 0.3, {.listChunkFirst = true}); }, 0.3, 44100},
        {"one-frame.wav", [](auto& p) { audio_test::writeWav(p, 1.0 / 44100); }, 1.0 / 44100,
         44100},
        {"mono.ogg", [](auto& p) { audio_test::writeOgg(p, 0.5); }, 0.5, 44100},
        {"stereo22k.ogg", [](auto& p) { audio_test::writeOgg(p, 0.3, 22050, 2); }, 0.3, 22050},
        {"mono.mp3", [](auto& p) { audio_test::writeMp3(p, 0.5); }, 0.5, 44100},
        {"mpeg2.mp3", [](auto& p) { audio_test::writeMp3(p, 0.25, 22050); }, 0.25, 22050},
        // What counts is the content: the name's ending is ignored.
        {"wave-named.mp3", [](auto& p) { audio_test::writeWav(p, 0.2); }, 0.2, 44100},
        {"ogg-named.wav", [](auto& p) { audio_test::writeOgg(p, 0.2); }, 0.2, 44100},
    };
    TempDir dir;
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        c.write(path);
        // Starts at a value no sound can have, so an output left unset cannot pass for a length.
        double seconds = -1;
        std::string error;
        ASSERT_TRUE(eng::readSoundLength(path, &seconds, &error)) << error;
        // Allows for rounding to whole samples: at 8000 Hz the 0.125 s file holds 1000 frames, and
        // the result may be off by one of them, 0.000125 s.
        EXPECT_NEAR(seconds, c.seconds, 1.0 / c.rate);
    }
}

TEST(SoundFileLength, WavWithDataSizeBeyondTheFileCountsWhatIsThere) {
    // A recording cut short, or a streaming writer that never went back to fill in the size.
    TempDir dir;
    // The file holds 0.5 s of 16-bit mono, 44100 bytes, while the header claims none, 4294967295
    // or 882000 (ten seconds). int64_t keeps the middle value from turning into -1.
    for (int64_t declared : {int64_t(0), int64_t(0xFFFFFFFF), int64_t(44100 * 2 * 10)}) {
        SCOPED_TRACE(declared);
        audio_test::writeWav(dir.file("cut.wav"), 0.5, {.declaredDataBytes = declared});
        double seconds = -1;
        ASSERT_TRUE(eng::readSoundLength(dir.file("cut.wav"), &seconds));
        EXPECT_NEAR(seconds, 0.5, 1.0 / 44100);
    }
}

struct BadCase {
    const char* name;
    // May hold zero bytes, so a row with some in its literal has to pass the length as well:
    // without the 16, the AVI header would end after five characters.
    std::string bytes;  // empty with directory=false: an empty file
    const char* reason;
    bool directory = false;
};

TEST(SoundFileLength, RefusesWhatIsNotASoundAndSaysWhy) {
    std::string wav = audio_test::wavBytes(100);
    std::string noBlockAlign = wav;
    // RIFF header 12, chunk header 8, then 12 into the chunk: bytes 32 and 33 are the two halves
    // of one 16-bit field, and both must be zero for it to read as 0.
    noBlockAlign[12 + 8 + 12] = 0;  // blockAlign of the fmt chunk
    noBlockAlign[12 + 8 + 13] = 0;
    // The three substr rows cut one good file at 12, 36 and 26 bytes: before the format chunk,
    // right after it, and six bytes into its sixteen.
    const BadCase cases[] = {
        {"empty.ogg", "", "empty file"},
        {"text.ogg", "this is not a sound at all\n", "not a WAV, Ogg Vorbis or MP3 file"},
        {"text.mp3", std::string(4000, 'x'), "not a WAV, Ogg Vorbis or MP3 file"},
        {"riff-only.wav", "RIFF", "not a WAVE"},
        {"avi.wav", std::string("RIFF\x10\0\0\0AVI LIST", 16), "not a WAVE"},
        {"header-only.wav", wav.substr(0, 12), "no format chunk"},
        {"no-data.wav", wav.substr(0, 12 + 8 + 16), "no data chunk"},
        {"fmt-cut.wav", wav.substr(0, 12 + 8 + 6), "format chunk is truncated"},
        {"zero-block.wav", noBlockAlign, "no channels, rate or frame size"},
        {"adpcm.wav", audio_test::wavBytes(100, {.encoding = 2}), "unsupported WAV encoding 2"},
        {"bad.ogg", "OggS" + std::string(200, '\x7f'), "Ogg"},
        {"folder.ogg", "", "a folder, not a regular file", true},
    };
    TempDir dir;
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        if (c.directory) {
            std::filesystem::create_directory(path);
        } else {
            audio_test::writeBytes(path, c.bytes);
        }
        double seconds = -1;
        std::string error;
        EXPECT_FALSE(eng::readSoundLength(path, &seconds, &error));
        // Looks for the reason anywhere in the message, so wording around it may change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    double seconds = -1;
    EXPECT_FALSE(eng::readSoundLength(dir.file("missing.ogg"), &seconds, &error));
    // Here the whole text must match, with no path or prefix added to the system's message.
    EXPECT_EQ(error, "No such file or directory");
}

// Damaged sounds are read again in every run of the game (and each time a level loads its
// effects): reading one must give back all it took. 10,000 reads of damaged files of each
// format, Ogg cut in and after its headers above all, must leave the heap where it was.
TEST(SoundFileLength, DamagedFilesReadAgainAndAgainLeaveTheHeapFlat) {
    TempDir dir;
    audio_test::writeOgg(dir.file("whole.ogg"), 0.5);
    std::ifstream in(dir.file("whole.ogg"), std::ios::binary);
    const std::string ogg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(ogg.size(), 4000u);
    std::string flipped = ogg;
    flipped[40] = static_cast<char>(flipped[40] ^ 0x5a);  // inside the identification header
    const std::string wav = audio_test::wavBytes(100);
    const std::vector<std::string> damaged = {
        ogg.substr(0, 60),
        ogg.substr(0, 200),
        ogg.substr(0, 3000),
        flipped,
        "OggS" + std::string(300, '\x7f'),
        wav.substr(0, 30),
        std::string(2000, '\xff'),  // frame sync bytes and nothing else
    };
    std::vector<std::string> paths;
    for (size_t i = 0; i < damaged.size(); ++i) {
        paths.push_back(dir.file("damaged-" + std::to_string(i) + ".ogg"));
        audio_test::writeBytes(paths.back(), damaged[i]);
    }
    auto readAll = [&](int reads) {
        for (int i = 0; i < reads; ++i) {
            double seconds = -1;
            EXPECT_FALSE(eng::readSoundLength(paths[size_t(i) % paths.size()], &seconds))
                << paths[size_t(i) % paths.size()];
        }
    };
    readAll(int(paths.size()));  // whatever the decoders set up once is taken before counting
    const size_t before = test_support::heapInUse();
    readAll(10000);
    const size_t after = test_support::heapInUse();
    EXPECT_LT(after, before + 256 * 1024)
        << "heap grew " << (after - before) / 1024 << " KB over 10,000 damaged reads";
}

}  // namespace
