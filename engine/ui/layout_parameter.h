// Layout parameters: how a widget asks the box that holds it to place it.
#pragma once

#include "engine/base/ref.h"

namespace eng::ui {

// Space kept free around a widget inside a box, in points.
struct Margin {
    float left = 0.f;
    float top = 0.f;
    float right = 0.f;
    float bottom = 0.f;

    constexpr Margin() = default;
    constexpr Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    constexpr bool operator==(const Margin& o) const = default;
};

class LayoutParameter : public Ref {
public:
    enum class Type { NONE, LINEAR };
    static LayoutParameter* create();
    void setMargin(const Margin& margin) { m_margin = margin; }
    const Margin& getMargin() const { return m_margin; }
    Type getLayoutType() const { return m_type; }

protected:
    explicit LayoutParameter(Type type = Type::NONE) : m_type(type) {}
    Margin m_margin;
    Type m_type;
};

// For widgets inside a horizontal or vertical box. Gravity aligns the widget across the box's
// axis: in a horizontal box TOP (the default), BOTTOM or CENTER_VERTICAL; in a vertical box LEFT
// (the default), RIGHT or CENTER_HORIZONTAL. NONE is the default alignment.
class LinearLayoutParameter : public LayoutParameter {
public:
    enum class LinearGravity { NONE, LEFT, TOP, RIGHT, BOTTOM, CENTER_VERTICAL, CENTER_HORIZONTAL };
    static LinearLayoutParameter* create();
    void setGravity(LinearGravity gravity) { m_gravity = gravity; }
    LinearGravity getGravity() const { return m_gravity; }

private:
    LinearLayoutParameter() : LayoutParameter(Type::LINEAR) {}
    LinearGravity m_gravity = LinearGravity::NONE;
};

}  // namespace eng::ui
