// LevelStateFields: the level clock's and the item bar's part of the headless state dump.
//
//   level  while a level game's play scene runs, else null:
//          {time_left: seconds left on the clock, text: what the clock label shows,
//           game_over, task: {time, stars: [one, two, three], bombs, speed} of the level's task
//           record, or null for a level without one}
//   items  {counts: [the inventory's counts of items 1 to 6],
//           buffs: {"item number": whole seconds left, ...} for the buffs running on the item
//           bar of the play scene that runs now ({} when none runs),
//           no_item: that bar's item was pressed with none in stock and the play scene has not
//           yet granted its gift}
//
// Reading the state never makes a play component: the clock and the bar are the current game's
// (peek()), and only while that game's play layer shows them.
#pragma once

namespace pelmora {

class LevelStateFields {
public:
    // Registers "level" and "items" with eng::StateFields (again: replaces them in place).
    static void install();
};

}  // namespace pelmora
