// pelmora: reads the flags and the config file, opens the window (or the headless target), the
// audio, the resources and the saves, starts the game and runs it: in real time in a window (with
// --autoplay the computer plays it), or frame by frame through a scenario script when headless.
//
// Exit status: 0 at the end of the game or the script; 1 when the window cannot be opened; 2 for
// a bad flag or a malformed script; 3 when a script's press finds nothing on screen to press; 4
// when a script's write fails; 128 + N when signal N (SIGINT, SIGTERM) stopped a headless run.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/AppDelegate.h"
#include "app/GameStart.h"
#include "automation/autoplay/autoplay_platform.h"
#include "automation/game_automation.h"
#include "automation/headless_host.h"
#include "automation/script_runner.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/audio/virtual_mixer_backend.h"
#include "engine/base/app_config.h"
#include "engine/base/log.h"
#include "engine/base/main_thread_queue.h"
#include "engine/core/director.h"
#include "engine/net/http_client.h"
#include "engine/platform/headless_platform.h"
#include "engine/platform/sdl_platform.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/services/file_utils.h"
#include "engine/services/settings_store.h"
#include "main/app_paths.h"
#include "main/command_line.h"
#include "main/config_file.h"
#include "main/lifecycle_platform.h"

namespace {

constexpr int kExitWindow = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSignal = 128;  // + the signal that stopped a headless run, as shells report it
// The generated icon at the size window systems scale best from; also the installed theme icon.
constexpr const char* kWindowIcon = "icons/hicolor/128x128/apps/pelmora.png";

// Flags win over the config file. Returns the window's multisampling setting.
eng::Multisampling applyConfig(const pelmora::Options& options) {
    pelmora::ConfigFile config({eng::AppConfig::kTimeService, eng::AppConfig::kMultisample});
    config.read(pelmora::ConfigFile::defaultPath());
    std::optional<std::string> timeService = options.timeService;
    const char* from = "--time-service";
    if (!timeService) {
        timeService = config.get(eng::AppConfig::kTimeService);
        from = "the config file";
        if (timeService && !timeService->empty() &&
            !pelmora::CommandLine::isServiceUrl(*timeService)) {
            ENG_WARN(
                "config: %s: time_service '%s' is not an http:// or https:// address with "
                "a host; ignored",
                eng::printable(pelmora::ConfigFile::defaultPath()).c_str(),
                eng::printable(*timeService).c_str());
            timeService.reset();
        }
    }
    if (timeService && !timeService->empty()) {
        eng::AppConfig::getInstance().setString(eng::AppConfig::kTimeService, *timeService);
        ENG_DEBUG("time service %s (from %s)", timeService->c_str(), from);
    } else {
        ENG_DEBUG("no time service set: the daily reward counts days by the device clock");
    }

    if (options.multisampling) return *options.multisampling;
    eng::Multisampling multisampling = eng::Multisampling::Auto;
    const std::optional<std::string> fromConfig = config.get(eng::AppConfig::kMultisample);
    if (fromConfig && !eng::parseMultisampling(*fromConfig, &multisampling))
        ENG_WARN("config: %s: multisample '%s' is not auto, on or off; auto is used",
                 eng::printable(pelmora::ConfigFile::defaultPath()).c_str(),
                 eng::printable(*fromConfig).c_str());
    return multisampling;
}

}  // namespace

int main(int argc, char** argv) {
    pelmora::CommandLine::Result parsed =
        pelmora::CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok) {
        // printable() again: every message quotes the command line, none may echo its
        // control bytes.
        std::fprintf(stderr, "pelmora: %s\nRun 'pelmora --help' for the list of flags.\n",
                     eng::printable(parsed.error).c_str());
        return kExitUsage;
    }
    const pelmora::Options& options = parsed.options;
    if (options.help) {
        std::fputs(pelmora::CommandLine::usage().c_str(), stdout);
        return 0;
    }
    eng::setLogLevel(options.logLevel);
    const eng::Multisampling multisampling = applyConfig(options);

    // --- The platform; a scenario is checked before anything opens ---
    std::unique_ptr<eng::HeadlessPlatform> headless;
    std::unique_ptr<eng::Platform> window;
    if (options.headless)
        headless = std::make_unique<eng::HeadlessPlatform>();
    else
        window = std::make_unique<eng::SdlPlatform>();
    eng::Platform& platform = headless ? static_cast<eng::Platform&>(*headless) : *window;

    std::unique_ptr<pelmora::HeadlessHost> host;
    std::unique_ptr<pelmora::ScriptRunner> script;
    if (headless) {
        host = std::make_unique<pelmora::HeadlessHost>(*headless);
        pelmora::HeadlessHost::stopOnSignals();
        script = std::make_unique<pelmora::ScriptRunner>(*host, std::cout);
        pelmora::GameAutomation::installCommands(*script);
        pelmora::GameAutomation::installStateFields();
        if (!options.scriptPath.empty() && !script->load(options.scriptPath)) {
            for (const std::string& error : script->errors())
                std::fprintf(stderr, "pelmora: %s\n", eng::printable(error).c_str());
            std::fprintf(stderr, "pelmora: the script was not run\n");
            return kExitUsage;
        }
    }

    // --- Resources; the first screen's pictures decode while the window opens ---
    std::string resources =
        options.resourceDir.empty() ? pelmora::AppPaths::defaultResourceDir() : options.resourceDir;
    std::error_code ec;
    if (!std::filesystem::is_directory(resources, ec))
        ENG_ERROR("resources: '%s' is not a folder; images, sounds and tables will be missing",
                  resources.c_str());
    eng::FileUtils::getInstance()->setResourceRoot(resources);
    AppDelegate app;
    app.setOpensMenu(options.start == pelmora::StartMode::Menu);
    app.prefetchFirstScreen();

    eng::WindowConfig windowConfig;
    windowConfig.title = "Pelmora";
    windowConfig.width = options.windowWidth;
    windowConfig.height = options.windowHeight;
    windowConfig.fullscreen = options.fullscreen;
    windowConfig.multisampling = multisampling;
    if (!platform.open(windowConfig)) {
        std::fprintf(stderr, "pelmora: cannot open the %s (%d x %d); the log above says why\n",
                     headless ? "offscreen target" : "window", options.windowWidth,
                     options.windowHeight);
        eng::TextureCache::getInstance()->removeAllTextures();  // waits for the prefetch
        return kExitWindow;
    }

    // --- Window icon, audio, saves ---
    platform.setWindowIcon(kWindowIcon);
    eng::AudioEngine::setPathResolver([](const std::string& file) {
        return eng::FileUtils::getInstance()->fullPathForFilename(file);
    });
    if (headless)
        eng::AudioEngine::setBackend(std::make_unique<eng::VirtualMixerBackend>());
    else
        eng::AudioEngine::setBackend(eng::createSdlMixerBackend());

    std::string dataDir =
        options.dataDir.empty() ? pelmora::AppPaths::defaultDataDir() : options.dataDir;
    std::string storePath = (std::filesystem::path(dataDir) / "settings.db").string();
    eng::SettingsStore::getInstance()->open(storePath);
    ENG_DEBUG("resources %s, saves %s", resources.c_str(), storePath.c_str());

    // --- The game ---
    pelmora::LifecyclePlatform lifecycle(
        platform, [&app] { app.applicationDidEnterBackground(); },
        [&app] { app.applicationWillEnterForeground(); });
    // --autoplay: the computer's finger joins the window's events, a person's fingers leave them.
    std::unique_ptr<pelmora::AutoplayPlatform> autoplay;
    if (options.autoplay) autoplay = std::make_unique<pelmora::AutoplayPlatform>(lifecycle);
    eng::Director* director = eng::Director::getInstance();
    director->setPlatform(autoplay ? static_cast<eng::Platform*>(autoplay.get()) : &lifecycle);
    app.applicationDidFinishLaunching();
    // After the launch, which turns the readout off as the game's own start-up does.
    if (options.stats) director->setDisplayStats(true);
    director->setFrameLimit(static_cast<uint64_t>(options.quitAfterFrames));
    pelmora::GameStart::begin(options.start, options.startLevel);

    int status = script ? script->run() : director->run();
    if (const int signal = pelmora::HeadlessHost::stopSignal()) {
        ENG_LOG("headless: stopped by signal %d at frame %llu", signal,
                static_cast<unsigned long long>(director->getTotalFrames()));
        status = kExitSignal + signal;
    }

    // --- Shutdown: background jobs first, then scenes, sounds, textures, saves, window ---
    // A time request still on its way is given up: a slow or silent service never holds the
    // exit.
    eng::HttpClient::cancelAll();
    eng::MainThreadQueue::getInstance().waitIdle();
    eng::Director::destroyInstance();
    eng::AudioEngine::endWithProcess();
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();  // they hold their sheets
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::SettingsStore::getInstance()->close();
    platform.close();
    return status;
}
