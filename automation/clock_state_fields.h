// ClockStateFields: the clock service's part of the headless automation.
//
//   clock         in the state dump: {now: the game's clock (seconds since the epoch, 0 while
//                 no time is known), sign: whether the last daily-reward check gave a reward,
//                 requests: time requests sent}. Reading it never makes the clock service.
//   time SECONDS  scenario command: from then on the device clock reads SECONDS (whole seconds
//                 since the epoch, 1 to 2147483647) until the next `time`; the game reads it
//                 when it sets its clock without a time service. The game's own clock is not
//                 touched: it counts on with its one-second timer.
#pragma once

namespace pelmora {

class ScriptRunner;

class ClockStateFields {
public:
    // Registers "clock" with eng::StateFields (again: replaces it in place).
    static void install();
    static void registerTimeCommand(ScriptRunner& runner);
};

}  // namespace pelmora
