#include "app/GameStart.h"

#include <charconv>

#include "app/GlobalState.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "play/CGameMain.h"

namespace pelmora {

bool GameStart::parse(const std::string& text, StartMode* mode, int* level) {
    if (text == "classic") {
        *mode = StartMode::Classic;
        *level = 0;
        return true;
    }
    const std::string prefix = "level:";
    if (text.rfind(prefix, 0) != 0 || text.size() == prefix.size()) return false;
    int n = 0;
    const char* first = text.data() + prefix.size();
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, n);
    if (ec != std::errc() || ptr != last || n < 1) return false;
    *mode = StartMode::Level;
    *level = n;
    return true;
}

void GameStart::begin(StartMode mode, int level) {
    if (mode == StartMode::Menu) return;
    // Classic is any level of 0 or less; -1 is what the mode select sets for it.
    g_iLevel = mode == StartMode::Classic ? -1 : level;
    eng::Director* director = eng::Director::getInstance();
    if (eng::Scene* scene = CGameMain::CreateMain()) {
        // The menus were skipped, so this is the first scene; the scenario command `start`
        // replaces whatever runs.
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
    } else
        ENG_ERROR("start: the play scene could not be made");
}

}  // namespace pelmora
