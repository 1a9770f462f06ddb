// FileUtils: reads inside the resource root only, and XML property lists into values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/file_utils.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using eng::FileUtils;
using eng::Value;
using eng::ValueMap;
using eng::ValueVector;

// Parent folders are made first because an ofstream does not create them. Binary mode and the
// string's own length keep NUL and CR bytes as given, and the stream closes on return, so a read
// right after the call sees the whole file.
void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Wraps the body without escaping or checking it, so a test can pass broken markup. An empty body
// still gives well-formed XML, just with no value inside the plist element.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// A resource root in a fresh folder, with a secret file just outside it.
class FileUtilsTest : public testing::Test {
protected:
    // The assertion comes first: with an empty temp path, m_root would be the relative "resources"
    // and the folders would land in the working directory.
    void SetUp() override {
        ASSERT_FALSE(m_tmp.path().empty());
        m_dir = m_tmp.path();
        m_root = m_dir / "resources";
        fs::create_directories(m_root);
        // The file really exists, so a path that climbs out of the root has something to find and
        // cannot look refused merely because nothing is there.
        writeBytes(m_dir / "secret.txt", "outside the root");
        // FileUtils is one shared instance, so the old root is saved before it is replaced, and
        // TearDown puts it back for later tests.
        m_previousRoot = files()->getResourceRoot();
        files()->setResourceRoot(m_root.string() + "/");
    }
    void TearDown() override { files()->setResourceRoot(m_previousRoot); }
    static FileUtils* files() { return FileUtils::getInstance(); }

    test_support::TempDir m_tmp{"pelmora-files"};
    fs::path m_dir;  // m_tmp's folder
    fs::path m_root;
    std::string m_previousRoot;
};

TEST_F(FileUtilsTest, ReadsWholeFilesRelativeToTheRoot) {
    // The length is explicit because the literal holds NUL bytes: 8 signature bytes, 4 more and
    // "IHDR" make 16. Built from the bare literal, the string would stop after the first 8 and no
    // longer test reading past a NUL.
    std::string binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    writeBytes(m_root / "Date" / "Task.json", "{\"levels\": []}");
    writeBytes(m_root / "image" / "fruit.png", binary);

    // SetUp passed the root with a trailing slash; the getter gives it back without one.
    EXPECT_EQ(files()->getResourceRoot(), m_root.string());
    EXPECT_EQ(files()->fullPathForFilename("Date/Task.json"), (m_root / "Date/Task.json").string());
    EXPECT_TRUE(files()->isFileExist("Date/Task.json"));
    EXPECT_TRUE(files()->isFileExist("./image/fruit.png"));
    EXPECT_EQ(files()->getStringFromFile("Date/Task.json"), "{\"levels\": []}");
    std::optional<std::vector<uint8_t>> data = files()->getDataFromFile("image/fruit.png");
    // Fatal on purpose: the next line dereferences the optional, which must hold data by then.
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), binary);

    // A folder exists but is not a file to read.
    EXPECT_FALSE(files()->isFileExist("Date"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(files()->getStringFromFile("Date"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Date"), std::string::npos);
}

TEST_F(FileUtilsTest, MissingFileIsAnEmptyResultAndALogLine) {
    EXPECT_EQ(files()->fullPathForFilename("Date/none.json"), "");
    EXPECT_FALSE(files()->isFileExist("Date/none.json"));
    // Capture starts after the two lookups above, so the log text checked below has to come from
    // the reads.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(files()->getStringFromFile("Date/none.json"));
    EXPECT_FALSE(files()->getDataFromFile("Date/none.json"));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find((m_root / "Date/none.json").string()), std::string::npos) << log;
    EXPECT_NE(log.find("No such file"), std::string::npos) << log;
}

// The flag judges the form of the path, not whether a file is there.
struct PathCase {
    std::string path;
    bool allowed;
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.path) << (c.allowed ? " allowed" : " refused");
}

class FileUtilsPaths : public FileUtilsTest, public testing::WithParamInterface<PathCase> {};

// Each path goes through the static check and three instance calls, so no entry point can skip the
// rule. The allowed files are never created here; for them a failed read is fine as long as the
// log does not say "refusing".
TEST_P(FileUtilsPaths, StayInsideTheResourceRoot) {
    const PathCase& c = GetParam();
    EXPECT_EQ(FileUtils::isSafeRelativePath(c.path), c.allowed);
    testing::internal::CaptureStderr();
    std::string full = files()->fullPathForFilename(c.path);
    std::optional<std::string> text = files()->getStringFromFile(c.path);
    bool exists = files()->isFileExist(c.path);
    std::string log = testing::internal::GetCapturedStderr();
    if (c.allowed) {
        EXPECT_EQ(log.find("refusing"), std::string::npos) << log;
        return;
    }
    EXPECT_EQ(full, "");
    // The streamed text is evaluated only when the expectation fails, which is when the optional
    // holds a value to dereference.
    EXPECT_FALSE(text) << "read " << *text;
    EXPECT_FALSE(exists);
    EXPECT_NE(log.find("refusing path outside the resource root: "), std::string::npos) << log;
}

// The refused paths cover climbing out, absolute paths, backslashes, the empty path and an
// embedded NUL. The NUL case needs its length of 27 (9 for "Task.json", 1 for the NUL, 17 for the
// rest), or the string would end at "Task.json". Names such as "..secret.txt", "a../b" and "..."
// pass because no whole component equals "..".
INSTANTIATE_TEST_SUITE_P(
    Cases, FileUtilsPaths,
    testing::Values(PathCase{"../secret.txt", false}, PathCase{"Date/../../secret.txt", false},
                    PathCase{"Date/..", false}, PathCase{"..", false},
                    PathCase{"Date/../Task.json", false},  // inside, but ".." is never followed
                    PathCase{"/etc/passwd", false}, PathCase{"//etc/passwd", false},
                    PathCase{"..\\secret.txt", false}, PathCase{"Date\\Task.json", false},
                    PathCase{std::string("Task.json\0/../../secret.txt", 27), false},
                    PathCase{"", false}, PathCase{"..secret.txt", true}, PathCase{"a../b", true},
                    PathCase{"...", true}, PathCase{"./x.plist", true},
                    PathCase{"fonts/Marker Felt.ttf", true}));

// --- Property lists ---

TEST_F(FileUtilsTest, PropertyListWithEveryTypeAndNesting) {
    // The input holds the edge cases: blanks around -42 are ignored while a string of one blank is
    // kept, and 4294967296 is 2^32, too big for a 32-bit int, so it is expected as a double.
    writeBytes(m_root / "particle" / "blast.plist", plist(R"(
<dict>
    <key>name</key><string>blast &amp; smoke</string>
    <key>space</key><string> </string>
    <key>empty</key><string/>
    <key>count</key><integer> -42 </integer>
    <key>huge</key><integer>4294967296</integer>
    <key>speed</key><real>1.5e2</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>frames</key>
    <array>
        <string>a.png</string>
        <integer>3</integer>
        <dict>
            <key>rect</key><string>{{0,0},{64,64}}</string>
            <key>inner</key><array><array><real>0.25</real></array></array>
        </dict>
        <array/>
    </array>
    <key>meta</key><dict><key>format</key><integer>2</integer></dict>
</dict>)"));

    ValueMap expected{
        {"name", Value("blast & smoke")},
        {"space", Value(" ")},
        {"empty", Value("")},
        {"count", Value(-42)},
        {"huge", Value(4294967296.0)},
        {"speed", Value(150.0)},
        {"on", Value(true)},
        {"off", Value(false)},
        {"frames",
         Value(ValueVector{
             Value("a.png"), Value(3),
             Value(ValueMap{{"rect", Value("{{0,0},{64,64}}")},
                            {"inner", Value(ValueVector{Value(ValueVector{Value(0.25)})})}}),
             Value(ValueVector{})})},
        {"meta", Value(ValueMap{{"format", Value(2)}})},
    };
    ValueMap got = files()->getValueMapFromFile("particle/blast.plist");
    EXPECT_TRUE(got == expected);
    // These pin the stored types: speed stays a Double although 1.5e2 is the whole number 150.
    EXPECT_EQ(got["count"].getType(), Value::Type::Int);
    EXPECT_EQ(got["speed"].getType(), Value::Type::Double);
    // Index 2 is the dict, after "a.png" and 3.
    EXPECT_EQ(got["frames"].asValueVector().at(2).asValueMap().at("rect").asString(),
              "{{0,0},{64,64}}");
}

TEST_F(FileUtilsTest, PropertyListWithAnArrayOnTop) {
    writeBytes(m_root / "Date" / "preload.plist",
               plist("<array><string>image/a.png</string><string>image/b.plist</string></array>"));
    // The parentheses around the braced list are needed: the preprocessor would otherwise split
    // the macro's arguments at its comma.
    EXPECT_TRUE(files()->getValueVectorFromFile("Date/preload.plist") ==
                (ValueVector{Value("image/a.png"), Value("image/b.plist")}));
    // The same valid file read as a map has the wrong type on top, which gives an empty map and a
    // log line naming the file.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(files()->getValueMapFromFile("Date/preload.plist").empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Date/preload.plist"), std::string::npos);
}

struct BadPlist {
    const char* what;
    std::string text;    // written to bad.plist
    const char* logged;  // part of the expected log line
};
void PrintTo(const BadPlist& b, std::ostream* os) {
    *os << b.what;
}

class FileUtilsBadPlists : public FileUtilsTest, public testing::WithParamInterface<BadPlist> {};

// Both getters run under one capture, so the expected text may come from either of them.
TEST_P(FileUtilsBadPlists, GiveAnEmptyMapAndALogLineWithFileAndOffset) {
    writeBytes(m_root / "bad.plist", GetParam().text);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(files()->getValueMapFromFile("bad.plist").empty());
    EXPECT_TRUE(files()->getValueVectorFromFile("bad.plist").empty());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("bad.plist"), std::string::npos) << log;
    EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
}

// The last case parses as XML but has no value, hence its different message; the others fail in
// the parser.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileUtilsBadPlists,
    testing::Values(BadPlist{"unclosed", plist("<dict><key>a</key><string>x</string>"),
                             "cannot parse property list bad.plist: "},
                    BadPlist{"mismatched", plist("<dict><key>a</key><string>x</integer></dict>"),
                             "at offset "},
                    BadPlist{"garbage", "\x01\x02 not xml <<<", "cannot parse property list"},
                    BadPlist{"empty", "", "cannot parse property list"},
                    BadPlist{"empty plist", plist(""), "holds no value"}));

TEST_F(FileUtilsTest, PropertyListOfAMissingFileIsEmpty) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(files()->getValueMapFromFile("none.plist").empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("none.plist"), std::string::npos);
}

// Entries that do not fit are left out with a log line; the rest of the dict is kept.
TEST_F(FileUtilsTest, PropertyListKeepsTheGoodEntriesAroundBadOnes) {
    // "lonely" is followed by another key instead of a value, so it is dropped. "twelve" is no
    // number, yet its entry stays with the value 0. The string without a key and the unknown color
    // element are left out, and "good" after them is still read.
    writeBytes(m_root / "mixed.plist", plist(R"(
<dict>
    <key>lonely</key>
    <key>count</key><integer>twelve</integer>
    <string>no key before me</string>
    <key>odd</key><color>red</color>
    <key>good</key><integer>7</integer>
</dict>)"));
    testing::internal::CaptureStderr();
    ValueMap got = files()->getValueMapFromFile("mixed.plist");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(got == (ValueMap{{"count", Value(0)}, {"good", Value(7)}})) << log;
    EXPECT_NE(log.find("\"lonely\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"twelve\""), std::string::npos) << log;
    EXPECT_NE(log.find("<color>"), std::string::npos) << log;
}

TEST_F(FileUtilsTest, DeeplyNestedPropertyListDoesNotExhaustTheStack) {
    std::string deep;
    // Well-formed input, so the depth alone is what gets tested.
    for (int i = 0; i < 100000; ++i) deep += "<array>";
    for (int i = 0; i < 100000; ++i) deep += "</array>";
    writeBytes(m_root / "deep.plist", plist(deep));
    testing::internal::CaptureStderr();
    ValueVector got = files()->getValueVectorFromFile("deep.plist");
    std::string log = testing::internal::GetCapturedStderr();
    // The outermost array still holds its one child: nesting past the limit is cut off without
    // discarding the levels above it.
    EXPECT_EQ(got.size(), 1u);
    // A failure prints just the first 200 characters of the log.
    EXPECT_NE(log.find("nesting deeper than"), std::string::npos) << log.substr(0, 200);
}

}  // namespace
