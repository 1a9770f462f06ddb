// PlayStateFields: the play field's part of the headless state dump, and the one place that
// finds the play field in the running scene (the autoplayer looks through it too).
//
//   play   while a play scene runs, else null:
//          {score, misses, interval, base_interval, wave_size, bombs_left,
//           objects: [{kind, x, y, visible, bounced, speed_y}, ...] in list order (oldest first),
//           blade: {x, y, moving, points}}
//          interval is the fruit speed in force (seconds per step), base_interval the game's
//          normal speed, bombs_left the bombs the level still allows (0 in the classic mode),
//          misses the classic misses (0 in the level mode), x and y the sprite's
//          position, points the number of stored trail points.
//   audio  {music: the last music started (0 menu, 1 play) or -1, music_off, effects_off,
//           sounding: [effect ids sounding now, ascending]}
//
// Reading the state never makes a play component or the sound manager: the components are the
// current game's (peek()), and only while that game's play layer is in the running scene; and
// before the sound manager exists the audio field reads as "nothing started, both switches on,
// nothing sounding".
#pragma once

class CFruitManage;
class CGameMain;
class CPlayer;
class CPlayerLife;
class CPlayerScore;

namespace pelmora {

// The current game's play components, as its play layer in the running scene shows them; all
// null when no play scene runs (another scene, a transition, no scene at all).
struct PlayView {
    CGameMain* game = nullptr;
    CFruitManage* fruit = nullptr;
    CPlayer* blade = nullptr;
    CPlayerScore* score = nullptr;
    CPlayerLife* life = nullptr;  // null in the level mode, which does not show it

    static PlayView find();
    bool running() const { return game && fruit; }
};

class PlayStateFields {
public:
    // Registers "play" and "audio" with eng::StateFields (again: replaces them in place).
    static void install();
};

}  // namespace pelmora
