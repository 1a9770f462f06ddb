// Layout: a container widget; HBox and VBox place their widget children one after another.
//
// Only widget children are placed, in the order they were added; other nodes (sprites, menus)
// keep the positions they were given. Each widget's LinearLayoutParameter margin is kept free
// around it (no parameter: no margin), and the box's own origin is its lower-left corner
// (anchor (0, 0)).
//
// Horizontal box: the first widget's left edge lies its left margin right of the box's left
// edge, each next one's its left margin right of the previous one's right edge plus that one's
// right margin; every widget's top edge hangs its top margin below the box's top edge (gravity
// BOTTOM: bottom edge on the box's bottom edge, then its top margin lower; CENTER_VERTICAL:
// centred on the box's height, then its top margin lower).
//
// Vertical box: the first widget's top edge lies its top margin below the box's top edge, each
// next one's its top margin below the previous one's bottom edge minus that one's bottom margin;
// every widget's left edge lies its left margin right of the box's left edge (gravity RIGHT:
// right edge on the box's right edge, then its left margin further right; CENTER_HORIZONTAL:
// centred on the box's width, then its left margin further right).
//
// Widths and heights are the widgets' bounding boxes (scale included). A box with no size of
// its own (0 x 0) hangs its vertical column below its origin. Placement happens when the box
// enters the running scene, before every draw, and on forceDoLayout().
#pragma once

#include "engine/ui/widget.h"

namespace eng::ui {

class Layout : public Widget {
public:
    enum class Type { ABSOLUTE, VERTICAL, HORIZONTAL };

    static Layout* create();
    bool init() override;

    void setLayoutType(Type type) { m_layoutType = type; }
    Type getLayoutType() const { return m_layoutType; }
    // Places the widget children now, and those of every box inside this one.
    void forceDoLayout();
    // When on, the box's rectangle limits the touch area of the widgets inside it (drawing is
    // not clipped).
    void setClippingEnabled(bool enabled) { m_clippingEnabled = enabled; }
    bool isClippingEnabled() const { return m_clippingEnabled; }
    bool clipsChildTouches() const override { return m_clippingEnabled; }

    // Called when the box enters the running scene; places its children first.
    void onEnter() override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform,
               uint8_t parentOpacity) override;

    const char* getDescription() const override { return "Layout"; }

protected:
    // Places the widget children of this box only.
    void doLayout();

    Type m_layoutType = Type::ABSOLUTE;
    bool m_clippingEnabled = false;
};

class HBox : public Layout {
public:
    static HBox* create();
    static HBox* create(const Size& size);
    bool init() override;
    const char* getDescription() const override { return "HBox"; }
};

class VBox : public Layout {
public:
    static VBox* create();
    static VBox* create(const Size& size);
    bool init() override;
    const char* getDescription() const override { return "VBox"; }
};

}  // namespace eng::ui
