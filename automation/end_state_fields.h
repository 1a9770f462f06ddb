// EndStateFields: the end screens' part of the headless state dump.
//
//   end   null, or the end screen showing over the running play scene:
//         {kind: "level" or "classic", score: this game's score as shown, best: the best score
//          as shown (level: the level's best before this game; classic: including this game),
//          stars: the stars earned (level), null (classic),
//          new_best: whether the screen marks the score as a new best}
#pragma once

namespace pelmora {

class EndStateFields {
public:
    // Registers "end" with eng::StateFields (again: replaces it in place).
    static void install();
};

}  // namespace pelmora
