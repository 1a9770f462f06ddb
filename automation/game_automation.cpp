/*
 * Gathers the automation parts behind two calls: one adds their state fields to the dump, the
 * other registers their scenario commands with the runner it is given, so start-up code need not
 * know the separate parts.
 */
#include "automation/game_automation.h"

#include "automation/autoplay/auto_player.h"
#include "automation/clock_state_fields.h"
#include "automation/end_state_fields.h"
#include "automation/level_state_fields.h"
#include "automation/play_state_fields.h"
#include "automation/scene_commands.h"
#include "automation/script_runner.h"

namespace pelmora {

void GameAutomation::installStateFields() {
    PlayStateFields::install();
    LevelStateFields::install();
    SceneCommands::installStateFields();
    EndStateFields::install();
    ClockStateFields::install();
}

void GameAutomation::installCommands(ScriptRunner& runner) {
    registerAutoplayCommand(runner);
    SceneCommands::install(runner);
    ClockStateFields::registerTimeCommand(runner);
}

}  // namespace pelmora
