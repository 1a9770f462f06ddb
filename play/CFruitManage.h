// CFruitManage: the fruit layer of the play scene. It throws the waves of fruit and bombs, holds
// everything in the air, owns the fruit speed of the game and the switches the items turn on,
// and every frame decides what happens to each object in the air: cut, blown up, knocked away,
// missed, or done with.
//
// The wave rhythm: a wave of n objects is thrown one every 0.1 s from random points below the
// bottom edge; once all are thrown the layer waits for the field to empty, pauses 0.5 s, makes
// the next wave larger and throws again. Waves grow 2, 3, 4, 5, then move at random within 3..6.
//
// Index: instance / speeds and switches / throwing / hit resolution.
#pragma once

#include <vector>

#include "app/PlayComponent.h"
#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/scene/layer.h"

class CFruit;
class CurTask;

class CFruitManage : public eng::Layer, public PlayComponent<CFruitManage> {
public:
    static constexpr float kClassicInterval = 0.02f;  // seconds per step at a classic start
    static constexpr float kComboWindow = 0.2f;       // seconds a combo window stays open

    // getInstance() and peek() come from PlayComponent; DelMgr forgets the instance.
    static void DelMgr() { forget(); }
    static CFruitManage* create();

    // Creation step: every field to its start value, the mode's speed and bombs, then the frame
    // update is started.
    bool init() override;
    // Level mode: the bomb count and fruit speed of the level's task record. With no record the
    // level plays at the classic start speed and throws no bomb at all (and says so in the log).
    void ApplyTask(const CurTask* task);

    // --- Speeds and switches ---
    // A classic speed-ramp step: the game's normal speed drops by d seconds per step. Objects in
    // the air keep their interval. While the slow-fruit item holds the speed in force, only the
    // normal speed drops; the item hands it back (getSpeed()) when it ends.
    void changeSpeed(float d);
    // The speed in force becomes t, for every object in the air and every new one; the normal
    // speed is left alone (slow-fruit item: 0.06 at its start, getSpeed() at its end).
    void changeFruitSpeed(float t);
    // The game's normal fruit speed, in seconds per step.
    float getSpeed() const { return m_fBaseInterval; }
    // The fruit speed in force, given to every new object.
    float getCurInterval() const { return m_fCurInterval; }
    // Extra-fruit item: a burst of 1 to 6 fruit every 3 s while on.
    void ConsoleAddFruit(bool on) { m_bMoreFruit = on; }
    bool getMoreFruit() const { return m_bMoreFruit; }
    // Bomb-immunity item: a touched bomb is knocked away instead of going off.
    void BounceBomb(bool on) { m_bBombBounce = on; }
    bool getBombBounce() const { return m_bBombBounce; }
    // The play scene's screen-shake request.
    void ToShake(bool on) { m_bShake = on; }
    bool getShake() const { return m_bShake; }

    // --- State for the play scene, the dump and the autoplayer ---
    int getWaveSize() const { return m_iWaveSize; }
    // Bombs the level still allows (0 in the classic mode, which has no count).
    int getBombsLeft() const { return m_iBombsLeft; }
    bool getStopThrow() const { return m_bStopThrow; }
    bool getComboOpen() const { return m_bComboOpen; }
    int getHitCount() const { return m_iHitCount; }
    // Everything in the air, oldest first.
    const std::vector<eng::RefPtr<CFruit>>& getFruitArr() const { return m_pFruitArr; }

    // --- Throwing ---
    // Called every frame: the throwing steps, then the hit scan; nothing while g_nPause is set.
    void update(float dt) override;
    // One object of the current wave.
    void addFruit();
    // Kind of the next wave object (1-8 fruit, 9 or 10 bomb); counts it towards the wave.
    int AddfruitType();
    // A random throw point below the bottom edge: x 160..799, y -40..-119 (two draws, x first).
    eng::Vec2 FruitPos();
    // Size of the next wave.
    void addFruitSpeed();
    // Extra-fruit burst: 1 to 6 fruit that do not count towards the wave.
    void ItemToAddFruit();
    // Throws one object of `kind` at pos at the speed in force and lists it (two draws, inside
    // CFruit::CreateFruit).
    CFruit* PutFruit(const eng::Vec2& pos, int kind);

    // --- Hit resolution ---
    // Closes the combo window and pays it. Runs once 0.2 s after a window opens, or at once with
    // dt 0 when the finger lifts; either way the other close no longer comes.
    void HitTime(float dt);
    // The combo reward for the m_iHitCount fruit cut in the window that closes.
    void addEffect();
    // Hides the sprite of every listed object.
    void DelListObj();
    // The knock-away value for finger point a and bomb position b: the bearing in degrees,
    // clockwise from straight up, from the bomb back to the finger (90 to 450). With a on b it
    // is 180 (as if the finger were right below), so the bomb flies straight up.
    static float getRotating(const eng::Vec2& a, const eng::Vec2& b);

    const char* getDescription() const override { return "CFruitManage"; }

private:
    // The scan over the list: cuts, bombs, misses, and the removal of one hidden object.
    void CheckHit();
    // A bomb was cut with immunity off: everything in the air goes, and in the classic mode the
    // throwing stops for good.
    void BombExplode();
    // Removes every listed object from this layer (with clean-up) and empties the list.
    void RemoveAllFruit();

    // The objects in the air, oldest first; also children of this layer.
    std::vector<eng::RefPtr<CFruit>> m_pFruitArr;
    bool m_bStopThrow;      // throwing has stopped for the rest of the game (classic bomb)
    bool m_bWaveWait;       // waiting before the next wave; true when the layer is created
    bool m_bWaveDone;       // the current wave is thrown in full; waiting for the field to empty
    bool m_bMoreFruit;      // extra-fruit item is on; ConsoleAddFruit
    bool m_bComboOpen;      // a combo window is open
    bool m_bBombBounce;     // bomb immunity is on; BounceBomb
    bool m_bShake;          // a screen shake is asked of the play scene; ToShake
    float m_fBaseInterval;  // seconds per step: the game's normal fruit speed; getSpeed
    float m_fCurInterval;   // seconds per step in force, given to every new object
    int m_iWaveSize;        // objects in the current wave; 1 when the layer is created
    int m_iWaveThrown;      // objects thrown in the current wave
    int m_iHitCount;        // fruit cut in the open combo window; 1 while none is open
    int m_iWaveBombs;       // bombs chosen in the current wave (level mode)
    int m_iBombsLeft;       // bombs the level still allows (level mode)
    int m_iSinceBomb;       // objects chosen since the last bomb (level mode)
    float m_fThrowTick;     // seconds gathered towards the next throw
    float m_fWaveTick;      // seconds gathered towards the end of the wave pause
    float m_fMoreTick;      // seconds gathered towards the next extra-fruit burst
    bool m_bNoTask;         // level mode without a task record: no bomb is ever thrown
};
