/*
 * Lines up the widget children of a box along one axis, using a running boundary that moves past
 * each widget once it is placed. HBox and VBox only select the axis in init; Layout::doLayout does
 * the work for both and does nothing for an ABSOLUTE layout. It runs from onEnter, visit and
 * forceDoLayout, and changes child positions but not the box's own size.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <vector>

namespace eng::ui {

namespace {

using Gravity = LinearLayoutParameter::LinearGravity;

struct Placement {
    Margin margin;
    Gravity gravity = Gravity::NONE;
};

// The type tag is tested before the cast because only a LINEAR parameter has a gravity; a plain
// one contributes its margin alone.
Placement placementOf(const Widget* widget) {
    Placement placement;
    if (const LayoutParameter* parameter = widget->getLayoutParameter()) {
        placement.margin = parameter->getMargin();
        if (parameter->getLayoutType() == LayoutParameter::Type::LINEAR)
            placement.gravity = static_cast<const LinearLayoutParameter*>(parameter)->getGravity();
    }
    return placement;
}

// Moves only when the spot changed, so a settled box does not dirty its children every frame.
void place(Widget* widget, const Vec2& position) {
    if (!(widget->getPosition() == position)) widget->setPosition(position);
}

}  // namespace

Layout* Layout::create() {
    return createWith<Layout>();
}

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint({0.f, 0.f});
    return true;
}

void Layout::doLayout() {
    if (m_layoutType == Type::ABSOLUTE) return;
    // Sorting a separate list leaves the draw order of the children untouched.
    std::vector<Widget*> widgets;
    for (Node* child : getChildren())
        if (auto* widget = dynamic_cast<Widget*>(child)) widgets.push_back(widget);
    // Children are kept in draw order; the boxes follow the order in which they were added.
    std::stable_sort(widgets.begin(), widgets.end(), [](const Widget* a, const Widget* b) {
        return a->getOrderOfArrival() < b->getOrderOfArrival();
    });

    const Size box = getContentSize();
    float leftBoundary = 0.f;        // horizontal: where the next widget may start
    float topBoundary = box.height;  // vertical: where the next widget may hang from
    for (Widget* widget : widgets) {
        const Placement p = placementOf(widget);
        const Vec2 anchor = widget->getAnchorPoint();
        const Size size = widget->getBoundingBox().size;
        Vec2 position;
        if (m_layoutType == Type::HORIZONTAL) {
            // A widget's position is that of its anchor, so the anchor's share of the size is
            // added to the edge. In a box 100 high, a 40 x 20 widget with a centred anchor, left
            // margin 10 and top margin 5 lands at (30, 85).
            position.x = leftBoundary + anchor.x * size.width;
            position.y = box.height - (1.f - anchor.y) * size.height;
            // A gravity meant for the other axis, such as RIGHT here, matches neither test and
            // keeps the top alignment.
            if (p.gravity == Gravity::BOTTOM)
                position.y = anchor.y * size.height;
            else if (p.gravity == Gravity::CENTER_VERTICAL)
                position.y = box.height / 2.f - size.height * (0.5f - anchor.y);
            position.x += p.margin.left;
            position.y -= p.margin.top;
            place(widget, position);
            // Must follow place: the boundary is read from the widget's new position, which
            // already includes its left margin.
            leftBoundary = widget->getRightBoundary() + p.margin.right;
        } else {
            position.x = anchor.x * size.width;
            position.y = topBoundary - (1.f - anchor.y) * size.height;
            if (p.gravity == Gravity::RIGHT)
                position.x = box.width - (1.f - anchor.x) * size.width;
            else if (p.gravity == Gravity::CENTER_HORIZONTAL)
                position.x = box.width / 2.f - size.width * (0.5f - anchor.x);
            position.x += p.margin.left;
            position.y -= p.margin.top;
            place(widget, position);
            // In a box of height 0, a first widget 20 high without a top margin ends at -20; with
            // a bottom margin of 5 the next one hangs from -25.
            topBoundary = widget->getBottomBoundary() - p.margin.bottom;
        }
    }
}

// An ABSOLUTE layout places nothing itself but still passes the call on to the boxes directly
// inside it.
void Layout::forceDoLayout() {
    doLayout();
    for (Node* child : getChildren())
        if (auto* layout = dynamic_cast<Layout*>(child)) layout->forceDoLayout();
}

void Layout::onEnter() {
    doLayout();
    Widget::onEnter();
}

void Layout::visit(Renderer& renderer, const AffineTransform& parentTransform,
                   uint8_t parentOpacity) {
    // Placing before the base class visit lets size or margin changes show in the same frame. A
    // hidden box skips the work and catches up on its first visible visit.
    if (isVisible()) doLayout();
    Widget::visit(renderer, parentTransform, parentOpacity);
}

HBox* HBox::create() {
    return createWith<HBox>();
}

HBox* HBox::create(const Size& size) {
    HBox* box = create();
    if (box) box->setContentSize(size);
    return box;
}

// The axis has to be set here, since a Layout starts as ABSOLUTE and would leave its children
// where they are.
bool HBox::init() {
    if (!Layout::init()) return false;
    setLayoutType(Type::HORIZONTAL);
    return true;
}

VBox* VBox::create() {
    return createWith<VBox>();
}

VBox* VBox::create(const Size& size) {
    VBox* box = create();
    if (box) box->setContentSize(size);
    return box;
}

bool VBox::init() {
    if (!Layout::init()) return false;
    setLayoutType(Type::VERTICAL);
    return true;
}

}  // namespace eng::ui
