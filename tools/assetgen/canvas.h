// Drawing helpers shared by every draw_*.cpp: an ARGB canvas that saves itself as PNG, colours,
// gradients, a seeded random generator and value noise, blur for soft shadows and glows, glossy
// shapes, outlined text through pango and a captioned button.
//
// Index:
//   --- Colours and randomness ---
//   --- Canvas ---
//   --- Paths and paint ---
//   --- Pixels: blur, noise ---
//   --- Glossy shapes ---
//   --- Text ---
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

// --- Colours and randomness ---

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with a separate alpha.
Rgba hex(uint32_t rgb, double a = 1.0);
// Linear blend from a (t = 0) to b (t = 1), alpha included.
Rgba mix(Rgba a, Rgba b, double t);
// Brighter (f > 1) or darker (f < 1) at the same alpha; brightening saturates towards white.
Rgba shade(Rgba c, double f);
Rgba withAlpha(Rgba c, double a);

// Small deterministic generator (splitmix64). Every drawing seeds its own with a constant so the
// output is the same on every run and every thread schedule.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}
    uint64_t next();
    double uniform();                    // [0, 1)
    double range(double lo, double hi);  // [lo, hi)
    int integer(int lo, int hi);         // [lo, hi] inclusive
    double gauss();                      // standard normal

private:
    uint64_t m_state;
};

// Smooth value noise on the integer lattice, roughly in [-1, 1]; the seed picks the field.
double valueNoise(double x, double y, uint32_t seed);
// Sum of `octaves` value-noise layers, each twice the frequency and half the amplitude.
double fbm(double x, double y, int octaves, uint32_t seed);
double smoothstep(double e0, double e1, double x);
// An angle folded into [-pi, pi].
double wrapAngle(double a);
double clamp01(double v);

// --- Canvas ---

// An ARGB32 image surface with its drawing context. Movable, not copyable.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return m_cr; }
    cairo_surface_t* surface() const { return m_surface; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Writes the PNG, creating missing folders, with the transparent rims bled and marked so
    // (engine/render/edge_bleed.h). On failure returns false and fills `error`.
    bool savePng(const std::filesystem::path& file, std::string& error) const;

private:
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    int m_width = 0;
    int m_height = 0;
};

// --- Paths and paint ---

void setColor(cairo_t* cr, Rgba c);

struct Stop {
    double offset;
    Rgba color;
};

// Owns a cairo pattern for the length of a paint call.
class Pattern {
public:
    explicit Pattern(cairo_pattern_t* p) : m_p(p) {}
    ~Pattern() { cairo_pattern_destroy(m_p); }
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    cairo_pattern_t* get() const { return m_p; }

private:
    cairo_pattern_t* m_p;
};

Pattern linear(double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops);
Pattern radial(double cx0, double cy0, double r0, double cx1, double cy1, double r1,
               std::initializer_list<Stop> stops);

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// Smooth closed curve through the points (Catmull-Rom turned into Bezier segments).
void smoothClosed(cairo_t* cr, const std::vector<std::pair<double, double>>& pts);

void fillPreserve(cairo_t* cr, Rgba c);
void fill(cairo_t* cr, Rgba c);
void fill(cairo_t* cr, const Pattern& p);
void fillPreserve(cairo_t* cr, const Pattern& p);
void stroke(cairo_t* cr, Rgba c, double width);
void strokePreserve(cairo_t* cr, Rgba c, double width);

// A shape given as a function that builds its path on the context.
using PathFn = std::function<void(cairo_t*)>;

// Paints the shape, blurred by `radius` pixels, offset by (dx, dy), in colour c. Used for drop
// shadows and outer glows.
void softShadow(cairo_t* cr, int width, int height, const PathFn& shape, double dx, double dy,
                int radius, Rgba c);
// Darkens the inside of the shape near its edges, strongest on the side the light comes from
// (dx, dy = offset of the shadow-casting copy): the look of an inset, pressed surface.
void innerShadow(cairo_t* cr, int width, int height, const PathFn& shape, double dx, double dy,
                 int radius, Rgba c);

// --- Pixels: blur, noise ---

// Three passes of box blur on every channel (close to a Gaussian of sigma ~ radius).
void blur(cairo_surface_t* surface, int radius);

// Calls f(x, y) for every pixel and writes the returned straight-alpha colour.
void shadePixels(cairo_surface_t* surface, const std::function<Rgba(int x, int y)>& f);

// --- Glossy shapes ---

// A lit sphere: base colour, lighter towards the upper-left light, darker at the rim, a soft
// reflected light at the lower right and a specular spot. Fills the current clip.
void glossySphere(cairo_t* cr, double cx, double cy, double r, Rgba base);

// Specular highlight: a soft white ellipse, rotated by `angle` radians.
void specular(cairo_t* cr, double cx, double cy, double rx, double ry, double angle, double alpha);

// Shades the current path like a glossy body: a radial gradient from `light` (near the light
// point lx, ly) through `base` to `dark` at distance r. Keeps the path.
void shadeBody(cairo_t* cr, double lx, double ly, double r, Rgba light, Rgba base, Rgba dark);

// A round glossy button: a drop shadow, a bevelled rim, a face lit from the upper left, then
// whatever `symbol` paints (clipped to nothing; it may reach over the rim), then a gloss over the
// top of the face.
struct DiscStyle {
    Rgba face;
    Rgba rimLight = hex(0xfff1c9);
    Rgba rimMid = hex(0xd08a2a);
    Rgba rimDark = hex(0x5a2c06);
    double rimWidth = 3.5;
};
void glossyDisc(cairo_t* cr, int canvasW, int canvasH, double cx, double cy, double r,
                const DiscStyle& style, const std::function<void()>& symbol);

// A five-pointed star centred on (cx, cy), point up, with outer radius r and inner radius
// r * inner.
void starPath(cairo_t* cr, double cx, double cy, double r, double inner = 0.48);

// --- Text ---

// The fonts every caption uses: the bundled marker-like font first, then a safe fallback.
constexpr const char* kTitleFont = "Comic Neue, DejaVu Sans";
constexpr const char* kPlainFont = "DejaVu Sans";

// Registers the font files the captions rely on with fontconfig, so they are found by name
// whatever the machine's font setup. Call once before any thread draws text.
void registerFonts();

struct TextStyle {
    std::string family = kTitleFont;
    bool bold = true;
    double sizePx = 32;
    std::vector<Stop> fillStops;      // vertical gradient over the ink box; empty: white
    Rgba outline = hex(0x000000, 0);  // dark outline; alpha 0 for none
    double outlineWidth = 0;
    Rgba inner = hex(0xffffff, 0);  // thin light line inside the outline; alpha 0 for none
    double innerWidth = 0;
    Rgba glow = hex(0x000000, 0);  // blurred halo under everything; alpha 0 for none
    int glowRadius = 0;
    Rgba shadow = hex(0x000000, 0);  // blurred drop shadow; alpha 0 for none
    double shadowDy = 0;
    bool gloss = false;  // white sheen over the upper half of the letters
};

// A one-line layout of `text` in the style's font, unhinted (outlines independent of the
// machine's font settings). The caller unrefs it with g_object_unref.
PangoLayout* makeTextLayout(cairo_t* cr, const std::string& text, const TextStyle& style);

// Paints a text-like shape in the style: shadow, glow, outline, inner line, gradient fill from
// y = top to y = bottom (user space), gloss. `path` builds the shape on the given context.
void paintStyledPath(cairo_t* cr, int canvasW, int canvasH, const PathFn& path, double top,
                     double bottom, const TextStyle& style);

// Ink extents of `text` in the style, in pixels (width, height) without outline or glow.
std::pair<double, double> measureText(const std::string& text, const TextStyle& style);

// Draws `text` with its ink box centred on (cx, cy), rotated by `angle` radians about that
// point. `canvasW` / `canvasH` size the temporary surfaces of glow and shadow.
void drawText(cairo_t* cr, int canvasW, int canvasH, const std::string& text, double cx, double cy,
              const TextStyle& style, double angle = 0);

// A digit atlas: one cell of cellW x cellH pixels per character of `glyphs`, left to right.
// Heavy glyphs that fill their cells, so "10" reads as ten and not "1 0": the bold face is
// stretched to the cell on each axis, the digits share one ink band so a number reads level, and
// any other character (':') is centred in its cell on its own ink. The style's outline keeps the
// glyphs apart from any background and sets the margin to the cell's edge.
Canvas drawDigitAtlas(int cellW, int cellH, const std::string& glyphs, const TextStyle& style);

// Paints `picture` centred on (cx, cy), scaled by `scale` and rotated by `angle` radians, with
// the given opacity: how a drawing reuses another family's picture.
void paintPicture(cairo_t* cr, const Canvas& picture, double cx, double cy, double scale,
                  double angle = 0, double alpha = 1);

// A rounded, glossy button face with a centred caption, filling the rectangle. `pressed` draws
// it darker and inset. For the menus that come later.
void captionButton(cairo_t* cr, int canvasW, int canvasH, double x, double y, double w, double h,
                   const std::string& caption, Rgba base, bool pressed, double captionPx = 0);

}  // namespace assetgen
