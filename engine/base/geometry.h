// Points, sizes, rectangles, colours and 2D affine transforms in design points.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Compares both components exactly, with no tolerance: results that differ by rounding are
    // unequal, and a NaN component equals nothing.
    constexpr bool operator==(const Vec2& o) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    // Avoids the square root; compare it with a squared limit, so a radius of 5 is tested against
    // 25.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    constexpr float distanceSquared(const Vec2& o) const { return (*this - o).lengthSquared(); }
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // Positive when `o` lies counter-clockwise of this vector with y up, negative when clockwise,
    // 0 when parallel: (1, 0) cross (0, 1) is 1.
    constexpr float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    // Unit vector; the zero vector stays zero rather than turning into NaN.
    Vec2 normalized() const {
        float len = length();
        return len > 0.f ? Vec2{x / len, y / len} : Vec2{};
    }
    // A quarter turn counter-clockwise with y up, length kept: (1, 0) becomes (0, 1).
    constexpr Vec2 perpendicular() const { return {-y, x}; }
};

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const = default;
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

// The maxima are computed as origin plus size, so width and height must not be negative: with a
// width of -5 the maximum x falls below the minimum and containsPoint() accepts nothing.
struct Rect {
    Vec2 origin;  // lower-left corner
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect& o) const = default;

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    // Edges count as inside, so a point on the border of a button still presses it.
    constexpr bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Two rectangles miss each other only if one ends before the other begins on some axis. The
    // comparisons are strict, so touching edges intersect: x spans 0 to 10 and 10 to 20 meet at
    // 10.
    constexpr bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B& o) const = default;
    // Only declared here, because Color3B is still incomplete inside its own body; the definitions
    // follow the struct.
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, ORANGE;
};
// `inline` lets every source file that includes this header share one definition of each constant.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B& o) const = default;
};

// Floating-point colour, components 0..1; used by particle definitions.
struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr bool operator==(const Color4F& o) const = default;
    Color4B toColor4B() const {
        auto c = [](float v) {
            // The clamp comes first because converting a float outside the range of uint8_t is
            // undefined. Adding 0.5 rounds to nearest instead of down: 0.5 gives 127.5, then 128;
            // 1 gives 255.5, cut to 255.
            return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
        };
        return {c(r), c(g), c(b), c(a)};
    }
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct AffineTransform {
    // The defaults form the identity, which identity() relies on when it returns an empty
    // initialiser.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static constexpr AffineTransform identity() { return {}; }
    constexpr Vec2 apply(const Vec2& p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    // The transform that applies `first` and then *this.
    constexpr AffineTransform concat(const AffineTransform& first) const {
        // Order matters. If *this scales by 2 and `first` moves x by 10, tx is 2 * 10 + 0 = 20, so
        // x = 1 goes to 22, the same as 1 + 10 doubled; the other way round it would go to 12.
        return {a * first.a + c * first.b,        b * first.a + d * first.b,
                a * first.c + c * first.d,        b * first.c + d * first.d,
                a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
    }
    AffineTransform inverted() const {
        float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0, has no inverse. The identity
        // stands in for it, so no division by zero spreads infinities or NaN to the caller.
        if (det == 0.f) return identity();
        float inv = 1.f / det;
        return {
            d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    // Axis-aligned bounds of a rectangle after the transform.
    Rect applyToRect(const Rect& r) const {
        // All four corners are needed, since under rotation or a negative scale any of them can
        // become an extreme.
        Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                     apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
        float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
        for (const Vec2& q : p) {
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
        // With a quarter turn (a = 0, b = 1, c = -1, d = 0), the rectangle 0, 0, 4, 2 becomes -2,
        // 0, 2, 4. At other angles the bounds are larger than the turned shape, so applying the
        // inverse to them does not restore the original.
        return {minX, minY, maxX - minX, maxY - minY};
    }
};

}  // namespace eng
