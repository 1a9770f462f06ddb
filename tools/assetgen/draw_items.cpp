// The item bar: six round item icons that say at a glance what each item does, the "+" badge a
// button shows when none is in stock, and the big digits of the stock counts.
//
// Each icon is a glossy disc with a gold rim, one colour per item, and its symbol kept to the
// lower left of the face: the stock count and the "+" badge sit on the upper right of the button.
//
// Index:
//   --- Symbols ---
//   --- Icons ---
//   --- Badge and digits ---
//   --- Registration ---
#include <cmath>
#include <string>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/shared_pictures.h"

namespace assetgen {

namespace {

constexpr int kIconSize = 100;     // pixels of the item bar's picture
constexpr double kIconUnits = 92;  // the icon is drawn in these units, scaled to the picture
constexpr double kIconR = 42;

// --- Symbols ---

// Outlined lettering for the short texts on the icons ("x2", "+15").
TextStyle iconLettering(double sizePx, uint32_t top, uint32_t bottom, uint32_t outline) {
    TextStyle t;
    t.family = kPlainFont;
    t.sizePx = sizePx;
    t.fillStops = {{0, hex(top)}, {1, hex(bottom)}};
    t.outline = hex(outline);
    t.outlineWidth = 3;
    t.shadow = hex(0x000000, 0.45);
    t.shadowDy = 2;
    return t;
}

// 1: a glossy red heart, the life the item gives back.
// `px` is the canvas size in pixels, which bounds the shadows.
void heartSymbol(cairo_t* cr, int px, double cx, double cy, double s) {
    softShadow(
        cr, px, px, [&](cairo_t* k) { heartPath(k, cx, cy, s); }, 0, 2, 2, hex(0x000000, 0.5));
    cairo_new_path(cr);
    heartPath(cr, cx, cy, s);
    Pattern body = radial(cx - 0.45 * s, cy - 0.5 * s, 0, cx, cy, 1.25 * s,
                          {{0, hex(0xff9a9a)}, {0.4, hex(0xf0262f)}, {1, hex(0x8a0812)}});
    fillPreserve(cr, body);
    stroke(cr, hex(0x4f0209), 2.2);
    specular(cr, cx - 0.5 * s, cy - 0.42 * s, 0.3 * s, 0.17 * s, -0.75, 0.9);
}

// 4: a rounded shield with a bright border and a star boss.
void shieldPath(cairo_t* cr, double cx, double top, double w, double h) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, top);
    cairo_curve_to(cr, cx + w * 0.25, top + h * 0.08, cx + w * 0.4, top + h * 0.08, cx + w * 0.5,
                   top + h * 0.04);
    cairo_curve_to(cr, cx + w * 0.52, top + h * 0.5, cx + w * 0.3, top + h * 0.82, cx, top + h);
    cairo_curve_to(cr, cx - w * 0.3, top + h * 0.82, cx - w * 0.52, top + h * 0.5, cx - w * 0.5,
                   top + h * 0.04);
    cairo_curve_to(cr, cx - w * 0.4, top + h * 0.08, cx - w * 0.25, top + h * 0.08, cx, top);
    cairo_close_path(cr);
}

void shieldSymbol(cairo_t* cr, int px, double cx, double top, double w, double h) {
    softShadow(
        cr, px, px, [&](cairo_t* k) { shieldPath(k, cx, top, w, h); }, 0, 2, 2, hex(0x000000, 0.6));
    cairo_new_path(cr);
    shieldPath(cr, cx, top, w, h);
    Pattern rim = linear(cx - w / 2, top, cx + w / 2, top + h,
                         {{0, hex(0xffffff)}, {0.5, hex(0xc9d6e8)}, {1, hex(0x6a7a94)}});
    fill(cr, rim);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, top + h * 0.5);
    cairo_scale(cr, 0.78, 0.8);
    cairo_translate(cr, -cx, -(top + h * 0.5));
    shieldPath(cr, cx, top, w, h);
    cairo_restore(cr);
    Pattern face =
        linear(0, top, 0, top + h, {{0, hex(0x6fc6ff)}, {0.5, hex(0x1f78d8)}, {1, hex(0x0c3d8a)}});
    fill(cr, face);
    cairo_new_path(cr);
    starPath(cr, cx, top + h * 0.46, w * 0.22);
    fillPreserve(cr, hex(0xfff3b0));
    stroke(cr, hex(0x6a4a00), 1.2);
    cairo_new_path(cr);
    shieldPath(cr, cx, top, w, h);
    stroke(cr, hex(0x1c2638), 2);
    specular(cr, cx - w * 0.2, top + h * 0.25, w * 0.14, h * 0.1, -0.8, 0.7);
}

}  // namespace

void clockSymbol(cairo_t* cr, int canvasW, int canvasH, double cx, double cy, double r) {
    auto body = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_arc(k, cx, cy, r, 0, 2 * M_PI);
        roundedRect(k, cx - r * 0.22, cy - r * 1.32, r * 0.44, r * 0.32, 2);
    };
    softShadow(cr, canvasW, canvasH, body, 0, r * 0.1, 2, hex(0x000000, 0.55));
    cairo_new_path(cr);
    roundedRect(cr, cx - r * 0.22, cy - r * 1.32, r * 0.44, r * 0.32, 2);
    fillPreserve(cr, hex(0xd8dde6));
    stroke(cr, hex(0x2a3240), r * 0.08);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    Pattern case_ = linear(0, cy - r, 0, cy + r, {{0, hex(0xffffff)}, {1, hex(0x8d97a8)}});
    fillPreserve(cr, case_);
    stroke(cr, hex(0x2a3240), r * 0.1);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r * 0.8, 0, 2 * M_PI);
    fill(cr, hex(0xfffdf4));
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        const double r0 = i % 3 == 0 ? r * 0.56 : r * 0.66;
        cairo_new_path(cr);
        cairo_move_to(cr, cx + r0 * std::cos(a), cy + r0 * std::sin(a));
        cairo_line_to(cr, cx + r * 0.74 * std::cos(a), cy + r * 0.74 * std::sin(a));
        stroke(cr, hex(0x2a3240), r * (i % 3 == 0 ? 0.1 : 0.06));
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy - r * 0.6);
    stroke(cr, hex(0x1a1f2a), r * 0.12);
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + r * 0.42, cy + r * 0.18);
    stroke(cr, hex(0xd8261e), r * 0.1);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r * 0.11, 0, 2 * M_PI);
    fill(cr, hex(0x1a1f2a));
}

namespace {

// A small green "+" in a white ring: "more of it".
void plusMark(cairo_t* cr, int px, double cx, double cy, double r) {
    softShadow(
        cr, px, px,
        [&](cairo_t* k) {
            cairo_new_sub_path(k);
            cairo_arc(k, cx, cy, r, 0, 2 * M_PI);
        },
        0, 1.5, 2, hex(0x000000, 0.55));
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    fillPreserve(cr, hex(0xffffff));
    stroke(cr, hex(0x1d4a0c), 1.6);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r - 2.5, 0, 2 * M_PI);
    Pattern g = linear(0, cy - r, 0, cy + r, {{0, hex(0x9af26a)}, {1, hex(0x2f9a1a)}});
    fill(cr, g);
    const double a = r * 0.55, b = r * 0.18;
    cairo_new_path(cr);
    cairo_rectangle(cr, cx - a, cy - b, 2 * a, 2 * b);
    cairo_rectangle(cr, cx - b, cy - a, 2 * b, 2 * a);
    fill(cr, hex(0xffffff));
}

// --- Icons ---

struct IconLook {
    uint32_t face;  // colour of the disc under the symbol
};

// One colour per item, so the six buttons are told apart before their symbols are read.
constexpr IconLook kIconLooks[7] = {
    {0x000000},  // unused
    {0xf6c2d4},  // 1 extra life: pink under the red heart
    {0x8a3ad0},  // 2 double score: violet under gold "x2"
    {0x2a8fe0},  // 3 slow motion: ice blue under the snowflake
    {0x3aa44a},  // 4 bomb immunity: green under the shield
    {0xf08a1e},  // 5 more fruit: orange under the fruit
    {0x1fa6a0},  // 6 extra time: teal under the clock
};

}  // namespace

Canvas drawItemIcon(int item) {
    return drawItemIcon(item, kIconSize);
}

Canvas drawItemIcon(int item, int px) {
    Canvas c(px, px);
    cairo_t* cr = c.cr();
    cairo_scale(cr, px / kIconUnits, px / kIconUnits);
    const double cx = kIconUnits / 2.0, cy = kIconUnits / 2.0 - 1;
    DiscStyle disc;
    disc.face = hex(kIconLooks[item].face);
    disc.rimLight = hex(0xfff6c4);
    disc.rimMid = hex(0xe0a824);
    disc.rimDark = hex(0x6a3a04);
    glossyDisc(cr, px, px, cx, cy, kIconR, disc, [&] {
        switch (item) {
            case 1:
                heartSymbol(cr, px, cx - 1, cy + 2, 25);
                break;
            case 2:
                drawText(cr, px, px, "x2", cx - 5, cy + 6,
                         iconLettering(40, 0xfff8c0, 0xffa000, 0x3a0a4a));
                break;
            case 3: {
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                Canvas glow(static_cast<int>(kIconUnits), static_cast<int>(kIconUnits));
                setColor(glow.cr(), hex(0xcff2ff, 0.9));
                cairo_set_line_cap(glow.cr(), CAIRO_LINE_CAP_ROUND);
                snowflake(glow.cr(), cx, cy, 30, 8);
                blur(glow.surface(), 3);
                paintPicture(cr, glow, cx, cy, 1);
                setColor(cr, hex(0x0c3a78));
                snowflake(cr, cx, cy, 30, 6.5);
                setColor(cr, hex(0xffffff));
                snowflake(cr, cx, cy, 29, 3.5);
                break;
            }
            case 4:
                paintPicture(cr, drawBombPicture(false), cx - 10, cy - 10, 0.56);
                shieldSymbol(cr, px, cx + 8, cy - 12, 46, 54);
                break;
            case 5:
                paintPicture(cr, drawWholeFruit(2), cx + 12, cy - 10, 0.42, 0.4);
                paintPicture(cr, drawWholeFruit(7), cx - 7, cy + 4, 0.56);
                plusMark(cr, px, cx + 20, cy + 20, 13);
                break;
            case 6:
                clockSymbol(cr, px, px, cx - 4, cy - 9, 18);
                drawText(cr, px, px, "+15", cx + 1, cy + 21,
                         iconLettering(30, 0xffffff, 0xb8ff6a, 0x0c3a20));
                break;
            default:
                break;
        }
    });
    return c;
}

namespace {

// --- Badge and digits ---

// The mark of an item with none in stock: a "+" that says "get more", on the button's corner.
Canvas drawAddBadge() {
    Canvas c(44, 44);
    cairo_t* cr = c.cr();
    DiscStyle disc;
    disc.face = hex(0x3cc21e);
    disc.rimLight = hex(0xffffff);
    disc.rimMid = hex(0xe8f0e0);
    disc.rimDark = hex(0x8a9a80);
    disc.rimWidth = 3;
    glossyDisc(cr, 44, 44, 22, 21, 19, disc, [&] {
        auto cross = [](cairo_t* k) {
            roundedRect(k, 11, 17.5, 22, 7, 2);
            roundedRect(k, 18.5, 10, 7, 22, 2);
        };
        softShadow(cr, 44, 44, cross, 0, 1.5, 1, hex(0x0a3a00, 0.7));
        cairo_new_path(cr);
        cross(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        fill(cr, hex(0xffffff));
    });
    return c;
}

// The stock count on an item button: white digits with a heavy dark outline, readable over any
// icon colour.
Canvas drawPropDigits() {
    TextStyle style;
    style.family = kPlainFont;
    style.bold = true;
    style.sizePx = 48;
    style.fillStops = {{0, hex(0xffffff)}, {0.6, hex(0xfff4c8)}, {1, hex(0xffc83a)}};
    style.outline = hex(0x2a0c00);
    style.outlineWidth = 3.4;
    style.inner = hex(0xffe08a);
    style.innerWidth = 0.6;
    return drawDigitAtlas(36, 46, "0123456789", style);
}

}  // namespace

// --- Registration ---

void addItemAssets(AssetList& list) {
    for (int item = 1; item <= 6; ++item)
        addImage(list, "GameItem/Item_" + std::to_string(item) + ".png",
                 [item] { return drawItemIcon(item); });
    addImage(list, "GameItem/Add.png", drawAddBadge);
    addImage(list, "fonts/PropNum.png", drawPropDigits);
}

}  // namespace assetgen
