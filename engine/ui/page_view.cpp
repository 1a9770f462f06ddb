// Index: pages / current page and glide / drag (own touches and taken-over ones).
#include "engine/ui/page_view.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/input/touch.h"

namespace eng::ui {

namespace {
// The glide step is scheduled and unscheduled under this one key, so a single glide can run per
// view and stopScrolling finds it.
const std::string kScrollKey = "PageView.scroll";
}

PageView* PageView::create() {
    return createWith<PageView>();
}

bool PageView::init() {
    if (!Widget::init()) return false;
    // Widget::init sets the anchor to the centre, so the bottom-left anchor has to be set after
    // it.
    setAnchorPoint({0.f, 0.f});
    m_container = Layout::create();
    addChild(m_container);
    setTouchEnabled(true);
    return true;
}

// --- Pages ---

void PageView::setContentSize(const Size& size) {
    // The size can be set before init has made the container; the pages are laid out only once it
    // exists.
    Widget::setContentSize(size);
    if (m_container) layoutPages();
}

// Container x at which the page fills the view. With a view 480 wide, page 2 rests at -960.
float PageView::restOffsetOf(int page) const {
    return -static_cast<float>(page) * getContentSize().width;
}

void PageView::layoutPages() {
    const Size view = getContentSize();
    // Positions are rewritten for all pages, so inserting, removing and resizing need no placing
    // of their own.
    for (size_t i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setPosition(static_cast<float>(i) * view.width, 0.f);
    m_container->setContentSize(
        {view.width * static_cast<float>(std::max<size_t>(m_pages.size(), 1)), view.height});
    // The inner max keeps the upper bound at 0 when there are no pages; std::clamp needs low <=
    // high. If page 2 of three is current and one page goes, the index becomes 1.
    m_currentPage = std::clamp(m_currentPage, 0, std::max(0, static_cast<int>(getPageCount()) - 1));
    // A running drag or glide owns the offset, so the container is snapped into place only when
    // neither is under way.
    if (!m_dragging && !m_scrolling) setOffset(restOffsetOf(m_currentPage));
}

void PageView::addPage(Layout* page) {
    insertPage(page, static_cast<int>(m_pages.size()));
}

void PageView::insertPage(Layout* page, int index) {
    if (!page) {
        ENG_ERROR("PageView::insertPage: the page is null; ignored");
        return;
    }
    if (page->getParent()) {
        ENG_ERROR("PageView::insertPage: the page already has a parent; ignored");
        return;
    }
    // An index out of range is moved to the nearest end: 7 with three pages becomes 3, which
    // appends.
    index = std::clamp(index, 0, static_cast<int>(m_pages.size()));
    m_pages.insert(m_pages.begin() + index, page);
    m_container->addChild(page);
    layoutPages();
}

void PageView::removePage(Layout* page) {
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it == m_pages.end()) return;
    // The pointer leaves the list before the container lets go of the page, since that may destroy
    // it and the list holds no reference.
    m_pages.erase(it);
    m_container->removeChild(page, true);
    layoutPages();
}

void PageView::removePageAtIndex(int index) {
    if (Layout* page = getPage(index)) removePage(page);
}

void PageView::removeAllPages() {
    m_pages.clear();
    m_container->removeAllChildren();
    m_currentPage = 0;
    layoutPages();
}

Layout* PageView::getPage(int index) const {
    // The range is tested on the signed value; a cast -1 would turn into a huge index.
    if (index < 0 || index >= static_cast<int>(m_pages.size())) return nullptr;
    return m_pages[static_cast<size_t>(index)];
}

// --- Current page and glide ---

void PageView::setOffset(float x) {
    if (m_container->getPositionX() != x) m_container->setPositionX(x);
}

void PageView::setCurrentPageIndex(int index) {
    if (m_pages.empty()) return;
    // A glide left running would overwrite the new offset on its next step.
    stopScrolling();
    m_currentPage = std::clamp(index, 0, static_cast<int>(m_pages.size()) - 1);
    setOffset(restOffsetOf(m_currentPage));
}

void PageView::scrollToPage(int index) {
    scrollToPage(index, kScrollDuration);
}

void PageView::scrollToPage(int index, float seconds) {
    if (m_pages.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(m_pages.size()) - 1);
    const bool turned = index != m_currentPage;
    // The index changes when the glide starts, not when it lands, so the handler and
    // getCurrentPageIndex already see the target page.
    m_currentPage = index;
    stopScrolling();
    // Read after the old glide has stopped, so a new one sets out from wherever the container
    // stands, even between two pages.
    m_scrollFrom = m_container->getPositionX();
    m_scrollTo = restOffsetOf(index);
    // Jumps when there is no time, no running scene or no distance to cover. This also keeps the
    // duration above zero, which stepScroll divides by.
    if (seconds <= 0.f || !isRunning() || m_scrollFrom == m_scrollTo) {
        setOffset(m_scrollTo);
    } else {
        m_scrolling = true;
        m_scrollElapsed = 0.f;
        m_scrollDuration = seconds;
        schedule([this](float dt) { stepScroll(dt); }, 0.f, kScrollKey);
    }
    // Springing back to the same page makes no event. The callback is copied because the handler
    // may replace the listener while it runs.
    if (turned && m_eventCallback) {
        RefPtr<PageView> keep(this);  // the handler may take the view down
        EventCallback callback = m_eventCallback;
        callback(this, EventType::TURNING);
    }
}

void PageView::stepScroll(float dt) {
    m_scrollElapsed += dt;
    // Halfway through a 0.3 s glide t is 0.5 and eased is 0.75, so a glide from 0 to -480 has
    // reached -360. The cap at 1 stops a long frame from overshooting.
    float t = std::min(1.f, m_scrollElapsed / m_scrollDuration);
    float eased = 1.f - (1.f - t) * (1.f - t);  // fast start, soft landing
    if (t >= 1.f) {
        setOffset(m_scrollTo);
        stopScrolling();
        return;
    }
    setOffset(m_scrollFrom + (m_scrollTo - m_scrollFrom) * eased);
}

void PageView::stopScrolling() {
    // Leaves the container where it is; the caller decides the offset that follows.
    if (!m_scrolling) return;
    m_scrolling = false;
    unschedule(kScrollKey);
}

void PageView::setCustomScrollThreshold(float threshold) {
    // Setting a value also switches the custom threshold on; setUsingCustomScrollThreshold(false)
    // returns to half the width but keeps the value.
    m_customThreshold = threshold;
    m_usingCustomThreshold = true;
}

// --- Drag ---

void PageView::beginDrag(Touch* touch, bool following) {
    // Touching a gliding view halts it, and the drag continues from the offset it had reached.
    stopScrolling();
    m_dragging = true;
    m_following = following;
    m_dragTouchId = touch->getId();
    m_dragStartX = touch->getLocation().x;
    m_dragStartOffset = m_container->getPositionX();
}

void PageView::dragTo(Touch* touch) {
    // Measured from the start of the drag rather than the last move, so rounding errors do not add
    // up.
    setOffset(m_dragStartOffset + (touch->getLocation().x - m_dragStartX));
}

void PageView::releaseDrag() {
    // The drag is cleared first, because scrollToPage may run the TURNING handler, which should
    // find no drag in progress.
    m_dragging = false;
    m_following = false;
    m_dragTouchId = -1;
    // Distance from the current page's place. With a view 480 wide and page 1 at -480, a release
    // at -730 gives -250, which passes the 240 threshold and turns to page 2; -700 gives -220 and
    // springs back.
    const float displacement = m_container->getPositionX() - restOffsetOf(m_currentPage);
    const float threshold =
        m_usingCustomThreshold ? m_customThreshold : getContentSize().width / 2.f;
    const int last = static_cast<int>(m_pages.size()) - 1;
    int target = m_currentPage;
    // Dragging left (negative displacement) brings the next page in.
    if (displacement < 0.f && -displacement >= threshold && m_currentPage < last)
        target = m_currentPage + 1;
    else if (displacement > 0.f && displacement >= threshold && m_currentPage > 0)
        target = m_currentPage - 1;
    scrollToPage(target);
}

bool PageView::wouldClaimTouchAt(const Vec2& worldPoint) const {
    // The touch overrides here do not use the base's m_touchActive, so m_dragging is what refuses
    // a second finger.
    if (m_dragging || m_pages.empty()) return false;
    return Widget::wouldClaimTouchAt(worldPoint);
}

bool PageView::onTouchBegan(Touch* touch, Event* event) {
    (void)event;
    if (!wouldClaimTouchAt(touch->getLocation())) return false;
    beginDrag(touch, true);
    return true;
}

void PageView::onTouchMoved(Touch* touch, Event* event) {
    (void)event;
    if (m_dragging && touch->getId() == m_dragTouchId) dragTo(touch);
}

void PageView::onTouchEnded(Touch* touch, Event* event) {
    (void)event;
    if (m_dragging && touch->getId() == m_dragTouchId) releaseDrag();
}

void PageView::onTouchCancelled(Touch* touch, Event* event) {
    (void)event;
    // A cancelled touch settles the pages like a release; otherwise they would stay between two
    // places.
    if (m_dragging && touch->getId() == m_dragTouchId) releaseDrag();
}

void PageView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    switch (type) {
        case TouchEventType::BEGAN:
            // Only records the start: the child keeps the touch and the pages stand still until
            // the finger has gone far enough.
            if (!m_dragging && m_enabled && !m_pages.empty()) beginDrag(touch, false);
            break;
        case TouchEventType::MOVED:
            if (!m_dragging || touch->getId() != m_dragTouchId) break;
            if (!m_following &&
                std::fabs(touch->getLocation().x - m_dragStartX) > kTakeOverDistance) {
                // From 100, a finger at 110 leaves the touch with the child; at 111 the view takes
                // it and the pages catch up the full 11 points at once. Vertical movement does not
                // count.
                m_following = true;
                sender->cancelTouchByParent();
            }
            if (m_following) dragTo(touch);
            break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            // Needed even if the pages never followed the finger: BEGAN may have halted a glide,
            // and this sends it on to its page.
            if (m_dragging && touch->getId() == m_dragTouchId) releaseDrag();
            break;
    }
    Widget::interceptTouchEvent(type, sender, touch);
}

}  // namespace eng::ui
