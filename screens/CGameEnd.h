// CGameEnd: the screen that ends a level game when the level clock has run out. Built over the
// play field (the play scene adds it at layout::kOverPlayZ, play already paused), it rates the game
// with zero to three stars, shows this game's score and the level's best as it stood before the
// game, stores a better result in one transaction, and offers the next level, the level select, a
// replay and the settings. A gift offer (gift 2) is put over it.
#pragma once

#include "engine/scene/layer.h"
#include "screens/EndScreenParts.h"

class CurTask;

class CGameEnd : public eng::Layer {
public:
    static CGameEnd* create();

    // The build: rates, shows, stores, then guards the layer.
    bool init() override;

    // The stars that `score` earns against the level's thresholds: one for each threshold met,
    // each tested on its own, so thresholds out of order still count when met.
    static int CountStars(int score, const CurTask& task);

    // Shows stars 1 to count at their places.
    void GetStar(int count);
    // Adds star n (1, 2 or 3) at its place; any other n adds nothing.
    void setStarPos(int n);

    // Whether next level moves on now: the pass level has reached the following level, or this
    // game earns two stars on the highest open level while one is left to open. The button's
    // look and its handler both ask this.
    bool NextLevelOpen() const;

    // Button handlers.
    void NextLevel(eng::Ref* sender);
    void ReturnLevel(eng::Ref* sender);
    void ReStart(eng::Ref* sender);
    void SettingBt(eng::Ref* sender);

    // --- For the automation state dump ---
    int getStarNum() const { return m_iStarNum; }
    int getShownScore() const { return m_iShownScore; }
    int getShownBest() const { return m_iShownBest; }
    // This game's score beats the level's best as it stood before the game.
    bool IsNewBest() const { return m_iShownScore > m_iShownBest; }

    static constexpr const char* kLockName = "lock";  // name of the lock on a shut next button

    const char* getDescription() const override { return "CGameEnd"; }

private:
    // Stores score and stars as the level's best when the score beats the stored best strictly.
    void saveResult(int score);
    // Greys the next level button and puts a lock on it.
    static void ShowShut(eng::MenuItemSprite* next);

    end_screen::Board m_board;  // where the panel stands and how large; set first by the build

    int m_iStarNum = 0;     // stars earned in this game, 0 to 3; set once by the build
    int m_iShownScore = 0;  // this game's score, as the score label shows it
    int m_iShownBest = 0;   // the level's best before this game, as the best label shows it
};
