// How a level game's score turns into stars. The end screen rates the game with it, the score
// counter shows the next star's score during play and the level hint lists the three scores,
// so all of them agree on what a star takes.
#pragma once

class CurTask;

namespace level_stars {

// The stars that `score` earns against the level's thresholds: one for each threshold met,
// each tested on its own, so thresholds out of order still count when met.
int StarsFor(int score, const CurTask& task);

// The lowest threshold still above `score`: the score at which the next star comes. 0 once
// every threshold is met.
int NextStarScore(int score, const CurTask& task);

}  // namespace level_stars
