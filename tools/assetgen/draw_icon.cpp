// The game's icon: a watermelon cut in two by the blade, its halves drifting apart along a bright
// streak, on a rounded tile of the menus' warm wood. Written at the desktop's usual sizes under
// icons/hicolor/<n>x<n>/apps/pelmora.png, the layout the desktop's icon theme uses, so an install
// copies the folder as it is; the window shows the 128-pixel one.
//
// Every size is drawn on its own from the same 256-unit layout rather than shrunk from the
// largest, so the small ones keep crisp outlines.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/shared_pictures.h"

namespace assetgen {

namespace {

constexpr double kUnits = 256;  // the layout's side; a size-n icon scales it by n / 256
// 192 and 512 are the sizes a phone's home screen asks of the web page.
constexpr int kSizes[] = {48, 64, 128, 192, 256, 512};

// The tile's outline, with room around it for its shadow.
void tilePath(cairo_t* cr) {
    roundedRect(cr, 14, 12, 228, 228, 52);
}

// Warm planks, lighter in the middle, like the menu wall.
void paintTile(Canvas& c, double s) {
    cairo_t* cr = c.cr();
    const int px = c.width();
    softShadow(cr, px, px, tilePath, 0, 4, std::max(1, static_cast<int>(std::lround(5 * s))),
               hex(0x000000, 0.6));
    Canvas wood(px, px);
    shadePixels(wood.surface(), [&](int x, int y) {
        const double ux = (x + 0.5) / s, uy = (y + 0.5) / s;
        const double nx = (ux - 128) / 128, ny = (uy - 110) / 128;
        const double r = std::sqrt(nx * nx + ny * ny);
        const double grain = fbm(ux * 0.012, uy * 0.16, 4, 0x1c0e) * 0.12;
        const double plank = std::fmod(uy - 12, 57.0) < 2.2 ? 0.6 : 1.0;
        return shade(mix(hex(0xd08840), hex(0x4a1c08), smoothstep(0.05, 1.25, r)),
                     (0.94 + grain) * plank);
    });
    cairo_save(cr);
    cairo_new_path(cr);
    tilePath(cr);
    cairo_clip(cr);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, wood.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    innerShadow(cr, px, px, tilePath, 0, 5, std::max(1, static_cast<int>(std::lround(6 * s))),
                hex(0x1a0800, 0.7));
    cairo_restore(cr);
    cairo_new_path(cr);
    tilePath(cr);
    stroke(cr, hex(0x2a1204), 5);
    cairo_new_path(cr);
    roundedRect(cr, 19, 17, 218, 218, 47);
    stroke(cr, hex(0xffd9a0, 0.35), 2);
}

// The blade's streak along the cut: a thin crescent from (x0, y0) to (x1, y1), bowed by `bow`
// units to the left of its direction, widest in the middle.
void streakPath(cairo_t* cr, double x0, double y0, double x1, double y1, double bow, double width) {
    const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    const double nx = dy / len, ny = -dx / len;
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    cairo_move_to(cr, x0, y0);
    cairo_curve_to(cr, mx - dx / 4 + nx * (bow + width), my - dy / 4 + ny * (bow + width),
                   mx + dx / 4 + nx * (bow + width), my + dy / 4 + ny * (bow + width), x1, y1);
    cairo_curve_to(cr, mx + dx / 4 + nx * bow, my + dy / 4 + ny * bow, mx - dx / 4 + nx * bow,
                   my - dy / 4 + ny * bow, x0, y0);
    cairo_close_path(cr);
}

Canvas drawIcon(int size) {
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    const double s = size / kUnits;
    cairo_scale(cr, s, s);
    paintTile(c, s);

    // The halves turned so that the cut runs from the upper right to the lower left, each
    // pushed away from it: the moment just after the slice.
    constexpr double kFruitScale = 1.5;  // play-field sizes to layout units
    constexpr double kTurn = 0.62;       // radians; the cut's lean from upright
    constexpr double kApart = 19;        // each half's shift off the cut, in units
    constexpr double kCx = 128, kCy = 130;
    const double ox = std::cos(kTurn) * kApart, oy = std::sin(kTurn) * kApart;
    const Canvas left = drawFruitHalf(8, 2, kFruitScale * s);
    const Canvas right = drawFruitHalf(8, 3, kFruitScale * s);
    // The halves also slide a little along the cut, the way the blade dragged them.
    const double ux = -std::sin(kTurn), uy = std::cos(kTurn);  // along the cut, downwards
    constexpr double kSlide = 7;
    paintPicture(cr, left, kCx - ox - ux * kSlide, kCy - oy - uy * kSlide, 1 / s, kTurn - 0.08);
    paintPicture(cr, right, kCx + ox + ux * kSlide, kCy + oy + uy * kSlide, 1 / s, kTurn + 0.08);

    // Juice thrown off both ends of the cut.
    Rng rng(0x1c0);
    for (int end : {-1, 1}) {
        for (int i = 0; i < 4; ++i) {
            const double along = end * rng.range(66, 96), side = rng.range(-14, 14);
            const double x = kCx + ux * along + std::cos(kTurn) * side;
            const double y = kCy + uy * along + std::sin(kTurn) * side;
            const double r = rng.range(3.2, 6.5);
            cairo_new_path(cr);
            cairo_arc(cr, x, y, r, 0, 2 * M_PI);
            fillPreserve(cr, hex(0xe8202c));
            stroke(cr, hex(0x5a0610), 1.6);
            cairo_new_path(cr);
            cairo_arc(cr, x - r * 0.35, y - r * 0.35, r * 0.35, 0, 2 * M_PI);
            fill(cr, hex(0xffffff, 0.7));
        }
    }

    // The streak, longer than the fruit, with a cold glow around a white core.
    const double x0 = kCx - ux * 122, y0 = kCy - uy * 122;
    const double x1 = kCx + ux * 122, y1 = kCy + uy * 122;
    auto streak = [&](cairo_t* k) { streakPath(k, x0, y0, x1, y1, -4, 11); };
    softShadow(cr, size, size, streak, 0, 0, std::max(1, static_cast<int>(std::lround(7 * s))),
               hex(0x8ad8ff, 0.95));
    cairo_new_path(cr);
    streak(cr);
    fill(cr, hex(0xffffff));
    return c;
}

}  // namespace

void addIconAssets(AssetList& list) {
    for (int size : kSizes) {
        const std::string side = std::to_string(size);
        addImage(list, "icons/hicolor/" + side + "x" + side + "/apps/pelmora.png",
                 [size] { return drawIcon(size); });
    }
}

}  // namespace assetgen
