#include "main/game_start.h"

#include "app/GlobalState.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "play/CGameMain.h"

namespace pelmora {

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
