// Damaged resources: every reader (images, sounds, fonts, property lists) refuses a FIFO, a
// folder, a link to /dev/zero, a link out of the resource root, an oversized file, a picture that
// declares a huge size, truncated and random bytes, each with one log line naming the file, and
// returns at once. A hang here is the fault the FIFO and /dev/zero cases exist for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/audio/sound_file_length.h"
#include "engine/audio/virtual_mixer_backend.h"
#include "engine/base/ref.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/label_ttf.h"
#include "engine/services/file_utils.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_file.h"

namespace {

namespace fs = std::filesystem;
using eng::FileKind;
using eng::FileUtils;

using test_support::writeBytes;

// A PNG signature and IHDR chunk declaring `width` x `height`, then nothing.
std::string pngHeader(uint32_t width, uint32_t height) {
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end. The 16 bytes are the signature (8), the chunk length of 13 (4) and the chunk type (4).
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {width, height}) {
        // PNG numbers are stored with the highest byte first: 4096 becomes 00 00 10 00.
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xff);
    }
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace methods of 0. With
    // the two sizes this makes up the 13 bytes announced above.
    png += std::string("\x08\x06\0\0\0", 5);
    png += std::string(4, '\0');  // CRC: the size check comes before any decoder looks
    return png;
}

std::string validPng() {
    eng::Image image;
    image.width = image.height = 2;
    // 2 x 2 pixels of four bytes each make 16.
    image.pixels.assign(16, 0xff);
    char pattern[] = "/tmp/pelmora-png-XXXXXX";
    // mkstemp creates the file and writes its real name into `pattern`. The descriptor is closed
    // at once, because the image is saved and read back by name.
    int fd = mkstemp(pattern);
    close(fd);
    EXPECT_TRUE(eng::saveImagePng(image, pattern));
    std::ifstream in(pattern, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fs::remove(pattern);
    return bytes;
}

// The dictionary has entries because readPlist takes an empty map for a failure.
std::string validPlist() {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>maxParticles</key>"
           "<integer>10</integer><key>duration</key><real>0.5</real></dict></plist>";
}

// Returns the first font that can be opened. When there is none, the empty result fails the check
// for valid bytes in the damage test, instead of letting its cases run on an empty file.
std::string validFont() {
    for (const char* candidate : {PELMORA_TEST_RESOURCES "/fonts/Marker Felt.ttf",
                                  "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
        std::ifstream in(candidate, std::ios::binary);
        if (in) return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return "";
}

std::string randomBytes(size_t n) {
    std::string out(n, '\0');
    // A fixed seed gives the same bytes in each run, so a failure can be repeated. It must not be
    // zero, since these xor and shift steps would then yield nothing but zeros.
    uint32_t x = 12345;
    for (char& c : out) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    return out;
}

// One reader of resources: reads `name` under the root and says whether it got a usable result.
struct Reader {
    const char* what;
    // Chooses the size limit that the oversized case goes beyond.
    FileKind kind;
    const char* name;
    // Builds the bytes of a good file of this kind; most of the damages start from them or hide
    // them behind a link.
    std::function<std::string()> valid;
    std::function<bool(const std::string& name)> read;
};

// Each reader as the game uses it, so that the log line it gives is the one checked.
bool readImage(const std::string& name) {
    return eng::TextureCache::getInstance()->addImage(name) != nullptr;
}

// Failure shows as an empty map, so a well-formed list without entries would count as refused as
// well.
bool readPlist(const std::string& name) {
    return !FileUtils::getInstance()->getValueMapFromFile(name).empty();
}

bool readSound(const std::string& name) {
    // A name that cannot be resolved gives an empty path, and the mixer is then not asked at all.
    std::string path = FileUtils::getInstance()->fullPathForFilename(name);
    eng::VirtualMixerBackend mixer;
    return !path.empty() && mixer.preload(path);
}

bool readFont(const std::string& name) {
    eng::LabelTTF* label = eng::LabelTTF::create("Abc", name, 12.f);
    // A label object alone does not prove that the font was read, so its text must also have a
    // width. This is worked out before the pool is cleared, as that may free the label.
    const bool ok = label && label->getContentSize().width > 0.f;
    eng::AutoreleasePool::getInstance().clear();  // as at the end of a frame
    return ok;
}

// The names are relative to the resource root and lie in subfolders, which the fixture creates
// below a temporary root.
const Reader kReaders[] = {
    {"image", FileKind::Image, "image/fruit.png", validPng, readImage},
    {"property list", FileKind::PropertyList, "GameEffect/Red.plist", validPlist, readPlist},
    {"sound", FileKind::Sound, "sound/slice.wav", [] { return test_support::wavBytes(100); },
     readSound},
    {"font", FileKind::Font, "fonts/label.ttf", validFont, readFont},
};

enum class Damage { Fifo, Folder, DevZero, EscapingLink, Oversized, HugeHeader, Truncated, Random };

struct DamageCase {
    const char* label;
    Damage damage;
};

// Each damage is applied to each reader. The image header, too, goes to the sound, font and
// property list readers, for which it is simply content of the wrong format.
const DamageCase kDamages[] = {
    {"FIFO", Damage::Fifo},
    {"folder", Damage::Folder},
    {"link to /dev/zero", Damage::DevZero},
    {"link out of the root", Damage::EscapingLink},
    {"oversized", Damage::Oversized},
    {"1,000,000 x 1,000,000 image header", Damage::HugeHeader},
    {"truncated", Damage::Truncated},
    {"random bytes", Damage::Random},
};

class DamagedResources : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pelmora-damaged-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_root = m_dir / "resources";
        fs::create_directories(m_root);
        // Remembered before a test changes it, because the file utilities are shared by the whole
        // test program.
        m_previousRoot = FileUtils::getInstance()->getResourceRoot();
    }
    void TearDown() override {
        FileUtils::getInstance()->setResourceRoot(m_previousRoot);
        fs::remove_all(m_dir);
    }

    void damage(const Reader& reader, Damage kind) {
        const fs::path path = m_root / reader.name;
        fs::create_directories(path.parent_path());
        switch (kind) {
            case Damage::Fifo:
                ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
                break;
            case Damage::Folder:
                fs::create_directories(path);
                break;
            case Damage::DevZero:
                fs::create_symlink("/dev/zero", path);
                break;
            case Damage::EscapingLink:
                writeBytes(m_dir / "outside", reader.valid());
                fs::create_symlink(m_dir / "outside", path);
                break;
            case Damage::Oversized: {
                // Sparse: the size is what counts, not the blocks.
                writeBytes(path, reader.valid());
                fs::resize_file(path, FileUtils::sizeLimit(reader.kind) + 1);
                break;
            }
            case Damage::HugeHeader:
                writeBytes(path, pngHeader(1000000, 1000000));
                break;
            case Damage::Truncated:
                writeBytes(path, reader.valid().substr(0, 40));
                break;
            case Damage::Random:
                writeBytes(path, randomBytes(4096));
                break;
        }
    }

    fs::path m_dir;
    fs::path m_root;
    std::string m_previousRoot;
    // Numbers the roots, so that no two cases share a folder.
    int m_roots = 0;
};

TEST_F(DamagedResources, EveryReaderRefusesEveryDamageWithOneLineNamingTheFile) {
    for (const Reader& reader : kReaders) {
        // Without good bytes to start from, a refusal would say nothing about the damage.
        ASSERT_FALSE(reader.valid().empty()) << reader.what;
        for (const DamageCase& c : kDamages) {
            SCOPED_TRACE(std::string(reader.what) + ", " + c.label);
            // A fresh root each time: failures are remembered per root and file.
            m_root = m_dir / ("root-" + std::to_string(++m_roots));
            fs::create_directories(m_root);
            FileUtils::getInstance()->setResourceRoot(m_root.string());
            damage(reader, c.damage);

            testing::internal::CaptureStderr();
            // An assertion that returned here would leave the capture of stderr switched on, and
            // the next case could not start its own.
            EXPECT_FALSE(reader.read(reader.name));
            std::string log = testing::internal::GetCapturedStderr();
            // The bare file name, such as fruit.png, is searched for, so the line may show a
            // relative or a full path.
            EXPECT_NE(log.find(fs::path(reader.name).filename().string()), std::string::npos)
                << log;
        }
    }
}

// The counterpart of the damage test: the same names and readers succeed with good bytes, so the
// refusals there are not caused by the set-up.
TEST_F(DamagedResources, AnUndamagedFileOfEachKindReads) {
    FileUtils::getInstance()->setResourceRoot(m_root.string());
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.what);
        writeBytes(m_root / reader.name, reader.valid());
        EXPECT_TRUE(reader.read(reader.name));
    }
}

TEST_F(DamagedResources, AFailedResourceIsLoggedOnceAndNotReadAgain) {
    FileUtils::getInstance()->setResourceRoot(m_root.string());
    // Starts like a property list but breaks off before its closing tags.
    writeBytes(m_root / "GameEffect/Red.plist", "<plist><dict><key>x</key>");
    for (const char* name : {"GameEffect/Red.plist", "image/none.png"}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        // Five reads must give a single line, both for the broken file and for one that does not
        // exist.
        for (int i = 0; i < 5; ++i) FileUtils::getInstance()->getValueMapFromFile(name);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
    // A new root is a new start: the mended file is read.
    writeBytes(m_root / "GameEffect/Red.plist", validPlist());
    // The path is the same as before; setting it again is enough to make the earlier failure
    // forgotten.
    FileUtils::getInstance()->setResourceRoot(m_root.string());
    EXPECT_FALSE(FileUtils::getInstance()->getValueMapFromFile("GameEffect/Red.plist").empty());
}

struct HeaderCase {
    std::string bytes;
    bool accepted;
    // Looked for in the error text of refused headers; accepted ones leave it empty and unused.
    const char* reason;  // part of the refusal
};

TEST(ImageHeader, DeclaredSizeIsCheckedBeforeDecoding) {
    // A JPEG whose first frame header declares `width` x `height`.
    auto jpeg = [](uint16_t width, uint16_t height) {
        std::string j("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20);
        j += std::string("\xFF\xC0\0\x11\x08", 5);
        j += static_cast<char>(height >> 8), j += static_cast<char>(height & 0xff);
        j += static_cast<char>(width >> 8), j += static_cast<char>(width & 0xff);
        j += std::string(12, '\0');
        return j;
    };
    const HeaderCase cases[] = {
        {pngHeader(4096, 4096), true, ""},
        {pngHeader(4097, 16), false, "over the limit of 4096 x 4096"},
        {pngHeader(16, 20000), false, "over the limit"},
        {pngHeader(1000000, 1000000), false, "1000000 x 1000000"},
        {pngHeader(0, 10), false, "no pixels"},
        {pngHeader(10, 10).substr(0, 20), false, "IHDR"},
        {jpeg(640, 360), true, ""},
        {jpeg(20000, 20000), false, "over the limit"},
        {std::string("\xFF\xD8\xFF\xDA\0\x02", 6), false, "JPEG"},
        {"GIF89a....", false, "not a PNG or JPEG"},
        {"", false, "not a PNG or JPEG"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 24)));
        eng::ImageHeader header;
        std::string error;
        EXPECT_EQ(eng::readImageHeader(c.bytes.data(), c.bytes.size(), &header, &error), c.accepted)
            << error;
        if (!c.accepted) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

TEST(GuardedRead, PlainPathsAreCappedByKindAndConfinedOnlyWhenAsked) {
    test_support::TempDir dir("pelmora-guarded");
    const std::string config = dir.file("config");
    // Exactly 65536 bytes, the largest config file accepted; one byte more is refused below.
    writeBytes(config, std::string(64 * 1024, '#'));
    EXPECT_TRUE(FileUtils::readFile(config, FileKind::Config));
    writeBytes(config, std::string(64 * 1024 + 1, '#'));
    std::string error;
    EXPECT_FALSE(FileUtils::readFile(config, FileKind::Config, &error));
    EXPECT_NE(error.find("over the limit of 65536 bytes for config files"), std::string::npos)
        << error;
    // The same file passes as a script: the limit belongs to the kind the caller names, not to the
    // file.
    EXPECT_TRUE(FileUtils::readFile(config, FileKind::Script));
    // The last argument is the folder the file has to lie in. The calls without it accept a path
    // anywhere.
    EXPECT_FALSE(FileUtils::readFile(config, FileKind::Script, &error, dir.file("elsewhere")));
    EXPECT_TRUE(FileUtils::readFile(config, FileKind::Script, &error, dir.path()));
    // No folder is given here, so the refusal has to come from what the path is: a device and not
    // a regular file.
    EXPECT_FALSE(FileUtils::readFile("/dev/zero", FileKind::Script, &error));
    EXPECT_NE(error.find("character device"), std::string::npos) << error;
}

// A file whose size the system does not know beforehand (/proc's say 0 bytes) is read whole,
// exactly as long as it is, and still under its kind's cap.
TEST(GuardedRead, AFileLongerThanItsStatedSizeIsReadWholeAndCapped) {
    std::string error;
    const auto maps = FileUtils::readFile("/proc/self/maps", FileKind::Other, &error);
    ASSERT_TRUE(maps) << error;
    EXPECT_GT(maps->size(), 100u);
    EXPECT_EQ(maps->find('\0'), std::string::npos);  // nothing of the read buffer left over
    EXPECT_EQ(maps->back(), '\n');
    // smaps tells of every mapping at length, in this process well over a config file's cap.
    const auto smaps = FileUtils::readFile("/proc/self/smaps", FileKind::Other, &error);
    ASSERT_TRUE(smaps) << error;
    if (smaps->size() <= 64 * 1024) GTEST_SKIP() << "smaps is only " << smaps->size() << " bytes";
    EXPECT_FALSE(FileUtils::readFile("/proc/self/smaps", FileKind::Config, &error));
    EXPECT_NE(error.find("grew over the limit of 65536 bytes for config files"), std::string::npos)
        << error;
}

}  // namespace
