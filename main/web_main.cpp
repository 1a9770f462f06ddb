// pelmora in a browser page: the same game on the web back ends. The page (web/index.html)
// holds the canvas. The browser's frame callback runs the director's frames; main() returns at
// once and the page keeps running.
//
// The resources come in two packages mounted at /resources: the one the main menu needs
// (pelmora.data) is there before main() runs; the page fetches the rest (pelmora-rest.data, see
// pelmora_api.js) once the menu shows and then calls pelmora_rest_arrived(). Until then the file
// utilities report the resources incomplete, and the loading screen waits.
//
// The daily reward's time service is named in the page's address, as the desktop's
// --time-service flag names it: index.html?time_service=/ asks the page's own origin for
// /time.php, ?time_service=https://host/ another service (which must allow the page's origin).
// Without one the device clock stands in.
//
// The page can read the game's state: Module.pelmoraDump() returns the JSON line of the headless
// `dump` (automation/state_dump.h), and Module.pelmoraFrames() the frames drawn so far.
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "audio/CGameMusic.h"
#include "automation/game_automation.h"
#include "automation/state_dump.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/web_audio_backend.h"
#include "engine/base/app_config.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/platform/web_platform.h"
#include "engine/services/file_utils.h"
#include "engine/services/settings_store.h"
#include "main/command_line.h"
#include "main/lifecycle_platform.h"

namespace {

constexpr const char* kResources = "/resources";
// The key prefix of the saves in the page's storage.
constexpr const char* kStore = "pelmora";

struct WebGame {
    eng::WebPlatform platform;
    AppDelegate app;
    std::unique_ptr<pelmora::LifecyclePlatform> lifecycle;
};
WebGame* s_game = nullptr;  // lives as long as the page

// Tells the page that the game ended (its exit button), so it can offer to start again.
EM_JS(void, pelmoraNotifyEnded, (), {
    if (Module.pelmoraEnded) Module.pelmoraEnded();
});

// The page address's time_service, resolved against the page; "" when it names none.
// clang-format off
EM_JS(char*, pelmoraPageTimeService, (), {
    var wanted = new URLSearchParams(location.search).get("time_service");
    if (!wanted) return 0;
    var url;
    try { url = new URL(wanted, location.href).href; } catch (e) { url = wanted; }
    var bytes = lengthBytesUTF8(url) + 1;
    var text = _malloc(bytes);
    stringToUTF8(url, text, bytes);
    return text;
});
// clang-format on

void applyTimeService() {
    char* raw = pelmoraPageTimeService();
    if (!raw) {
        ENG_DEBUG("no time service set: the daily reward counts days by the device clock");
        return;
    }
    std::string url = raw;
    std::free(raw);
    // The game asks <base>/time.php.
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (!pelmora::CommandLine::isServiceUrl(url)) {
        ENG_WARN(
            "the page's time_service '%s' is not an http:// or https:// address with a host; "
            "ignored",
            eng::printable(url).c_str());
        return;
    }
    eng::AppConfig::getInstance().setString(eng::AppConfig::kTimeService, url);
    ENG_DEBUG("time service %s (from the page's address)", url.c_str());
}

void frame() {
    eng::Director* director = eng::Director::getInstance();
    director->tick();
    if (director->isEnding()) {
        emscripten_cancel_main_loop();
        ENG_LOG("the game ended");
        pelmoraNotifyEnded();
    }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* pelmora_dump() {
    static std::string text;
    text = pelmora::StateDump::write();
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE double pelmora_frames() {
    return static_cast<double>(eng::Director::getInstance()->getTotalFrames());
}

// The page has added the rest of the resources under /resources. The sounds the start could not
// preload are preloaded now, so the play scene's first ones are decoded before they are needed.
EMSCRIPTEN_KEEPALIVE void pelmora_rest_arrived() {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (files->resourcesComplete()) return;
    files->setResourcesComplete(true);
    ENG_LOG("web: the rest of the resources arrived");
    CGameMusic::getInstance()->ProloadEff();
    CGameMusic::getInstance()->ProloadMusic();
}

// The frame-time readout (as the desktop's --stats and F3), for the page's "?stats".
EMSCRIPTEN_KEEPALIVE void pelmora_show_stats(int show) {
    eng::Director::getInstance()->setDisplayStats(show != 0);
}

}  // extern "C"

int main() {
    applyTimeService();
    s_game = new WebGame();
    if (!s_game->platform.open(eng::WindowConfig{})) {
        ENG_ERROR("web: the game cannot draw in this browser");
        return 1;
    }
    eng::FileUtils::getInstance()->setResourceRoot(kResources);
    eng::FileUtils::getInstance()->setResourcesComplete(false);
    eng::AudioEngine::setPathResolver([](const std::string& file) {
        return eng::FileUtils::getInstance()->fullPathForFilename(file);
    });
    eng::AudioEngine::setBackend(eng::createWebAudioBackend());
    eng::SettingsStore::getInstance()->open(kStore);

    pelmora::GameAutomation::installStateFields();

    s_game->lifecycle = std::make_unique<pelmora::LifecyclePlatform>(
        s_game->platform, [] { s_game->app.applicationDidEnterBackground(); },
        [] { s_game->app.applicationWillEnterForeground(); });
    eng::Director* director = eng::Director::getInstance();
    director->setPlatform(s_game->lifecycle.get());
    // The page stops calling frames while it is hidden: the change is delivered at once.
    s_game->platform.setVisibilityHook([] { eng::Director::getInstance()->tick(); });
    s_game->app.setOpensMenu(true);
    s_game->app.applicationDidFinishLaunching();
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
