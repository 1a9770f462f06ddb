// The level select: its backdrop, the frame round the level buttons, the page arrow, the open and
// locked level buttons in their normal and pressed looks, and the three small stars a button
// shows for a finished level.
//
// Drawn at design size (960 x 720 for the backdrop). A level button is 120 x 120: the screen
// writes the level's number in the 17 x 29 score digits from (50, 50) up (y upwards from the
// button's lower-left corner) and puts the stars centred at (30, 25), (60, 25) and (90, 25), so
// the face keeps its middle free for the number and a shallow tray along its bottom for the stars;
// the screen scales the whole button to the width that centres its grid (61 to 88 points).
//
// Index:
//   --- Backdrop and frame ---
//   --- Arrow ---
//   --- Level buttons ---
//   --- Stars ---
//   --- Registration ---
#include <cmath>
#include <string>

#include "tools/assetgen/assets.h"

namespace assetgen {

namespace {

constexpr int kButton = 120;

// --- Backdrop and frame ---

// A deep green orchard at dusk: a vertical gradient, soft leaf noise, and a few blurred lights.
// 720 high, so that at the screen's width it covers a 4:3 screen as well.
Canvas drawBackdrop() {
    constexpr int kW = 960, kH = 720;
    Canvas c(kW, kH);
    shadePixels(c.surface(), [&](int x, int y) {
        const double t = double(y) / kH;
        const Rgba top = hex(0x1f6b3a), bottom = hex(0x0b2a18);
        Rgba base = mix(top, bottom, t);
        const double n = fbm(x / 90.0, y / 90.0, 4, 71u);
        base = shade(base, 1.0 + 0.22 * n);
        const double nx = (x + 0.5 - kW / 2.0) / (kW / 2.0), ny = (y + 0.5 - kH / 2.0) / (kH / 2.0);
        const double vignette = smoothstep(0.6, 1.5, std::sqrt(nx * nx + ny * ny));
        return shade(base, 1.0 - 0.45 * vignette);
    });
    cairo_t* cr = c.cr();
    Rng rng(4711);
    for (int i = 0; i < 26; ++i) {
        const double x = rng.range(0, kW), y = rng.range(0, kH), r = rng.range(8, 34);
        Pattern glow =
            radial(x, y, 0, x, y, r, {{0, hex(0xfff2b0, 0.28)}, {1, hex(0xfff2b0, 0.0)}});
        cairo_new_path(cr);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        fill(cr, glow);
    }
    return c;
}

// The frame: a wooden board with rounded corners and a darker inset where the buttons lie. It
// carries no words: the sign-in screen and the store lay their own contents and titles over the
// same board, and those reach from 380 points left of its centre to 380 right, and from 300
// below to 300 above (the title). Each side has a socket cut through the board, 420 points from
// the centre, where the level select's page arrow lies under it and shows through.
Canvas drawFrame() {
    constexpr int kW = 940, kH = 620;
    constexpr double kSocketW = 96, kSocketH = 122, kSocketFromCentre = 420;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    auto board = [&](cairo_t* k) { roundedRect(k, 6, 6, kW - 12, kH - 12, 38); };
    softShadow(cr, kW, kH, board, 0, 4, 5, hex(0x000000, 0.6));
    cairo_new_path(cr);
    board(cr);
    Pattern wood =
        linear(0, 6, 0, kH - 6, {{0, hex(0xc98a45)}, {0.5, hex(0xa8672c)}, {1, hex(0x7c4519)}});
    fillPreserve(cr, wood);
    stroke(cr, hex(0x3a1804), 6);
    cairo_new_path(cr);
    roundedRect(cr, 15, 15, kW - 30, kH - 30, 31);
    stroke(cr, hex(0xffe0a8, 0.55), 2);
    // The inset behind the buttons, between the two sockets.
    auto inset = [&](cairo_t* k) { roundedRect(k, 100, 110, kW - 200, kH - 190, 22); };
    cairo_new_path(cr);
    inset(cr);
    fill(cr, hex(0x3b1e0a, 0.82));
    innerShadow(cr, kW, kH, inset, 0, 4, 6, hex(0x000000, 0.9));
    // The sockets: holes with a dark rim, so what lies beneath looks set into the board.
    for (const double side : {-1.0, 1.0}) {
        const double cx = kW / 2.0 + side * kSocketFromCentre;
        auto socket = [&](cairo_t* k) {
            roundedRect(k, cx - kSocketW / 2, kH / 2.0 - kSocketH / 2, kSocketW, kSocketH, 26);
        };
        cairo_new_path(cr);
        socket(cr);
        stroke(cr, hex(0x2a1002), 8);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_new_path(cr);
        socket(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    return c;
}

// --- Arrow ---

// A fat glossy green arrow pointing right; the screen mirrors it for the way back.
Canvas drawArrow() {
    constexpr int kW = 90, kH = 110;  // inside the frame's socket
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    auto arrow = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_move_to(k, 14, 34);
        cairo_line_to(k, 44, 34);
        cairo_line_to(k, 44, 12);
        cairo_line_to(k, 82, 55);
        cairo_line_to(k, 44, 98);
        cairo_line_to(k, 44, 76);
        cairo_line_to(k, 14, 76);
        cairo_close_path(k);
    };
    softShadow(cr, kW, kH, arrow, 0, 3, 4, hex(0x000000, 0.6));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_new_path(cr);
    arrow(cr);
    Pattern body =
        linear(0, 12, 0, 98, {{0, hex(0xb8f560)}, {0.5, hex(0x4cc22a)}, {1, hex(0x1f7a12)}});
    fillPreserve(cr, body);
    stroke(cr, hex(0x0e3a06), 5);
    cairo_new_path(cr);
    cairo_move_to(cr, 18, 40);
    cairo_line_to(cr, 48, 40);
    cairo_line_to(cr, 48, 24);
    cairo_line_to(cr, 70, 49);
    stroke(cr, hex(0xffffff, 0.5), 3);
    return c;
}

// --- Level buttons ---

// A padlock, small, for the top of a locked button.
void padlock(cairo_t* cr, double cx, double top) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, top + 11, 8, M_PI, 2 * M_PI);
    stroke(cr, hex(0x2a2a30), 7);
    cairo_new_path(cr);
    cairo_arc(cr, cx, top + 11, 8, M_PI, 2 * M_PI);
    stroke(cr, hex(0xc8ccd6), 3.5);
    cairo_new_path(cr);
    roundedRect(cr, cx - 13, top + 11, 26, 20, 4);
    Pattern body = linear(0, top + 11, 0, top + 31, {{0, hex(0xffe27a)}, {1, hex(0xc08a10)}});
    fillPreserve(cr, body);
    stroke(cr, hex(0x3a2804), 2.5);
    cairo_new_path(cr);
    cairo_arc(cr, cx, top + 19, 3, 0, 2 * M_PI);
    fill(cr, hex(0x3a2804));
}

// A rounded tile: open ones orange and lit, locked ones grey slate with a padlock. The pressed
// look is darker and sunk a little. Both keep a tray along the bottom for the stars.
Canvas drawLevelButton(bool open, bool pressed) {
    Canvas c(kButton, kButton);
    cairo_t* cr = c.cr();
    const double sink = pressed ? 3 : 0;
    auto tile = [&](cairo_t* k) { roundedRect(k, 6, 5 + sink, kButton - 12, kButton - 12, 22); };
    if (!pressed) softShadow(cr, kButton, kButton, tile, 0, 4, 4, hex(0x000000, 0.65));
    const Rgba face = open ? hex(0xf7a21b) : hex(0x7c8494);
    const double f = pressed ? 0.78 : 1.0;
    cairo_new_path(cr);
    tile(cr);
    Pattern body = linear(0, 5 + sink, 0, kButton - 7 + sink,
                          {{0, shade(shade(face, 1.35), f)},
                           {0.55, shade(face, f)},
                           {1, shade(shade(face, 0.6), f)}});
    fillPreserve(cr, body);
    stroke(cr, open ? hex(0x5a2a02) : hex(0x22262e), 5);
    // The gloss over the top half.
    cairo_new_path(cr);
    roundedRect(cr, 13, 11 + sink, kButton - 26, 40, 16);
    Pattern gloss = linear(0, 11 + sink, 0, 51 + sink,
                           {{0, hex(0xffffff, pressed ? 0.25 : 0.5)}, {1, hex(0xffffff, 0.0)}});
    fill(cr, gloss);
    // The star tray: its centre 25 points above the bottom edge, where the screen puts stars.
    cairo_new_path(cr);
    roundedRect(cr, 14, kButton - 25 - 17 + sink, kButton - 28, 34, 14);
    fill(cr, hex(0x000000, 0.28));
    if (!open) padlock(cr, kButton / 2.0, 8 + sink);
    return c;
}

// --- Stars ---

// A small gold star, each of the three tilted its own way so a row of them looks hand-placed.
Canvas drawSmallStar(int place) {
    constexpr int kS = 34;
    Canvas c(kS, kS);
    cairo_t* cr = c.cr();
    const double tilt = (place - 2) * 0.18;
    cairo_translate(cr, kS / 2.0, kS / 2.0 + 1);
    cairo_rotate(cr, tilt);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_new_path(cr);
    starPath(cr, 0, 0, place == 2 ? 15 : 14, 0.5);
    strokePreserve(cr, hex(0x5a2400), 3);
    Pattern body =
        radial(-4, -6, 0, 0, 0, 15, {{0, hex(0xfffbd0)}, {0.4, hex(0xffd62a)}, {1, hex(0xe08a00)}});
    fill(cr, body);
    return c;
}

}  // namespace

// --- Registration ---

void addLevelSelectAssets(AssetList& list) {
    addImage(list, "LevelSelect/LevelSelect.png", drawBackdrop);
    addImage(list, "LevelSelect/SelectRect.png", drawFrame);
    addImage(list, "LevelSelect/GoNext.png", drawArrow);
    addImage(list, "LevelSelect/ToPlaySelect.png", [] { return drawLevelButton(true, false); });
    addImage(list, "LevelSelect/ToPlay.png", [] { return drawLevelButton(true, true); });
    addImage(list, "LevelSelect/WaitPlaySelect.png", [] { return drawLevelButton(false, false); });
    addImage(list, "LevelSelect/WaitPlay.png", [] { return drawLevelButton(false, true); });
    for (int place = 1; place <= 3; ++place)
        addImage(list, "LevelSelect/Star_" + std::to_string(place) + ".png",
                 [place] { return drawSmallStar(place); });
}

}  // namespace assetgen
