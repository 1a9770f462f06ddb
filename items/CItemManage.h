// CItemManage: the item bar of the play scene. Each item button shows how many of its item the
// player owns (or an add mark when none); a press spends one and applies the item at once: an
// extra life, extra time, or a timed buff (double score, slow fruit with the clock stopped, bomb
// immunity, more fruit) whose seconds count down in a small clock beside its button.
//
// A press with none in stock raises the no-item flag instead; the play scene turns it into the
// item's gift and then asks the bar to refresh its counts (setNoItem(false), setUpdateItem(true)).
//
// Items 2, 3 and 4 are on the bar in both modes, item 1 only in the classic mode, items 5 and 6
// only in the level mode. A buff still running when its play scene goes ends with the scene,
// without its end action; a new bar puts the score multiplier back to 1.
//
// Index: instance and creation / buttons / presses / countdowns / state for the dump.
#pragma once

#include "app/PlayComponent.h"
#include "engine/base/geometry.h"
#include "engine/scene/layer.h"

namespace eng {
class LabelAtlas;
class MenuItemSprite;
class Ref;
class Sprite;
}  // namespace eng

class CItemManage : public eng::Layer, public PlayComponent<CItemManage> {
public:
    static constexpr int kItemCount = 6;  // items are numbered 1 to kItemCount
    // The first of the item gifts: an item pressed with none in stock is granted gift
    // item + kItemGiftOffset.
    static constexpr int kItemGiftOffset = 4;

    // --- Instance and creation ---
    // getInstance() and peek() come from PlayComponent; DelItem forgets the instance.
    static void DelItem() { forget(); }
    static CItemManage* create();

    // Creation step: initialize(), the mode's item buttons, and the frame update started.
    bool init() override;
    // Every field zero or null, and the score multiplier g_iCurTime back to 1.
    void initialize();

    // --- Buttons ---
    // Where item N's button stands in the bar (visible width W: 2, 3, 4 on the right at
    // heights 100, 250, 400; 1 and 5 at (80, 250), 6 at (80, 400)).
    static eng::Vec2 ItemPos(int item);
    // Places item N's button and gives it its count label and add mark.
    void ButtonPos(eng::MenuItemSprite* button, int item);

    // --- Presses ---
    // The press handler of every item button (the sender's tag is its item number). Ignored
    // once the game has ended; applied at once while paused.
    void TouchButton(eng::Ref* sender);
    // Starts item's countdown at `seconds`, or lengthens the running one by them; pos is the
    // item button's position (the countdown stands below and left of it).
    void BuffTime(float seconds, int item, const eng::Vec2& pos);

    // --- Countdowns ---
    // Called every frame: one tick per gathered second for each running countdown, then the
    // refresh of the counts if asked; nothing at all while g_nPause is set.
    void update(float dt) override;
    // The one-second ticks of double score (2), bomb immunity (4), slow fruit (3) and more
    // fruit (5); the last one runs the buff's end action and takes its countdown away.
    void ScoreUpTime();
    void NotBombTime();
    void SpeedDownTime();
    void AddMoreFruit();

    // --- Hand-over with the play scene ---
    void setNoItem(bool on) { m_bNoItem = on; }
    bool getNoItem() const { return m_bNoItem; }
    int getItemTag() const { return m_iItemTag; }
    void setUpdateItem(bool on) { m_bUpdateItem = on; }

    // --- State for the dump ---
    // The timed buff of `item` counts down now.
    bool isBuffRunning(int item) const;
    // Whole seconds left on item's countdown (0 for an item that has none).
    int getBuffTime(int item) const;

    const char* getDescription() const override { return "CItemManage"; }

private:
    // Shows item's count n on its button: the number when n is not 0, else the add mark.
    void ShowCount(int item, int n);
    // One tick of item's countdown: a second off, the new text in `format`; at 0 the end
    // action runs and the countdown goes.
    template <class EndAction>
    void BuffTick(int item, const char* format, EndAction endAction);

    static constexpr int kSlots = kItemCount + 1;  // arrays indexed by item number; 0 unused
    static constexpr int kTimedBuffs = 4;

    eng::LabelAtlas* m_pBuffLabel[kSlots] = {};  // countdown of each running buff (2 to 5),
                                                 // else null: the sole sign that it runs; weak
    bool m_bNoItem = false;        // an item was pressed with none in stock; cleared from outside
    int m_iItemTag = 0;            // item number of the last pressed button, set on every press
    int m_iBuffTime[kSlots] = {};  // whole seconds left on each timed buff
    eng::LabelAtlas* m_pPropNum[kSlots] = {};  // count label on each item button; weak
    eng::Sprite* m_pAddSprite[kSlots] = {};    // add mark on each item button; weak
    float m_fTickTime[kTimedBuffs] = {};       // seconds towards the next tick of items 2, 4, 3, 5
    bool m_bUpdateItem = false;                // refresh the button counts on the next frame
};
