// CommandLine: the flags of the pelmora executable.
//
// Flags take their value as the next argument or after '=' (--window 1280x720,
// --window=1280x720). The last of a repeated flag wins. A bad flag or value is an error with a
// message for the user; main() prints it and exits with status 2.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/GameStart.h"
#include "engine/base/log.h"
#include "engine/platform/multisampling.h"

namespace pelmora {

struct Options {
    bool help = false;
    bool headless = false;
    std::string scriptPath;  // --script; empty: no scenario; "-": standard input
    bool autoplay = false;   // --autoplay: the computer player plays in the window
    int windowWidth = 640;   // points
    int windowHeight = 360;
    bool fullscreen = false;
    bool stats = false;       // --stats: the frame-time readout, and the run's figures in the log
    int quitAfterFrames = 0;  // --quit-after-frames: end after that many frames; 0: never
    std::string dataDir;      // --data-dir; empty: the default data folder
    std::string resourceDir;  // --resources; empty: the default resource folder
    StartMode start = StartMode::Menu;
    int startLevel = 0;  // level number for StartMode::Level (1 or more)
    eng::LogLevel logLevel = eng::LogLevel::Info;
    std::optional<std::string> timeService;  // --time-service; unset: the config file decides
    std::optional<eng::Multisampling> multisampling;  // --multisample; unset: the config decides
};

class CommandLine {
public:
    struct Result {
        bool ok = false;
        std::string error;  // what is wrong, for the user, when !ok
        Options options;
    };

    // args are the arguments after the program name.
    static Result parse(const std::vector<std::string>& args);
    // The --help text: a usage line and every flag with one line each.
    static std::string usage();

    // "1280x720" -> 1280, 720. Both sides 1 to 16384.
    static bool parseWindowSize(const std::string& text, int* width, int* height);
    // An http:// or https:// URL with a host (and, if given, a port from 1 to 65535), without
    // blanks or control bytes: what --time-service and the config's time_service accept.
    static bool isServiceUrl(const std::string& text);
};

}  // namespace pelmora
