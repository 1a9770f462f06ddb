// The screens over the play field: the dimmed backdrop, the two end panels with their title, star
// places, star and buttons, the corner buttons, the level hint and the gift offers.
//
// Every picture is drawn at the size the game shows it, in design points (the design is 960 x 640;
// a 640 x 360 window shows it at 2/3), so every text is big, bold and outlined. Places on the
// panels are written as the screens place things: offsets from the picture's centre with y
// upwards, turned into canvas pixels by Frame::at.
//
// Index:
//   --- Shared parts ---
//   --- Backdrop ---
//   --- End panels ---
//   --- Title, stars ---
//   --- Buttons ---
//   --- Gift offers ---
//   --- Level hint ---
//   --- Pause screen, sound settings ---
//   --- Registration ---
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/shared_pictures.h"

namespace assetgen {

namespace {

// --- Shared parts ---

// Canvas pixels of a point given as an offset from the canvas centre with y upwards.
struct Frame {
    double cx, cy;
    std::pair<double, double> at(double x, double yUp) const { return {cx + x, cy - yUp}; }
    double y(double yUp) const { return cy - yUp; }
    double x(double x) const { return cx + x; }
};

}  // namespace

// Captions on the wooden panels: cream letters with a heavy brown outline.
TextStyle panelLettering(double sizePx) {
    TextStyle t;
    t.sizePx = sizePx;
    t.fillStops = {{0, hex(0xfffbe8)}, {0.55, hex(0xffe7a0)}, {1, hex(0xffb83a)}};
    t.outline = hex(0x3a1804);
    t.outlineWidth = 3.6;
    t.shadow = hex(0x000000, 0.55);
    t.shadowDy = 3;
    return t;
}

bool readPropLines(const std::string& table, const char* key, int id, std::vector<PropLine>& lines,
                   std::string* name, std::string& error) {
    if (dataDir().empty()) {
        error = "no data folder given (--data DIR): the pictures of " + table + " read it";
        return false;
    }
    const std::filesystem::path file = dataDir() / table;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsArray()) {
        error = file.string() + " is not a JSON array";
        return false;
    }
    const std::string what = std::string(key) + " " + std::to_string(id) + " of " + table;
    for (const rapidjson::Value& entry : doc.GetArray()) {
        if (!entry.IsObject() || !entry.HasMember(key) || !entry[key].IsInt() ||
            entry[key].GetInt() != id)
            continue;
        if (name) {
            if (!entry.HasMember("name") || !entry["name"].IsString()) {
                error = what + " lacks its \"name\"";
                return false;
            }
            *name = entry["name"].GetString();
        }
        lines.clear();
        if (!entry.HasMember("prop")) return true;
        if (!entry["prop"].IsArray()) {
            error = what + " has a \"prop\" that is not an array";
            return false;
        }
        for (const rapidjson::Value& line : entry["prop"].GetArray()) {
            const bool ok = line.IsObject() && line.HasMember("id") && line["id"].IsInt() &&
                            line.HasMember("num") && line["num"].IsInt() &&
                            line["id"].GetInt() >= 1 && line["id"].GetInt() <= 6 &&
                            line["num"].GetInt() >= 1 && line["num"].GetInt() <= 999;
            if (!ok) {
                error = what + " has a line that is not an item 1 to 6 with a count of 1 to 999";
                return false;
            }
            lines.push_back({line["id"].GetInt(), line["num"].GetInt()});
        }
        return true;
    }
    error = what + " is not there";
    return false;
}

namespace {

// Draws `text` with its ink's right edge at x, centred on y.
void drawTextRight(cairo_t* cr, int w, int h, const std::string& text, double right, double y,
                   const TextStyle& style) {
    const double inkW = measureText(text, style).first;
    drawText(cr, w, h, text, right - inkW / 2, y, style);
}

// The same text made smaller until its ink fits `maxW` pixels.
TextStyle fitted(const std::string& text, TextStyle style, double maxW) {
    const double w = measureText(text, style).first;
    if (w > maxW) style.sizePx *= maxW / w;
    return style;
}

// Warm planks with a fine grain, for the faces of the panels.
void paintPlanks(Canvas& c, uint32_t seed, Rgba light, Rgba dark, double plankH) {
    const int h = c.height();
    shadePixels(c.surface(), [&](int px, int py) {
        const int plank = static_cast<int>(py / plankH);
        const double u = px + 0.5, v = py + 0.5 - plank * plankH;
        const auto s = static_cast<uint32_t>(seed + plank * 13);
        const double f = v + 14 * fbm(u * 0.006, v * 0.03, 3, s);
        const double rings = 0.5 + 0.5 * std::sin(f * 0.7);
        const double fine = fbm(u * 0.03, v * 0.5, 2, s + 3);
        double t = 0.55 + 0.16 * (rings - 0.5) + 0.2 * fine;
        if (v < 2)
            t -= 0.35;
        else if (v < 4)
            t += 0.1;
        t -= 0.12 * (py + 0.5) / h;
        return mix(dark, light, clamp01(t));
    });
}

// A wooden board: a dark bevelled frame with brass bolts in its corners around a planked face
// that is lit from above and shaded at its rim, as if set into the frame.
void woodPanel(Canvas& c, double x, double y, double w, double h, uint32_t seed) {
    cairo_t* cr = c.cr();
    const double r = 26, border = 15;
    auto outer = [&](cairo_t* k) { roundedRect(k, x, y, w, h, r); };
    auto inner = [&](cairo_t* k) {
        roundedRect(k, x + border, y + border, w - 2 * border, h - 2 * border, r - border / 2);
    };
    softShadow(cr, c.width(), c.height(), outer, 0, 7, 9, hex(0x000000, 0.65));
    cairo_new_path(cr);
    outer(cr);
    Pattern frame =
        linear(0, y, 0, y + h, {{0, hex(0x8e5a2c)}, {0.08, hex(0x6e401c)}, {1, hex(0x3a1e0a)}});
    fillPreserve(cr, frame);
    stroke(cr, hex(0x1c0c02), 3);
    cairo_new_path(cr);
    roundedRect(cr, x + 3, y + 3, w - 6, h - 6, r - 2);
    stroke(cr, hex(0xffd7a0, 0.3), 1.5);

    Canvas face(c.width(), c.height());
    paintPlanks(face, seed, hex(0xd9a066), hex(0x94592a), 64);
    cairo_save(cr);
    cairo_new_path(cr);
    inner(cr);
    cairo_clip(cr);
    cairo_set_source_surface(cr, face.surface(), 0, 0);
    cairo_paint(cr);
    Pattern light = linear(0, y, 0, y + h, {{0, hex(0xffffff, 0.18)}, {1, hex(0x000000, 0.12)}});
    cairo_set_source(cr, light.get());
    cairo_paint(cr);
    cairo_restore(cr);
    innerShadow(cr, c.width(), c.height(), inner, 0, 4, 7, hex(0x1c0a00, 0.85));
    cairo_new_path(cr);
    inner(cr);
    stroke(cr, hex(0x2a1204), 2);

    for (double bx : {x + border / 2 + 2, x + w - border / 2 - 2}) {
        for (double by : {y + border / 2 + 2, y + h - border / 2 - 2}) {
            cairo_new_path(cr);
            cairo_arc(cr, bx, by, 5, 0, 2 * M_PI);
            Pattern head = radial(bx - 1.5, by - 1.5, 0, bx, by, 5,
                                  {{0, hex(0xfff2b0)}, {0.6, hex(0xc08a2a)}, {1, hex(0x4a2a06)}});
            fill(cr, head);
        }
    }
}

// A dark slot cut into a panel, where a number is shown.
void insetSlot(Canvas& c, double x, double y, double w, double h) {
    cairo_t* cr = c.cr();
    auto slot = [&](cairo_t* k) { roundedRect(k, x, y, w, h, h * 0.35); };
    cairo_new_path(cr);
    slot(cr);
    fill(cr, hex(0x2a1306, 0.88));
    innerShadow(cr, c.width(), c.height(), slot, 0, 3, 4, hex(0x000000, 0.9));
    cairo_new_path(cr);
    roundedRect(cr, x + 1, y + 1.5, w - 2, h - 2, h * 0.35);
    stroke(cr, hex(0xffe0b0, 0.35), 1.5);
}

// Title lettering: white to gold with a gloss and a dark red outline, for the red ribbons.
TextStyle ribbonLettering(double sizePx) {
    TextStyle t = panelLettering(sizePx);
    t.fillStops = {{0, hex(0xffffff)}, {0.5, hex(0xfff2b0)}, {1, hex(0xffc02a)}};
    t.outline = hex(0x4a0606);
    t.gloss = true;
    return t;
}

}  // namespace

void titleRibbon(Canvas& c, const std::string& text, double cx, double top, double height,
                 double sizePx, double maxTextW) {
    cairo_t* cr = c.cr();
    const TextStyle t = fitted(text, ribbonLettering(sizePx), maxTextW);
    const double w = measureText(text, t).first + 2 * height;
    auto ribbon = [&](cairo_t* k) { roundedRect(k, cx - w / 2, top, w, height, height * 0.22); };
    softShadow(cr, c.width(), c.height(), ribbon, 0, 4, 4, hex(0x000000, 0.55));
    cairo_new_path(cr);
    ribbon(cr);
    Pattern p = linear(0, top, 0, top + height,
                       {{0, hex(0xff6a5a)}, {0.45, hex(0xe8302c)}, {1, hex(0x9a1016)}});
    fillPreserve(cr, p);
    stroke(cr, hex(0x3a0406), 2.5);
    drawText(cr, c.width(), c.height(), text, cx, top + height / 2 - 2, t);
}

namespace {

// A white symbol with a dark outline and a soft shadow, for the faces of the buttons.
void whiteSymbol(cairo_t* cr, int w, int h, const PathFn& path, double outline = 2.2) {
    softShadow(cr, w, h, path, 0, 2.5, 2, hex(0x000000, 0.55));
    double x0, y0, x1, y1;
    cairo_new_path(cr);
    path(cr);
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    strokePreserve(cr, hex(0x2a1204), outline * 2);
    Pattern p = linear(0, y0, 0, y1, {{0, hex(0xffffff)}, {1, hex(0xffe9c0)}});
    fill(cr, p);
}

// --- Backdrop ---

// Dims whatever lies under a popup while keeping it in view: dark, more so at the edges.
// 720 high: at the screen's width it covers a 4:3 screen as well.
Canvas drawDimBackdrop() {
    constexpr int kW = 960, kH = 720;
    Canvas c(kW, kH);
    shadePixels(c.surface(), [&](int x, int y) {
        const double nx = (x + 0.5 - kW / 2.0) / (kW / 2.0), ny = (y + 0.5 - kH / 2.0) / (kH / 2.0);
        const double rr = std::sqrt(nx * nx * 0.7 + ny * ny);
        return hex(0x0c0602, 0.55 + 0.25 * smoothstep(0.3, 1.3, rr));
    });
    return c;
}

// --- End panels ---

// The labels and slots of the two scores. A score is drawn by the screen from the lower-left
// corner of its first digit (numberX, numberY): its slot reaches to the right of that corner,
// its label stands on the left.
void scoreRow(Canvas& c, const Frame& f, const std::string& label, double numberX, double numberY) {
    constexpr double kDigitH = 25;
    const double midY = numberY + kDigitH / 2;
    insetSlot(c, f.x(numberX - 14), f.y(numberY + kDigitH + 11), 250, kDigitH + 22);
    drawTextRight(c.cr(), c.width(), c.height(), label, f.x(numberX - 28), f.y(midY),
                  panelLettering(44));
}

// The level end panel: the score and the level's best in slots, and a darker band at the bottom
// that the star places sit in.
Canvas drawLevelEndPanel() {
    Canvas c(560, 500);
    const Frame f{280, 250};
    woodPanel(c, f.x(-270), f.y(165), 540, 405, 0x1e7d);
    cairo_t* cr = c.cr();
    auto band = [&](cairo_t* k) { roundedRect(k, f.x(-240), f.y(-102), 480, 118, 22); };
    cairo_new_path(cr);
    band(cr);
    fill(cr, hex(0x3a1c08, 0.45));
    innerShadow(cr, c.width(), c.height(), band, 0, 3, 5, hex(0x000000, 0.6));
    scoreRow(c, f, "Score", 0, 15);
    scoreRow(c, f, "Best", 0, -65);
    return c;
}

// The classic end panel: the score and the best classic score in slots.
Canvas drawClassicEndPanel() {
    Canvas c(560, 350);
    const Frame f{280, 175};
    woodPanel(c, f.x(-270), f.y(165), 540, 300, 0xc1a5);
    scoreRow(c, f, "Score", -10, 10);
    scoreRow(c, f, "Best", -10, -70);
    return c;
}

// --- Title, stars ---

// A red ribbon with folded tails and `text` across it, laid over the top of an end panel.
Canvas drawEndTitle(const std::string& text) {
    Canvas c(460, 124);
    cairo_t* cr = c.cr();
    const double top = 22, bandH = 72, x0 = 62, x1 = 398;
    // Tails behind the band, folded down and notched.
    for (int side : {-1, 1}) {
        const double ex = side < 0 ? x0 : x1;
        const double ox = ex + side * 56;
        auto tail = [&](cairo_t* k) {
            cairo_new_sub_path(k);
            cairo_move_to(k, ex - side * 10, top + 18);
            cairo_line_to(k, ox, top + 18);
            cairo_line_to(k, ox - side * 18, top + 18 + bandH / 2);
            cairo_line_to(k, ox, top + 18 + bandH);
            cairo_line_to(k, ex - side * 10, top + 18 + bandH);
            cairo_close_path(k);
        };
        softShadow(cr, c.width(), c.height(), tail, 0, 3, 3, hex(0x000000, 0.5));
        cairo_new_path(cr);
        tail(cr);
        Pattern p =
            linear(0, top + 18, 0, top + 18 + bandH, {{0, hex(0xc8282a)}, {1, hex(0x7a0c12)}});
        fillPreserve(cr, p);
        stroke(cr, hex(0x3a0406), 2.5);
        // The fold where the tail meets the band.
        cairo_new_path(cr);
        cairo_move_to(cr, ex, top + bandH);
        cairo_line_to(cr, ex - side * 10, top + 18 + bandH);
        cairo_line_to(cr, ex, top + 18 + bandH);
        cairo_close_path(cr);
        fill(cr, hex(0x4a0608));
    }
    auto band = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_move_to(k, x0, top);
        cairo_curve_to(k, 180, top - 10, 280, top - 10, x1, top);
        cairo_line_to(k, x1, top + bandH);
        cairo_curve_to(k, 280, top + bandH - 10, 180, top + bandH - 10, x0, top + bandH);
        cairo_close_path(k);
    };
    softShadow(cr, c.width(), c.height(), band, 0, 4, 4, hex(0x000000, 0.55));
    cairo_new_path(cr);
    band(cr);
    Pattern p = linear(0, top - 8, 0, top + bandH,
                       {{0, hex(0xff6a5a)}, {0.45, hex(0xe8302c)}, {1, hex(0x9a1016)}});
    fillPreserve(cr, p);
    stroke(cr, hex(0x3a0406), 2.5);
    // Stitching along both edges.
    cairo_save(cr);
    const double dash[] = {7, 5};
    cairo_set_dash(cr, dash, 2, 0);
    for (double dy : {7.0, bandH - 7}) {
        cairo_new_path(cr);
        cairo_move_to(cr, x0 + 6, top + dy);
        cairo_curve_to(cr, 180, top + dy - 10, 280, top + dy - 10, x1 - 6, top + dy);
        stroke(cr, hex(0xffd0b0, 0.7), 1.6);
    }
    cairo_restore(cr);
    TextStyle t = ribbonLettering(50);
    t.outlineWidth = 4;
    drawText(cr, c.width(), c.height(), text, 230, top + bandH / 2 - 4,
             fitted(text, t, x1 - x0 - 40));
    return c;
}

// "New best!" on a small gold tag with a red rim, tilted, stuck on the score's slot.
Canvas drawNewBestBadge() {
    constexpr int kW = 124, kH = 58;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_translate(cr, kW / 2.0, kH / 2.0);
    cairo_rotate(cr, -0.07);
    auto tag = [&](cairo_t* k) { roundedRect(k, -56, -20, 112, 40, 13); };
    softShadow(cr, kW, kH, tag, 0, 2, 2, hex(0x000000, 0.55));
    cairo_new_path(cr);
    tag(cr);
    Pattern face =
        linear(0, -20, 0, 20, {{0, hex(0xfff6b0)}, {0.5, hex(0xffd23a)}, {1, hex(0xe08a00)}});
    fillPreserve(cr, face);
    stroke(cr, hex(0xb01a1a), 3.5);
    cairo_restore(cr);
    TextStyle t = ribbonLettering(27);
    t.fillStops = {{0, hex(0xff4a3a)}, {1, hex(0xa00c12)}};
    t.outline = hex(0xfffbe8);
    t.outlineWidth = 2.4;
    t.gloss = false;
    t.shadowDy = 1;
    const std::string text = "New best!";
    drawText(cr, kW, kH, text, kW / 2.0, kH / 2.0 - 1, fitted(text, t, 100), -0.07);
    return c;
}

// A padlock, hung on the next level button while the next level stays shut.
Canvas drawLock() {
    constexpr int kW = 60, kH = 70;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    const double cx = kW / 2.0;
    // The shackle: a thick grey arch above the body.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_new_path(cr);
    cairo_arc(cr, cx, 28, 14, M_PI, 2 * M_PI);
    cairo_line_to(cr, cx + 14, 36);
    cairo_move_to(cr, cx - 14, 36);
    cairo_line_to(cr, cx - 14, 28);
    stroke(cr, hex(0x1c1c22), 11);
    cairo_new_path(cr);
    cairo_arc(cr, cx, 28, 14, M_PI, 2 * M_PI);
    cairo_line_to(cr, cx + 14, 36);
    cairo_move_to(cr, cx - 14, 36);
    cairo_line_to(cr, cx - 14, 28);
    stroke(cr, hex(0xc8ccd8), 6);
    // The body: brass, lit from above, with a keyhole.
    auto body = [&](cairo_t* k) { roundedRect(k, cx - 24, 34, 48, 32, 7); };
    softShadow(cr, kW, kH, body, 0, 2, 2, hex(0x000000, 0.6));
    cairo_new_path(cr);
    body(cr);
    Pattern brass =
        linear(0, 34, 0, 66, {{0, hex(0xffe27a)}, {0.5, hex(0xe0a020)}, {1, hex(0x8a5a06)}});
    fillPreserve(cr, brass);
    stroke(cr, hex(0x3a2002), 2.5);
    cairo_new_path(cr);
    cairo_arc(cr, cx, 46, 4.5, 0, 2 * M_PI);
    cairo_move_to(cr, cx - 2.5, 48);
    cairo_line_to(cr, cx + 2.5, 48);
    cairo_line_to(cr, cx + 3.5, 58);
    cairo_line_to(cr, cx - 3.5, 58);
    cairo_close_path(cr);
    fill(cr, hex(0x2a1402));
    return c;
}

// Where the stars of a level end panel go: (-100, +10), (0, -5) and (+100, +10) from the
// picture's centre, the middle one lower, as the end screen places the earned stars.
constexpr double kStarPlaces[3][2] = {{-100, 10}, {0, -5}, {100, 10}};
constexpr double kStarR = 42;

}  // namespace

void goldStar(cairo_t* cr, int w, int h, double cx, double cy, double r) {
    auto star = [&](cairo_t* k) { starPath(k, cx, cy, r, 0.5); };
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    softShadow(cr, w, h, star, 0, 3, 3, hex(0x000000, 0.6));
    cairo_new_path(cr);
    star(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    strokePreserve(cr, hex(0x6a2c00), 5);
    Pattern body = radial(
        cx - 0.3 * r, cy - 0.45 * r, 0, cx, cy, r,
        {{0, hex(0xfffbd0)}, {0.35, hex(0xffd62a)}, {0.8, hex(0xf09a00)}, {1, hex(0xc06a00)}});
    fill(cr, body);
    // A bevel: the inner star a little lighter, so the points look raised.
    cairo_new_path(cr);
    starPath(cr, cx, cy + 1, r * 0.62, 0.5);
    Pattern bevel = linear(0, cy - r * 0.6, 0, cy + r * 0.5,
                           {{0, hex(0xffffff, 0.55)}, {1, hex(0xffffff, 0.0)}});
    fill(cr, bevel);
    specular(cr, cx - 0.22 * r, cy - 0.3 * r, 0.24 * r, 0.12 * r, -0.6, 0.85);
}

namespace {

// One earned star: a glossy gold star a little smaller than its place.
Canvas drawStar() {
    Canvas c(96, 96);
    goldStar(c.cr(), 96, 96, 48, 49, kStarR);
    return c;
}

// Three empty star places: stars pressed into the panel, dark and rimmed with light.
Canvas drawStarPlaces() {
    Canvas c(320, 124);
    cairo_t* cr = c.cr();
    const Frame f{160, 62};
    for (const auto& place : kStarPlaces) {
        const auto [x, y] = f.at(place[0], place[1]);
        auto star = [&](cairo_t* k) { starPath(k, x, y, kStarR + 4, 0.5); };
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_new_path(cr);
        star(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        strokePreserve(cr, hex(0xffe6b8, 0.45), 4);
        fill(cr, hex(0x2a1306, 0.85));
        innerShadow(cr, c.width(), c.height(), star, 0, 3, 4, hex(0x000000, 0.9));
        cairo_new_path(cr);
        starPath(cr, x, y, kStarR - 8, 0.5);
        stroke(cr, hex(0xffd27a, 0.18), 1.5);
    }
    return c;
}

// --- Buttons ---

constexpr uint32_t kOrange = 0xf7a21b;  // the pause button's face

// A right-pointing arrow with a thick shaft; mirrored for "back".
void arrowPath(cairo_t* cr, double cx, double cy, double s, double dir) {
    auto px = [&](double x) { return cx + dir * x * s; };
    cairo_new_sub_path(cr);
    cairo_move_to(cr, px(-0.62), cy - 0.2 * s);
    cairo_line_to(cr, px(0.02), cy - 0.2 * s);
    cairo_line_to(cr, px(0.02), cy - 0.52 * s);
    cairo_line_to(cr, px(0.66), cy);
    cairo_line_to(cr, px(0.02), cy + 0.52 * s);
    cairo_line_to(cr, px(0.02), cy + 0.2 * s);
    cairo_line_to(cr, px(-0.62), cy + 0.2 * s);
    cairo_close_path(cr);
}

// Three quarters of a ring ending in an arrow head: "again".
void replayPath(cairo_t* cr, double cx, double cy, double s) {
    const double ro = 0.62 * s, ri = 0.34 * s;
    const double a0 = -M_PI * 0.35, a1 = M_PI * 1.25;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, ro, a0, a1);
    cairo_arc_negative(cr, cx, cy, ri, a1, a0);
    cairo_close_path(cr);
    // The head at the start of the ring, pointing on round it the other way: the ring turns
    // anticlockwise, as a rewind does.
    const double rm = (ro + ri) / 2, hx = cx + rm * std::cos(a0), hy = cy + rm * std::sin(a0);
    const double tx = std::sin(a0), ty = -std::cos(a0);  // along the ring, anticlockwise
    const double nx = std::cos(a0), ny = std::sin(a0);   // outwards
    const double half = 0.27 * s, len = 0.34 * s;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, hx + nx * half - tx * 0.05 * s, hy + ny * half - ty * 0.05 * s);
    cairo_line_to(cr, hx + tx * len, hy + ty * len);
    cairo_line_to(cr, hx - nx * half - tx * 0.05 * s, hy - ny * half - ty * 0.05 * s);
    cairo_close_path(cr);
}

void housePath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy - 0.62 * s);
    cairo_line_to(cr, cx + 0.66 * s, cy - 0.02 * s);
    cairo_line_to(cr, cx + 0.44 * s, cy - 0.02 * s);
    cairo_line_to(cr, cx + 0.44 * s, cy + 0.56 * s);
    cairo_line_to(cr, cx + 0.14 * s, cy + 0.56 * s);
    cairo_line_to(cr, cx + 0.14 * s, cy + 0.2 * s);
    cairo_line_to(cr, cx - 0.14 * s, cy + 0.2 * s);
    cairo_line_to(cr, cx - 0.14 * s, cy + 0.56 * s);
    cairo_line_to(cr, cx - 0.44 * s, cy + 0.56 * s);
    cairo_line_to(cr, cx - 0.44 * s, cy - 0.02 * s);
    cairo_line_to(cr, cx - 0.66 * s, cy - 0.02 * s);
    cairo_close_path(cr);
}

// A cog with eight teeth and a hole: "settings".
void gearPath(cairo_t* cr, double cx, double cy, double s) {
    const int teeth = 8;
    const double ro = 0.62 * s, rb = 0.46 * s;
    cairo_new_sub_path(cr);
    for (int i = 0; i < teeth; ++i) {
        const double a = i * 2 * M_PI / teeth;
        const double w = M_PI / teeth * 0.55;
        const double pts[4][2] = {
            {a - w * 1.35, rb}, {a - w * 0.8, ro}, {a + w * 0.8, ro}, {a + w * 1.35, rb}};
        for (int k = 0; k < 4; ++k) {
            const double x = cx + pts[k][1] * std::cos(pts[k][0]);
            const double y = cy + pts[k][1] * std::sin(pts[k][0]);
            if (i == 0 && k == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, 0.2 * s, 2 * M_PI, 0);
    cairo_close_path(cr);
}

void crossPath(cairo_t* cr, double cx, double cy, double s) {
    for (double a : {M_PI / 4, -M_PI / 4}) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, a);
        roundedRect(cr, -0.6 * s, -0.15 * s, 1.2 * s, 0.3 * s, 0.08 * s);
        cairo_restore(cr);
    }
}

using SymbolFn = void (*)(cairo_t*, double cx, double cy, double s);

// A round button with a symbol and, for the big buttons beside an end panel, a caption under it.
Canvas drawRoundButton(int w, int h, double r, uint32_t face, SymbolFn symbol,
                       const std::string& caption) {
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const double cx = w / 2.0, cy = caption.empty() ? h / 2.0 - 1 : r + 6;
    DiscStyle disc;
    disc.face = hex(face);
    disc.rimWidth = r * 0.09;
    glossyDisc(cr, w, h, cx, cy, r, disc, [&] {
        whiteSymbol(
            cr, w, h, [&](cairo_t* k) { symbol(k, cx, cy + r * 0.02, r * 1.0); },
            std::max(1.6, r * 0.045));
    });
    if (!caption.empty()) {
        drawText(cr, w, h, caption, cx, h - 22, fitted(caption, panelLettering(36), w - 14));
    }
    return c;
}

void nextSymbol(cairo_t* cr, double cx, double cy, double s) {
    arrowPath(cr, cx + 0.02 * s, cy, s, 1);
}
void backSymbol(cairo_t* cr, double cx, double cy, double s) {
    arrowPath(cr, cx - 0.02 * s, cy, s, -1);
}

// --- Gift offers ---

struct GiftLook {
    std::string name;
    std::vector<PropLine> lines;
};

// The picture has room for three kinds of item between its two buttons.
constexpr size_t kMaxGiftLines = 3;

// Gift `gift` as the game's gift table has it: its name and the items it grants. False, with the
// reason, when the table cannot be read, the gift is not in it, or it holds what the picture
// cannot show.
bool readGiftLook(int gift, GiftLook& look, std::string& error) {
    if (!readPropLines("Date/gift.json", "id", gift, look.lines, &look.name, error)) return false;
    if (look.lines.empty() || look.lines.size() > kMaxGiftLines) {
        error = "gift " + std::to_string(gift) + " holds " + std::to_string(look.lines.size()) +
                " kinds of item; its picture shows 1 to " + std::to_string(kMaxGiftLines);
        return false;
    }
    return true;
}

// A wrapped present with a bow.
void giftBox(cairo_t* cr, int w, int h, double cx, double cy, double s) {
    const double bw = 0.9 * s, bh = 0.62 * s, lidH = 0.2 * s, bandW = 0.16 * s;
    const double top = cy - bh / 2 + lidH / 2;
    auto body = [&](cairo_t* k) {
        roundedRect(k, cx - bw / 2, top, bw, bh, 4);
        roundedRect(k, cx - bw / 2 - 0.05 * s, top - lidH, bw + 0.1 * s, lidH, 4);
    };
    softShadow(cr, w, h, body, 0, 4, 4, hex(0x000000, 0.55));
    cairo_new_path(cr);
    roundedRect(cr, cx - bw / 2, top, bw, bh, 4);
    Pattern box = linear(cx - bw / 2, 0, cx + bw / 2, 0, {{0, hex(0xff5a6a)}, {1, hex(0xb01a3a)}});
    fillPreserve(cr, box);
    stroke(cr, hex(0x4a0616), 2.5);
    cairo_new_path(cr);
    roundedRect(cr, cx - bw / 2 - 0.05 * s, top - lidH, bw + 0.1 * s, lidH, 4);
    Pattern lid = linear(0, top - lidH, 0, top, {{0, hex(0xff8090)}, {1, hex(0xd02a48)}});
    fillPreserve(cr, lid);
    stroke(cr, hex(0x4a0616), 2.5);
    cairo_new_path(cr);
    cairo_rectangle(cr, cx - bandW / 2, top - lidH, bandW, bh + lidH);
    Pattern band =
        linear(cx - bandW / 2, 0, cx + bandW / 2, 0, {{0, hex(0xfff2a0)}, {1, hex(0xe0a010)}});
    fillPreserve(cr, band);
    stroke(cr, hex(0x6a4000), 1.5);
    for (int side : {-1, 1}) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx, top - lidH);
        cairo_curve_to(cr, cx + side * 0.45 * s, top - lidH - 0.35 * s, cx + side * 0.42 * s,
                       top - lidH + 0.05 * s, cx, top - lidH);
        fillPreserve(cr, band);
        stroke(cr, hex(0x6a4000), 2);
    }
    specular(cr, cx - bw * 0.3, top + bh * 0.2, bw * 0.12, bh * 0.22, 0, 0.45);
}

// A gift offer: a wooden board with the gift's name on a ribbon and its items in slots, each
// with its count, and a wrapped present in the corner under the accept button. The accept
// button sits at (+320, +85) and the close button at (-370, +5) from the centre, so the items
// keep to the middle; the board reaches 440 points each way, past both buttons.
Canvas drawGiftOffer(int gift, const GiftLook& look) {
    constexpr int kW = 880, kH = 440;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    const Frame f{kW / 2.0, kH / 2.0};
    woodPanel(c, 16, 44, kW - 32, kH - 58, 0x9f70u + static_cast<uint32_t>(gift));

    // The name on a ribbon over the top edge.
    titleRibbon(c, look.name, f.x(0), 12, 66, 46, 400);

    // The items, centred between the two buttons.
    const int n = static_cast<int>(look.lines.size());
    constexpr double kSlot = 132, kGap = 26;
    const double rowW = n * kSlot + (n - 1) * kGap;
    const double left = f.x(-45) - rowW / 2, slotTop = 118;
    TextStyle countStyle = panelLettering(42);
    for (int i = 0; i < n; ++i) {
        const double x = left + i * (kSlot + kGap);
        auto slot = [&](cairo_t* k) { roundedRect(k, x, slotTop, kSlot, kSlot, 24); };
        cairo_new_path(cr);
        slot(cr);
        fill(cr, hex(0xfff4dc, 0.55));
        innerShadow(cr, kW, kH, slot, 0, 3, 5, hex(0x3a1804, 0.7));
        cairo_new_path(cr);
        slot(cr);
        stroke(cr, hex(0x4a2208), 2.5);
        paintPicture(cr, drawItemIcon(look.lines[i].item), x + kSlot / 2, slotTop + kSlot / 2,
                     1.12);
        drawText(cr, kW, kH, "x" + std::to_string(look.lines[i].count), x + kSlot / 2,
                 slotTop + kSlot + 38, countStyle);
    }

    // "Free" under the accept button, with the present.
    giftBox(cr, kW, kH, f.x(300), f.y(-66), 110);
    TextStyle freeStyle = panelLettering(40);
    freeStyle.fillStops = {{0, hex(0xf4ffe0)}, {1, hex(0x8ae04a)}};
    freeStyle.outline = hex(0x0c3a08);
    drawText(cr, kW, kH, "FREE!", f.x(300), f.y(-146), freeStyle, -0.08);
    return c;
}

// The accept button of a gift offer: a green pill, "Claim" (the gift costs nothing).
Canvas drawClaimButton() {
    Canvas c(190, 84);
    captionButton(c.cr(), 190, 84, 0, 0, 190, 84, "Claim", hex(0x3cb82a), false, 40);
    return c;
}

// --- Level hint ---

// One step of the hint: a light card with a picture and a caption under it.
void hintCard(Canvas& c, double cx, double top, double w, double h, const std::string& caption,
              const std::function<void(double cx, double cy)>& picture) {
    cairo_t* cr = c.cr();
    auto card = [&](cairo_t* k) { roundedRect(k, cx - w / 2, top, w, h, 22); };
    cairo_new_path(cr);
    card(cr);
    fill(cr, hex(0xfff4dc, 0.35));
    innerShadow(cr, c.width(), c.height(), card, 0, 3, 5, hex(0x3a1804, 0.7));
    cairo_new_path(cr);
    card(cr);
    stroke(cr, hex(0x4a2208), 2.5);
    picture(cx, top + (h - 56) / 2);
    drawText(cr, c.width(), c.height(), caption, cx, top + h - 32,
             fitted(caption, panelLettering(34), w - 20));
}

// How to play a level: slice the fruit, score enough for the stars, before the clock runs out;
// two stars open the next level; tap to start. The card is drawn on a 960 x 640 canvas that the
// game shows whole in every window shape, over a dimmed play field. The level's numbers are
// labels that the game puts on it: the three star scores in the slots of the middle card (from
// the canvas centre: x +63, y +114, +64 and +14, y upwards) and the line on the next level in
// the strip under the cards (y -146).
Canvas drawLevelHint() {
    constexpr int kW = 960, kH = 640;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    const Frame f{kW / 2.0, kH / 2.0};
    woodPanel(c, 50, 118, 860, 462, 0x4a11);
    titleRibbon(c, "How to Play", kW / 2.0, 84, 70, 48, 600);
    constexpr double kCardW = 252, kCardH = 250, kTop = 176;
    const double xs[3] = {kW / 2.0 - 275, kW / 2.0, kW / 2.0 + 275};
    // 1: a watermelon with the blade's streak through it.
    hintCard(c, xs[0], kTop, kCardW, kCardH, "Swipe the fruit", [&](double x, double y) {
        paintPicture(cr, drawWholeFruit(8), x + 4, y + 8, 1.3);
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, x - 96, y + 54);
        cairo_curve_to(cr, x - 30, y + 10, x + 30, y - 20, x + 96, y - 62);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        Canvas glow(kW, kH);
        cairo_path_t* streak = cairo_copy_path(cr);
        cairo_append_path(glow.cr(), streak);
        cairo_path_destroy(streak);
        cairo_set_line_cap(glow.cr(), CAIRO_LINE_CAP_ROUND);
        stroke(glow.cr(), hex(0x8ad8ff, 0.9), 16);
        blur(glow.surface(), 5);
        cairo_set_source_surface(cr, glow.surface(), 0, 0);
        cairo_paint(cr);
        stroke(cr, hex(0xffffff), 6);
        cairo_restore(cr);
        // The finger at the end of the stroke.
        whiteSymbol(cr, kW, kH, [&](cairo_t* k) {
            cairo_new_sub_path(k);
            cairo_arc(k, x + 96, y - 62, 11, 0, 2 * M_PI);
        });
    });
    // 2: one, two and three stars, each row with a slot for the score it takes.
    hintCard(c, xs[1], kTop, kCardW, kCardH, "Score for stars", [&](double, double) {
        constexpr double kRowUp[3] = {114, 64, 14};
        for (int row = 0; row < 3; ++row) {
            const double y = f.y(kRowUp[row]);
            for (int star = 0; star <= row; ++star)
                goldStar(cr, kW, kH, f.x(-14 - 33 * star), y, 16);
            insetSlot(c, f.x(14), y - 20, 98, 40);
        }
    });
    // 3: the stopwatch.
    hintCard(c, xs[2], kTop, kCardW, kCardH, "Beat the clock",
             [&](double x, double y) { clockSymbol(cr, kW, kH, x, y + 14, 62); });
    // The strip for the line on the next level.
    insetSlot(c, f.x(-330), f.y(-146) - 22, 660, 44);
    TextStyle tap = panelLettering(42);
    tap.fillStops = {{0, hex(0xffffff)}, {1, hex(0xffe24a)}};
    tap.glow = hex(0xffb000, 0.6);
    tap.glowRadius = 8;
    drawText(cr, kW, kH, "Tap to start!", kW / 2.0, 528, tap);
    return c;
}

// The plate under the end hint's red line: cream with a dark rim, so that the red letters read
// on any screen. Wide enough for the longer of its two lines at the hint's size.
Canvas drawEndHintPlate() {
    constexpr int kW = 520, kH = 64;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    auto plate = [&](cairo_t* k) { roundedRect(k, 6, 6, kW - 12, kH - 14, 20); };
    softShadow(cr, kW, kH, plate, 0, 3, 3, hex(0x000000, 0.6));
    cairo_new_path(cr);
    plate(cr);
    Pattern face = linear(0, 6, 0, kH - 8, {{0, hex(0xfffbef)}, {1, hex(0xf2dfb8)}});
    fillPreserve(cr, face);
    stroke(cr, hex(0x3a1804), 3);
    return c;
}

// --- Registration ---

// Round buttons: the big captioned ones stand beside the end panels, the small ones in the
// corners of the screen.
void addButtons(AssetList& list) {
    addImage(list, "GameEnd/NextLevel.png",
             [] { return drawRoundButton(150, 160, 56, 0x3cb82a, nextSymbol, "Next"); });
    addImage(list, "GameEnd/ReStare.png",
             [] { return drawRoundButton(150, 160, 56, kOrange, replayPath, "Replay"); });
    addImage(list, "GameEnd/Home.png",
             [] { return drawRoundButton(150, 160, 56, 0x2a86e0, housePath, "Home"); });
    addImage(list, "GameMenu/GameExit.png",
             [] { return drawRoundButton(88, 88, 40, kOrange, backSymbol, ""); });
    addImage(list, "GameMenu/Settle.png",
             [] { return drawRoundButton(88, 88, 40, kOrange, gearPath, ""); });
    addImage(list, "BuyScene/Cancel.png",
             [] { return drawRoundButton(80, 80, 36, 0xe0342a, crossPath, ""); });
    addImage(list, "BuyScene/Buy.png", drawClaimButton);
}

// --- Pause screen, sound settings ---

// A right-pointing triangle with rounded corners: "play on".
void playPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx - 0.36 * s, cy - 0.56 * s);
    cairo_line_to(cr, cx + 0.6 * s, cy);
    cairo_line_to(cr, cx - 0.36 * s, cy + 0.56 * s);
    cairo_close_path(cr);
}

// "Paused" on a red ribbon, above the pause screen's two big buttons.
Canvas drawPauseLogo() {
    Canvas c(460, 124);
    titleRibbon(c, "Paused", 230, 14, 92, 64, 360);
    return c;
}

// The sound panel. Its choices stand, from the panel's centre, at x +10 (on) and +110 (off),
// effects at y 0 and music at y -100; the close button, drawn at 1.5, stands on its lower part
// at y -200. The picture is as tall below the centre as above it, so it is centred on the screen.
Canvas drawSoundPanel() {
    constexpr int kW = 500, kH = 540;
    Canvas c(kW, kH);
    const Frame f{250, 270};
    woodPanel(c, f.x(-235), f.y(150), 470, 416, 0x50d2);
    cairo_t* cr = c.cr();
    titleRibbon(c, "Sound", f.x(0), f.y(172), 64, 44, 300);
    for (const auto& [caption, x] : {std::pair{"On", 10.0}, std::pair{"Off", 110.0}})
        drawText(cr, kW, kH, caption, f.x(x), f.y(58), panelLettering(38));
    drawTextRight(cr, kW, kH, "Effects", f.x(-45), f.y(0), panelLettering(40));
    drawTextRight(cr, kW, kH, "Music", f.x(-45), f.y(-100), panelLettering(40));
    return c;
}

// A dark round socket that a choice's marker drops into.
Canvas drawChoiceSocket() {
    constexpr int kS = 76;  // a finger-sized target on the smallest phone
    Canvas c(kS, kS);
    cairo_t* cr = c.cr();
    auto socket = [&](cairo_t* k) { cairo_arc(k, kS / 2.0, kS / 2.0, 30, 0, 2 * M_PI); };
    cairo_new_path(cr);
    socket(cr);
    fill(cr, hex(0x2a1306, 0.9));
    innerShadow(cr, kS, kS, socket, 0, 3, 4, hex(0x000000, 0.9));
    cairo_new_path(cr);
    cairo_arc(cr, kS / 2.0, kS / 2.0, 31, 0, 2 * M_PI);
    stroke(cr, hex(0xffe0b0, 0.45), 2);
    return c;
}

// The marker of the active choice: a bold green tick, drawn 10 points above its socket's
// centre so that it sits in the socket and pokes out of the top.
Canvas drawChoiceMarker() {
    constexpr int kS = 76;
    Canvas c(kS, kS);
    cairo_t* cr = c.cr();
    auto tick = [&](cairo_t* k) {
        cairo_move_to(k, 16, 44);
        cairo_line_to(k, 32, 60);
        cairo_line_to(k, 62, 16);
    };
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_new_path(cr);
    tick(cr);
    stroke(cr, hex(0x0c3a08), 17);
    cairo_new_path(cr);
    tick(cr);
    Pattern p = linear(0, 16, 0, 60, {{0, hex(0xc8ff8a)}, {1, hex(0x3cb82a)}});
    cairo_set_source(cr, p.get());
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
    return c;
}

void addPauseAndSound(AssetList& list) {
    addImage(list, "PauseScene/PauseLogo.png", drawPauseLogo);
    addImage(list, "PauseScene/PauseCancel.png",
             [] { return drawRoundButton(150, 160, 56, 0x3cb82a, playPath, "Resume"); });
    addImage(list, "PauseScene/Restart.png",
             [] { return drawRoundButton(150, 160, 56, kOrange, replayPath, "Replay"); });
    addImage(list, "MusicScene/Setting.png", drawSoundPanel);
    addImage(list, "MusicScene/Button.png", drawChoiceSocket);
    addImage(list, "MusicScene/Select.png", drawChoiceMarker);
    // Shown as it is at a corner of the sign-in screen and the store, where it must still be an
    // easy target in the smallest window, and at 1.5 on the sound panel.
    addImage(list, "SignDay/Cancel.png",
             [] { return drawRoundButton(76, 76, 33, 0xe0342a, crossPath, ""); });
}

// The end screens' digits: white to gold with a dark outline, for the dark slots.
Canvas drawEndScoreDigits() {
    TextStyle style;
    style.family = kPlainFont;
    style.bold = true;
    style.sizePx = 28;
    style.fillStops = {{0, hex(0xffffff)}, {0.45, hex(0xfff0a0)}, {1, hex(0xffb020)}};
    style.outline = hex(0x2a0c00);
    style.outlineWidth = 2;
    return drawDigitAtlas(20, 25, "0123456789", style);
}

}  // namespace

void addScreenAssets(AssetList& list) {
    addImage(list, "PauseScene/PauseScene.png", drawDimBackdrop);
    addImage(list, "GameEnd/LevelEnd.png", drawLevelEndPanel);
    addImage(list, "GameEnd/ClassianEnd.png", drawClassicEndPanel);
    // One title over both end screens: it must fit a won level, a lost one and a classic game
    // alike, so it names the moment rather than the outcome.
    addImage(list, "GameEnd/EndTitle.png", [] { return drawEndTitle("Time's Up!"); });
    addImage(list, "GameEnd/NewBest.png", drawNewBestBadge);
    addImage(list, "GameEnd/Lock.png", drawLock);
    addImage(list, "GameEnd/StarPos.png", drawStarPlaces);
    addImage(list, "GameEnd/Star.png", drawStar);
    addButtons(list);
    // The offers show what the gift table grants, so a change to the table changes the pictures.
    for (int gift = 1; gift <= 4; ++gift)
        list.push_back({"BuyScene/Gift_" + std::to_string(gift) + ".png",
                        [gift](const std::filesystem::path& file, std::string& error) {
                            GiftLook look;
                            return readGiftLook(gift, look, error) &&
                                   drawGiftOffer(gift, look).savePng(file, error);
                        }});
    addImage(list, "GameMain/Hint.png", drawLevelHint);
    addImage(list, "GameMain/EndHint.png", drawEndHintPlate);
    addImage(list, "fonts/Score.png", drawEndScoreDigits);
    addPauseAndSound(list);
}

}  // namespace assetgen
