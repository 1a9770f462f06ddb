// CLevelSelect: the scene of the level mode where the player picks one of the 16 levels. The
// levels lie on two pages of eight in a page view, turned by a drag of 30 points or by the
// blinking arrow. Each button shows its number and the stars stored for it, and looks locked
// while the level is not open. A new scene is built each time it is shown, so the locks and
// stars always follow the progress store.
//
// Index: numbering and layout / build / level buttons / handlers.
#pragma once

#include "engine/base/geometry.h"
#include "engine/scene/scene.h"
#include "engine/ui/widget.h"

namespace eng {
class Ref;
namespace ui {
class Button;
class PageView;
}  // namespace ui
}  // namespace eng

class CLevelSelect : public eng::Scene {
public:
    static constexpr int kPages = 2;
    static constexpr int kColumns = 4;
    static constexpr int kRows = 2;
    static constexpr int kToSecondPage = 50;         // mark of the arrow on page 0
    static constexpr int kToFirstPage = 55;          // mark of the mirrored arrow on page 1
    static constexpr float kPageThreshold = 30.f;    // points of drag that turn a page
    static constexpr float kArrowBlinkTime = 1.f;    // seconds of each fade of the arrows
    static constexpr float kTransitionTime = 1.f;    // seconds of the fade to the next scene
    static constexpr float kButtonTopMargin = 70.f;  // points above each level button

    // Makes and builds a new level select scene; the caller makes it the running scene.
    static CLevelSelect* CreateLevelSelect();

    // The level on page p, column j (left to right), row r (0 on top): pages of eight, four
    // columns of two, numbered row by row.
    static int LevelAt(int page, int column, int row);
    // Where a level button's left edge stands on its page in a window W points wide.
    static float ButtonLeftEdge(int column, float W);
    // Drawn width of a level button on a page W wide: the width that centres the four columns
    // on the page, whose margins grow with W.
    static float ButtonWidth(float W);

    // Shut: above the pass level, or without a task record in the level table.
    static bool IsLocked(int level, int passLevel);

    bool init() override;

    // Background and corner buttons.
    void PictureMgr();
    // The two pages of level buttons in the page view.
    void ButtonMgr();
    // Puts the stars stored for the button's level and its number on the button.
    void SetStarPos(eng::ui::Button* button);
    // Touch handler of every level button: only a tap released on it counts.
    void touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

    // Page arrows: mark 50 turns to page 1, mark 55 back to page 0.
    void ToNextPage(eng::Ref* sender);
    // Back to the mode select.
    void GameReturn(eng::Ref* sender);
    // The sound settings popup.
    void GameSettle(eng::Ref* sender);

    eng::ui::PageView* getPages() const { return m_pPages; }

    const char* getDescription() const override { return "CLevelSelect"; }

private:
    eng::ui::Button* m_pButton = nullptr;   // weak: the level button being built (ButtonMgr only)
    eng::ui::PageView* m_pPages = nullptr;  // weak: the page view, child of the pages' layer
};
