/*
 * Turns the program's arguments into an Options record, or into one error message at the first
 * argument that does not fit. A single table of flags decides which names are accepted and which
 * of them take a value, and the help text is built from the same rows. The parser splits each
 * argument into name and value, checks the value with the helpers and stores it; rules that
 * involve two flags are tested after the last argument, so the order of flags does not matter to
 * them.
 */
#include "main/command_line.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace pelmora {

namespace {

// One row of the flag table. Whether `value` is null decides if parse() takes an argument after
// the flag or refuses one.
struct FlagInfo {
    const char* name;
    const char* value;  // placeholder of the value; null for a switch
    const char* help;
};

// The one list of flags: parse() accepts exactly these and usage() prints them.
const FlagInfo kFlags[] = {
    {"--help", nullptr, "show this list of flags and exit"},
    {"--headless", nullptr, "run without a window or sound card, every frame exactly 1/60 s"},
    {"--script", "FILE",
     "play the scenario FILE (with --headless) and exit at its end; '-' reads it from stdin"},
    {"--autoplay", nullptr,
     "the computer plays in the window: classic, unless --start names the game; clicks and"
     " touches are ignored meanwhile"},
    {"--window", "WxH", "window size in points (default 640x360)"},
    {"--fullscreen", nullptr, "open the window full screen"},
    {"--data-dir", "DIR", "folder of the saves (default $XDG_DATA_HOME/pelmora)"},
    {"--resources", "DIR",
     "folder of the resources (default: 'resources' beside the program, else"
     " the install's ../share/pelmora)"},
    {"--start", "MODE", "classic or level:N: start a game of that mode right after start-up"},
    {"--stats", nullptr,
     "show frame time, draw calls and vertices (F3 in a window); log the run's"
     " frame times at exit"},
    {"--quit-after-frames", "N", "end the game after N presented frames (start-up timing)"},
    {"--log-level", "LEVEL", "debug, info, warn, error or none (default info)"},
    {"--time-service", "URL", "base address of the time service (overrides the config file)"},
    {"--multisample", "MODE",
     "auto, on or off: 4x multisampling of the window (auto: on a graphics card, not on a"
     " software rasteriser; overrides the config file)"},
};

// Accepts text that is a whole decimal number from end to end: "12a" fails because the conversion
// stops before `end`, and a number too big for int fails through `ec`. For "12a" *out has already
// become 12, so callers must go by the result.
bool parseInt(const std::string& text, int* out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *out);
    return ec == std::errc() && ptr == end;
}

const FlagInfo* findFlag(const std::string& name) {
    for (const FlagInfo& flag : kFlags) {
        if (name == flag.name) return &flag;
    }
    return nullptr;
}

}  // namespace

// Cuts at the first 'x', so "640x360" gives 640 and 360, while "640x360x2" fails because "360x2"
// is no number.
bool CommandLine::parseWindowSize(const std::string& text, int* width, int* height) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    // Parsed into locals so that a refused size leaves the caller's width and height as they were.
    int w = 0, h = 0;
    if (!parseInt(text.substr(0, x), &w) || !parseInt(text.substr(x + 1), &h)) return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    *width = w;
    *height = h;
    return true;
}

// Checks the form of the address alone; nothing is looked up or contacted.
bool CommandLine::isServiceUrl(const std::string& text) {
    // Read as unsigned, because a byte of 0x80 or more could be negative as a plain char and fall
    // under the control character test.
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    // Ignores case in `text` but not in `prefix`, which must therefore be given in lower case.
    auto startsWith = [&](const char* prefix) {
        const size_t n = std::strlen(prefix);
        if (text.size() < n) return false;
        for (size_t i = 0; i < n; ++i) {
            if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
        }
        return true;
    };
    size_t start = 0;
    if (startsWith("http://"))
        start = 7;
    else if (startsWith("https://"))
        start = 8;
    else
        return false;
    std::string authority = text.substr(start, text.find_first_of("/?#", start) - start);
    // User details go first, since the colon in "user:word@host:80" would otherwise be taken for
    // the one before the port.
    if (size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    std::string host = authority, port;
    if (!authority.empty() && authority.front() == '[') {  // [IPv6]:port
        size_t close = authority.find(']');
        // No closing bracket, or nothing between the brackets.
        if (close == std::string::npos || close == 1) return false;
        host = authority.substr(0, close + 1);
        // An IPv6 address has colons of its own, so the port is looked for after the bracket:
        // "[::1]:80" has its bracket at 4 and its port from 6.
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return false;
            port = authority.substr(close + 2);
            if (port.empty()) return false;
        }
    } else if (size_t colon = authority.find(':'); colon != std::string::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty()) return false;
    }
    if (host.empty()) return false;
    // A port may be left out, but "host:" was refused above and "host:0" is refused here.
    if (!port.empty()) {
        int n = 0;
        if (!parseInt(port, &n) || n < 1 || n > 65535 || port[0] == '+' || port[0] == '-')
            return false;
    }
    return true;
}

// `args` must not include the program's own name, which would be refused as an unexpected
// argument. When a flag is repeated, the later value replaces the earlier one.
CommandLine::Result CommandLine::parse(const std::vector<std::string>& args) {
    Result result;
    Options& o = result.options;
    // Returns a copy of `result`, so options stored before the error are still in it; callers have
    // to test `ok` first.
    auto fail = [&](std::string message) {
        result.ok = false;
        result.error = std::move(message);
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        // Kept apart from `value` so that "--stats=" is still seen as a switch given a value,
        // though that value is empty.
        bool inlineValue = false;
        if (name.rfind("--", 0) == 0) {
            // The first '=' splits, so a value may hold more of them: "--data-dir=a=b" gives
            // "a=b".
            size_t eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                inlineValue = true;
            }
        }
        const FlagInfo* flag = findFlag(name);
        if (!flag) {
            if (name.rfind("-", 0) == 0) return fail("unknown flag '" + eng::printable(name) + "'");
            return fail("unexpected argument '" + eng::printable(name) + "'");
        }
        if (!flag->value) {
            if (inlineValue) return fail(name + " takes no value");
        } else if (!inlineValue) {
            if (i + 1 >= args.size()) return fail(name + " needs a value: " + flag->value);
            // Takes the next argument whatever it looks like, which lets "--script -" through, and
            // moves `i` past it so that it is not read as a flag.
            value = args[++i];
        }
        // Covers both "--script=" and an empty next argument. The test of scriptPath after the
        // loop relies on this: empty there means the flag was not given.
        if (flag->value && value.empty()) return fail(name + " needs a value: " + flag->value);

        // A new flag needs a branch here as well as a row in kFlags; with the row alone it would
        // be accepted and have no effect.
        if (name == "--help") {
            o.help = true;
        } else if (name == "--headless") {
            o.headless = true;
        } else if (name == "--script") {
            o.scriptPath = value;
        } else if (name == "--autoplay") {
            o.autoplay = true;
        } else if (name == "--window") {
            if (!parseWindowSize(value, &o.windowWidth, &o.windowHeight))
                return fail("--window '" + eng::printable(value) +
                            "': expected WIDTHxHEIGHT in points, each 1 to 16384 (e.g. 640x360)");
        } else if (name == "--fullscreen") {
            o.fullscreen = true;
        } else if (name == "--quit-after-frames") {
            if (!parseInt(value, &o.quitAfterFrames) || o.quitAfterFrames < 1)
                return fail("--quit-after-frames '" + eng::printable(value) +
                            "': expected a whole number >= 1");
        } else if (name == "--stats") {
            o.stats = true;
        } else if (name == "--data-dir") {
            o.dataDir = value;
        } else if (name == "--resources") {
            o.resourceDir = value;
        } else if (name == "--start") {
            if (!GameStart::parse(value, &o.start, &o.startLevel))
                return fail("--start '" + eng::printable(value) +
                            "': expected classic or level:N with N >= 1");
        } else if (name == "--log-level") {
            if (!eng::parseLogLevel(value, &o.logLevel))
                return fail("--log-level '" + eng::printable(value) +
                            "': expected debug, info, warn, error or none");
        } else if (name == "--time-service") {
            if (!isServiceUrl(value))
                return fail("--time-service '" + eng::printable(value) +
                            "': expected an http:// or https:// address with a host");
            o.timeService = value;
        } else if (name == "--multisample") {
            eng::Multisampling setting;
            if (!eng::parseMultisampling(value, &setting))
                return fail("--multisample '" + eng::printable(value) +
                            "': expected auto, on or off");
            o.multisampling = setting;
        }
    }
    // --help lifts both combination rules, but not the errors found inside the loop.
    if (!o.help && !o.scriptPath.empty() && !o.headless)
        return fail("--script runs only with --headless");
    if (!o.help && o.autoplay && o.headless)
        return fail(
            "--autoplay plays in a window; a headless script turns the computer player on "
            "with 'autoplay on'");
    // The computer player has no menus to find its way through: it plays a classic game unless
    // told which.
    if (o.autoplay && o.start == StartMode::Menu) o.start = StartMode::Classic;
    result.ok = true;
    return result;
}

std::string CommandLine::usage() {
    std::string text =
        "Usage: pelmora [flags]\n"
        "Pelmora, a fruit-slicing arcade game. Without flags it opens the game in a window.\n\n";
    for (const FlagInfo& flag : kFlags) {
        std::string left = std::string("  ") + flag.name;
        if (flag.value) left += std::string(" ") + flag.value;
        // Pads the left column so that help texts start at column 24: "  --quit-after-frames N" is
        // 23 characters and gets one space. A longer entry would push its help text right but stay
        // separated from it.
        if (left.size() < 24)
            left.resize(24, ' ');
        else
            left += ' ';
        text += left + flag.help + "\n";
    }
    // Written by hand, unlike the flag list, so a change to the keys or to the config file has to
    // be made here too.
    text +=
        "\nControls: drag with the mouse or a finger to slice; tap or click a button to press it.\n"
        "  Escape   close the topmost popup that has a close button (as pressing that button)\n"
        "  F11      full screen on and off\n"
        "  F3       frame-time readout on and off\n"
        "The window's close button ends the game.\n"
        "\nThe config file $XDG_CONFIG_HOME/pelmora/config (else ~/.config/pelmora/config) holds\n"
        "'key = value' lines; its one key is time_service. Flags win over the file.\n";
    return text;
}

}  // namespace pelmora
