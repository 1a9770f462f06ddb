// The executable's flags and the user's config file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "main/command_line.h"
#include "main/config_file.h"

using pelmora::CommandLine;
using pelmora::ConfigFile;
using pelmora::StartMode;

// An empty argument list leaves each option at its default.
TEST(CommandLine, DefaultsOpenTheMenuInA640x360Window) {
    auto r = CommandLine::parse({});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.options.headless);
    EXPECT_FALSE(r.options.stats);
    EXPECT_EQ(r.options.quitAfterFrames, 0);
    EXPECT_EQ(r.options.windowWidth, 640);
    EXPECT_EQ(r.options.windowHeight, 360);
    EXPECT_EQ(r.options.start, StartMode::Menu);
    EXPECT_EQ(r.options.logLevel, eng::LogLevel::Info);
    EXPECT_FALSE(r.options.timeService.has_value());
    // An empty optional tells "flag not given" apart from a chosen value.
    EXPECT_FALSE(r.options.multisampling.has_value()) << "the config file decides";
}

// A value may be the next argument or follow an equals sign, and the list mixes both forms.
// --headless has to be there because --script is refused without it.
TEST(CommandLine, ReadsEveryFlagInBothForms) {
    auto r = CommandLine::parse(
        {"--headless", "--script", "a.txt", "--window=1280x720", "--fullscreen", "--data-dir",
         "/tmp/d", "--resources=/tmp/r", "--start", "level:3", "--log-level=warn", "--time-service",
         "http://127.0.0.1:8080", "--stats", "--quit-after-frames=3", "--multisample=OFF"});
    ASSERT_TRUE(r.ok) << r.error;
    const auto& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scriptPath, "a.txt");
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 720);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.stats);
    EXPECT_EQ(o.quitAfterFrames, 3);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.resourceDir, "/tmp/r");
    EXPECT_EQ(o.start, StartMode::Level);
    EXPECT_EQ(o.startLevel, 3);
    EXPECT_EQ(o.logLevel, eng::LogLevel::Warn);
    EXPECT_EQ(o.timeService.value_or(""), "http://127.0.0.1:8080");
    // The flag was given as "OFF", so the case of the letters does not matter here.
    EXPECT_EQ(o.multisampling, eng::Multisampling::Off);
}

// The second --start replaces the first instead of being refused, so level:2 leaves the mode at
// classic.
TEST(CommandLine, StartClassicAndTheLastRepeatWins) {
    auto r = CommandLine::parse({"--start", "level:2", "--start", "classic"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.start, StartMode::Classic);
}

// The computer player has no way through the menus: it plays classic unless told which game.
TEST(CommandLine, AutoplayPlaysClassicUnlessStartNamesTheGame) {
    // `level` is compared only for rows that start a level; the 0 in the classic rows is a filler.
    struct Case {
        std::vector<std::string> args;
        StartMode start;
        int level;
    };
    // The third row puts --start before --autoplay: the autoplay default must not overwrite a mode
    // already chosen, whichever flag comes first.
    const Case cases[] = {
        {{"--autoplay"}, StartMode::Classic, 0},
        {{"--autoplay", "--start", "level:3"}, StartMode::Level, 3},
        {{"--start", "level:2", "--autoplay"}, StartMode::Level, 2},
        {{"--autoplay", "--start=classic", "--stats", "--quit-after-frames", "900"},
         StartMode::Classic,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        auto r = CommandLine::parse(c.args);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.options.autoplay);
        EXPECT_EQ(r.options.start, c.start);
        if (c.start == StartMode::Level) {
            EXPECT_EQ(r.options.startLevel, c.level);
        }
    }
    EXPECT_FALSE(CommandLine::parse({}).options.autoplay);
}

// `mentions` is text the error must contain, usually the flag at fault. Two rows differ: a script
// without --headless must name the flag that is lacking, and --autoplay with --headless must point
// to the script command 'autoplay on'.
TEST(CommandLine, RejectsBadValuesWithAMessageNamingTheFlag) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // A window size needs two positive numbers around one x with nothing left over, and has an
    // upper limit that 99999 exceeds. Levels count from 1. Flags that are plain switches refuse a
    // value, as in --headless=yes.
    const Case cases[] = {
        {{"--window", "0x0"}, "--window"},
        {{"--window", "abc"}, "--window"},
        {{"--window", "640x"}, "--window"},
        {{"--window", "-640x360"}, "--window"},
        {{"--window", "640x360x2"}, "--window"},
        {{"--window", "99999x360"}, "--window"},
        {{"--window"}, "--window"},
        {{"--start", "level:x"}, "--start"},
        {{"--start", "level:0"}, "--start"},
        {{"--start", "level:"}, "--start"},
        {{"--start", "arcade"}, "--start"},
        {{"--log-level", "loud"}, "--log-level"},
        {{"--data-dir="}, "--data-dir"},
        {{"--headless=yes"}, "--headless"},
        {{"--stats=1"}, "--stats"},
        {{"--quit-after-frames", "0"}, "--quit-after-frames"},
        {{"--quit-after-frames", "x"}, "--quit-after-frames"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"stray"}, "stray"},
        {{"--script", "s.txt"}, "--headless"},
        {{"--multisample", "4"}, "--multisample"},
        {{"--multisample"}, "--multisample"},
        {{"--autoplay", "--headless"}, "'autoplay on'"},
        {{"--autoplay=1"}, "--autoplay"},
    };
    for (const Case& c : cases) {
        auto r = CommandLine::parse(c.args);
        EXPECT_FALSE(r.ok) << c.args[0];
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    }
}

TEST(CommandLine, EveryRefusedValueIsQuotedWithItsControlBytesEscaped) {
    // The literal is split because a hex escape takes every hex digit that follows: joined up, the
    // 2 would be read as part of \x9b. The bytes c2 9b are the UTF-8 form of a control character,
    // so escaping only the bytes below 0x20 would not be enough.
    const std::string evil =
        "\x1b]0;owned\x07\xc2\x9b"
        "2J";
    // The last two entries carry an escape byte in the argument's own name, which the error for an
    // unknown argument quotes as well.
    for (const char* flag : {"--window", "--start", "--quit-after-frames", "--log-level",
                             "--time-service", "--multisample", "--frobnicate\x1b", "stray\x1b"}) {
        SCOPED_TRACE(flag);
        // Each flag is tried with the value as a separate argument and joined by an equals sign,
        // since both routes lead to an error message.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{flag, evil}, {std::string(flag) + "=" + evil}}) {
            CommandLine::Result r = CommandLine::parse(args);
            ASSERT_FALSE(r.ok);
            // Text that printable() returns unchanged has nothing left to escape, so comparing the
            // message with its own escaped form finds any raw control byte.
            EXPECT_EQ(eng::printable(r.error), r.error) << "raw bytes in: " << r.error;
        }
    }
}

TEST(CommandLine, UsageListsEveryFlagOnItsOwnLine) {
    std::string usage = CommandLine::usage();
    for (const char* flag :
         {"--help", "--headless", "--script FILE", "--autoplay", "--window WxH", "--fullscreen",
          "--data-dir DIR", "--resources DIR", "--start MODE", "--stats", "--quit-after-frames N",
          "--log-level LEVEL", "--time-service URL", "--multisample MODE"}) {
        // The newline and two spaces tie the match to the start of an entry, so a flag merely
        // mentioned in another's description does not count. The space after it stops a longer
        // flag with the same beginning from matching.
        EXPECT_NE(usage.find(std::string("\n  ") + flag + " "), std::string::npos) << flag;
    }
}

// The constructor takes the keys that are known; a line with any other key gives a warning and
// stores nothing.
TEST(ConfigFile, ReadsKnownKeysAndWarnsAboutTheRestWithFileAndLine) {
    ConfigFile config({"time_service"});
    config.parse(
        "# the time service we run at home\n"
        "\n"
        "  time_service =  http://10.0.0.2:8080   # ours\n"
        "colour = blue\n"
        "no equals sign here\n"
        "= value without a key\n",
        "/home/p/.config/pelmora/config");
    // Blanks around the key and the value are trimmed, and the trailing comment is cut off.
    EXPECT_EQ(config.get("time_service").value_or(""), "http://10.0.0.2:8080");
    EXPECT_FALSE(config.get("colour").has_value());
    ASSERT_EQ(config.warnings().size(), 3u);
    EXPECT_NE(config.warnings()[0].find("config:4: unknown key 'colour'"), std::string::npos);
    EXPECT_NE(config.warnings()[1].find("config:5:"), std::string::npos);
    EXPECT_NE(config.warnings()[2].find("config:6:"), std::string::npos);
}

TEST(ConfigFile, TheLaterLineWinsAndAMissingFileIsNoError) {
    ConfigFile config({"time_service"});
    config.parse("time_service = http://a\ntime_service = http://b\n", "c");
    EXPECT_EQ(config.get("time_service").value_or(""), "http://b");

    ConfigFile missing({"time_service"});
    // read() returns false for a missing file but adds no warning, because having no config file
    // is normal.
    EXPECT_FALSE(missing.read("/nonexistent/pelmora/config"));
    EXPECT_TRUE(missing.warnings().empty());
}

// The scheme may be in capitals, a user name, path and query may accompany the host, and an IPv6
// host needs its closing bracket. A port, once its colon is written, must be a number from 1 to
// 65535: 0, 65536, 8a and an empty one are refused.
TEST(CommandLine, TheTimeServiceIsAnHttpOrHttpsAddressWithAHost) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", true}, {"https://time.example.org/api", true},
        {"HTTP://Example.org", true},    {"http://user@host:1/x?y#z", true},
        {"http://[::1]:8080/", true},    {"gopher://x", false},
        {"file:///etc/passwd", false},   {"http://", false},
        {"http:///path", false},         {"http://:80", false},
        {"http://host:0", false},        {"http://host:65536", false},
        {"http://host:", false},         {"http://host:8a", false},
        {"http://ho st", false},         {"http://host\x1b[2J", false},
        {"example.org", false},          {"http://[::1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The check is called directly and through the flag, so the two cannot come to disagree.
        EXPECT_EQ(CommandLine::isServiceUrl(c.url), c.accepted);
        CommandLine::Result result = CommandLine::parse({"--time-service", c.url});
        EXPECT_EQ(result.ok, c.accepted) << result.error;
        // A refused value is quoted with its control bytes escaped.
        if (!c.accepted) {
            EXPECT_EQ(result.error.find('\x1b'), std::string::npos);
        }
    }
}

TEST(ConfigFile, ABomIsSkippedAndWarningsEscapeControlBytes) {
    ConfigFile config({"time_service"});
    // The three leading bytes are the UTF-8 byte order mark. Left in place they would become part
    // of the first key, making it unknown: the value would be lost and a second warning would
    // appear.
    config.parse("\xEF\xBB\xBFtime_service = http://a\n\x1b]0;owned\x07 = 1\n", "cfg");
    EXPECT_EQ(config.get("time_service").value_or(""), "http://a");
    ASSERT_EQ(config.warnings().size(), 1u);
    // The doubled backslashes look for the written-out escapes, as plain characters, in the
    // message.
    EXPECT_NE(config.warnings()[0].find("\\x1b]0;owned\\x07"), std::string::npos)
        << config.warnings()[0];
}

// Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never reaches
// an end, so reading either like an ordinary file would hang the start-up.
TEST(ConfigFile, AFifoOrALinkToDevZeroIsRefusedWithoutWaiting) {
    std::string dir = ::testing::TempDir() + "/pelmora-config-kinds";
    // Clears what an earlier run left behind, as mkfifo fails when the name already exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    // Reached through a link, so it is the kind of the target that has to be judged, not that of
    // the link.
    std::filesystem::create_symlink("/dev/zero", dir + "/zero");
    std::filesystem::create_directory(dir + "/folder");
    for (const char* name : {"fifo", "zero", "folder"}) {
        SCOPED_TRACE(name);
        ConfigFile config({"time_service"});
        EXPECT_FALSE(config.read(dir + "/" + name));
        // Unlike a missing file, a path that exists but is of the wrong kind is reported, with its
        // full name.
        ASSERT_EQ(config.warnings().size(), 1u);
        EXPECT_NE(config.warnings()[0].find(dir + "/" + name), std::string::npos);
        EXPECT_NE(config.warnings()[0].find("not a regular file"), std::string::npos)
            << config.warnings()[0];
    }
    std::filesystem::remove_all(dir);
}
