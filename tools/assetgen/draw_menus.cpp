// The main menu and the mode select: the menu background, the "Pelmora" logo, the big start
// button, the three mode buttons with their captions (one of them coming soon) and the store
// button.
//
// Drawn at the size the game shows them, in design points (960 x 640; a 640 x 360 window shows
// it at 0.56), so the captions are big, bold and outlined. The start button is shown at 1.6 times
// its size, so it is drawn smaller.
//
// Index:
//   --- Lettering ---
//   --- Background ---
//   --- Logo ---
//   --- Buttons ---
//   --- Registration ---
#include <cmath>
#include <string>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/shared_pictures.h"

namespace assetgen {

namespace {

// --- Background ---

// A warm wooden wall lit from the middle, with whole fruit resting faintly along both sides.
// Drawn 720 high so that at the width of the screen it covers a 4:3 screen too; a wider screen
// shows less of its height (at 19.5:9 only from 139 to 581), so the fruit keep to the middle
// band at the sides, clear of the buttons in the corners and of the ones in the middle.
Canvas drawMenuBackground() {
    constexpr int kW = 960, kH = 720;
    Canvas c(kW, kH);
    shadePixels(c.surface(), [&](int x, int y) {
        const double nx = (x + 0.5 - kW / 2.0) / (kW / 2.0),
                     ny = (y + 0.5 - kH * 0.44) / (kH / 2.0);
        const double r = std::sqrt(nx * nx * 0.8 + ny * ny);
        const double grain = fbm(x * 0.004, y * 0.06, 4, 0x51ed) * 0.12;
        const double plank = std::fmod(y, 80.0) < 3 ? 0.55 : 1.0;
        const Rgba light = hex(0xc07a3a), dark = hex(0x3a1606);
        return shade(mix(light, dark, smoothstep(0.1, 1.4, r)), (0.92 + grain) * plank);
    });
    cairo_t* cr = c.cr();
    const int kinds[] = {1, 3, 5, 7, 2, 6};
    for (int i = 0; i < 6; ++i) {
        const bool left = i < 3;
        const int row = i % 3;
        const double x = left ? 58 + (row % 2) * 14 : kW - 58 - (row % 2) * 14;
        const double y = 262 + row * 92;
        paintPicture(cr, drawWholeFruit(kinds[i]), x, y, 0.72, 0.35 * (row - 1) * (left ? 1 : -1),
                     0.55);
    }
    return c;
}

// --- Logo ---

// "Pelmora" in big glossy letters, with a blade's streak under it and a cut fruit on the side.
Canvas drawLogo() {
    constexpr int kW = 600, kH = 190;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    // The slash: a thin bright crescent under the letters.
    cairo_new_path(cr);
    cairo_move_to(cr, 40, 150);
    cairo_curve_to(cr, 200, 185, 400, 185, 560, 130);
    cairo_curve_to(cr, 400, 168, 200, 168, 40, 150);
    softShadow(
        cr, kW, kH,
        [](cairo_t* k) {
            cairo_move_to(k, 40, 150);
            cairo_curve_to(k, 200, 185, 400, 185, 560, 130);
            cairo_curve_to(k, 400, 168, 200, 168, 40, 150);
        },
        0, 0, 6, hex(0xfff4b0, 0.9));
    cairo_new_path(cr);
    cairo_move_to(cr, 40, 150);
    cairo_curve_to(cr, 200, 185, 400, 185, 560, 130);
    cairo_curve_to(cr, 400, 168, 200, 168, 40, 150);
    fill(cr, hex(0xffffff));
    paintPicture(cr, drawWholeFruit(1), 545, 62, 0.85, 0.4);
    TextStyle t = panelLettering(118);
    t.fillStops = {{0, hex(0xfff6a0)}, {0.5, hex(0xffb020)}, {1, hex(0xe2500a)}};
    t.outline = hex(0x4a0a02);
    t.outlineWidth = 6;
    t.inner = hex(0xffffff, 0.7);
    t.innerWidth = 1.5;
    t.gloss = true;
    t.shadowDy = 6;
    drawText(cr, kW, kH, "Pelmora", 280, 84, t, -0.04);
    return c;
}

// --- Buttons ---

// The big start button: a green pill with "Play" (shown at 1.6 times this size). Its touch area
// is this size unscaled, so it is tall enough for a finger on the smallest phone.
Canvas drawStartButton() {
    Canvas c(160, 76);
    captionButton(c.cr(), 160, 76, 0, 0, 160, 76, "Play", hex(0x3cb82a), false, 40);
    return c;
}

// A mode button: a round tile of colour `face` with a picture in its upper part; its caption
// image is laid over the lower part by the screen.
Canvas drawModeButton(uint32_t face, int fruit, bool locked) {
    constexpr int kW = 220, kH = 220;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    auto tile = [](cairo_t* k) { roundedRect(k, 12, 10, 196, 196, 44); };
    softShadow(cr, kW, kH, tile, 0, 6, 6, hex(0x000000, 0.55));
    cairo_new_path(cr);
    tile(cr);
    const Rgba base = hex(face);
    Pattern p =
        linear(0, 10, 0, 206, {{0, shade(base, 1.35)}, {0.5, base}, {1, shade(base, 0.55)}});
    fillPreserve(cr, p);
    stroke(cr, hex(0x2a1204), 5);
    cairo_new_path(cr);
    roundedRect(cr, 20, 16, 180, 70, 36);
    fill(cr, hex(0xffffff, 0.18));
    if (fruit > 0) {
        paintPicture(cr, drawWholeFruit(fruit), 110, 86, 1.15, -0.3, locked ? 0.35 : 1.0);
    } else {
        paintPicture(cr, drawBombPicture(true), 110, 86, 1.0, 0.2);
    }
    if (locked) {
        // A padlock over the faded fruit.
        cairo_new_path(cr);
        cairo_arc(cr, 110, 74, 24, M_PI, 2 * M_PI);
        stroke(cr, hex(0x2a1204), 14);
        cairo_new_path(cr);
        cairo_arc(cr, 110, 74, 24, M_PI, 2 * M_PI);
        stroke(cr, hex(0xd8d8d8), 8);
        cairo_new_path(cr);
        roundedRect(cr, 78, 72, 64, 50, 10);
        fillPreserve(cr, hex(0xf0c030));
        stroke(cr, hex(0x2a1204), 4);
    }
    return c;
}

// The caption under a mode button: one or two words on a dark band, readable on any tile.
Canvas drawModeCaption(const std::string& text) {
    constexpr int kW = 200, kH = 64;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    roundedRect(cr, 4, 6, kW - 8, kH - 12, 18);
    fillPreserve(cr, hex(0x2a1204, 0.7));
    stroke(cr, hex(0xffe0a0, 0.6), 2);
    TextStyle t = panelLettering(40);
    const double w = measureText(text, t).first;
    if (w > kW - 24) t.sizePx *= (kW - 24) / w;
    drawText(cr, kW, kH, text, kW / 2.0, kH / 2.0, t);
    return c;
}

// The store button: a round purple button with a shopping bag.
Canvas drawStoreButton() {
    constexpr int kS = 88;
    Canvas c(kS, kS);
    cairo_t* cr = c.cr();
    DiscStyle disc;
    disc.face = hex(0x8a3ad0);
    glossyDisc(cr, kS, kS, kS / 2.0, kS / 2.0 - 1, 40, disc, [&] {
        auto bag = [](cairo_t* k) { roundedRect(k, 26, 36, 36, 30, 5); };
        cairo_new_path(cr);
        cairo_arc(cr, 44, 36, 10, M_PI, 2 * M_PI);
        stroke(cr, hex(0x2a1204), 8);
        cairo_new_path(cr);
        cairo_arc(cr, 44, 36, 10, M_PI, 2 * M_PI);
        stroke(cr, hex(0xffffff), 4);
        cairo_new_path(cr);
        bag(cr);
        fillPreserve(cr, hex(0xffffff));
        stroke(cr, hex(0x2a1204), 3);
    });
    return c;
}

}  // namespace

// --- Registration ---

void addMenuAssets(AssetList& list) {
    addImage(list, "GameMenu/GameMenuBg.png", drawMenuBackground);
    addImage(list, "GameMenu/MenuTitle.png", drawLogo);
    addImage(list, "GameMenu/GameState.png", drawStartButton);
    addImage(list, "GameSelect/Level.png", [] { return drawModeButton(0x2a86e0, 3, false); });
    addImage(list, "GameSelect/Classian.png", [] { return drawModeButton(0xe0602a, 1, false); });
    addImage(list, "GameSelect/WaitTo.png", [] { return drawModeButton(0x707070, 5, true); });
    addImage(list, "GameSelect/LevelTitle.png", [] { return drawModeCaption("Levels"); });
    addImage(list, "GameSelect/ClassTitle.png", [] { return drawModeCaption("Classic"); });
    addImage(list, "GameSelect/Comingsoon.png", [] { return drawModeCaption("Coming soon"); });
    addImage(list, "GameSelect/Store.png", drawStoreButton);
}

}  // namespace assetgen
