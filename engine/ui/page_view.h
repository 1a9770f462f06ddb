// PageView: pages laid side by side, one view width apart, turned by a horizontal drag or by
// scrollToPage.
//
// A drag moves the pages with the finger. When it is released, a page displacement of the
// scroll threshold or more (the custom threshold when one is set, else half the view width)
// turns to the neighbouring page in the drag's direction; a shorter drag, or one past the
// first or last page, springs back. Either way the pages glide to their place in 0.3 s.
//
// Drags that start on a widget inside a page (a button) reach the page view through
// interceptTouchEvent: once the finger has moved more than 10 points sideways the page view
// takes the touch over, the button reports CANCELED, and the pages follow the finger from the
// drag's start. Shorter wiggles leave the touch to the button. Menus inside pages keep their
// touches. Drawing is not clipped to the view; touches on widgets inside it are.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/layout.h"

namespace eng::ui {

class PageView : public Widget {
public:
    enum class EventType { TURNING };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    static constexpr float kScrollDuration = 0.3f;    // seconds of a page glide
    static constexpr float kTakeOverDistance = 10.f;  // points sideways before a child loses it

    static PageView* create();
    bool init() override;

    void setContentSize(const Size& size) override;

    void addPage(Layout* page);
    void insertPage(Layout* page, int index);
    void removePage(Layout* page);
    void removePageAtIndex(int index);
    void removeAllPages();
    const std::vector<Layout*>& getPages() const { return m_pages; }
    Layout* getPage(int index) const;
    size_t getPageCount() const { return m_pages.size(); }

    int getCurrentPageIndex() const { return m_currentPage; }
    // Jumps to the page at once (no event).
    void setCurrentPageIndex(int index);
    // Glides to the page (clamped to the pages there are); TURNING when the page changes.
    void scrollToPage(int index);
    void scrollToPage(int index, float seconds);
    bool isScrolling() const { return m_scrolling; }

    // Displacement in points that a released drag needs to turn the page.
    void setCustomScrollThreshold(float threshold);
    float getCustomScrollThreshold() const { return m_customThreshold; }
    void setUsingCustomScrollThreshold(bool use) { m_usingCustomThreshold = use; }
    bool isUsingCustomScrollThreshold() const { return m_usingCustomThreshold; }

    // Called with TURNING each time the current page changes by a drag or scrollToPage.
    void addEventListener(const EventCallback& callback) { m_eventCallback = callback; }

    // The node that holds the pages; it moves left as pages turn.
    Layout* getInnerContainer() const { return m_container; }
    bool clipsChildTouches() const override { return true; }
    // Not while a drag is running, nor with no page.
    bool wouldClaimTouchAt(const Vec2& worldPoint) const override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

    const char* getDescription() const override { return "PageView"; }

protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void layoutPages();
    float restOffsetOf(int page) const;
    void beginDrag(Touch* touch, bool following);
    void dragTo(Touch* touch);
    void releaseDrag();
    void setOffset(float x);
    void stopScrolling();
    void stepScroll(float dt);

    Layout* m_container = nullptr;  // weak: child of the view
    std::vector<Layout*> m_pages;   // weak: children of the container
    int m_currentPage = 0;
    float m_customThreshold = 0.f;
    bool m_usingCustomThreshold = false;
    EventCallback m_eventCallback;

    // The drag in progress.
    bool m_dragging = false;
    bool m_following = false;  // the pages follow the finger (the view owns the touch)
    int m_dragTouchId = -1;
    float m_dragStartX = 0.f;       // finger x at the drag's start, design points
    float m_dragStartOffset = 0.f;  // container x at the drag's start

    // The glide in progress.
    bool m_scrolling = false;
    float m_scrollFrom = 0.f;
    float m_scrollTo = 0.f;
    float m_scrollElapsed = 0.f;
    float m_scrollDuration = 0.f;
};

}  // namespace eng::ui
