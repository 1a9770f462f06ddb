// Index: pause button / score digits / score title / life icon / play background / target row.
// Play-field head-up display and background: the pause button (normal and pressed), the score
// digit atlas, the score title, the target row's star, the life icon and the wooden play
// background.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/shared_pictures.h"

namespace assetgen {

void heartPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + 0.92 * s);
    cairo_curve_to(cr, cx - 0.3 * s, cy + 0.66 * s, cx - 1.0 * s, cy + 0.3 * s, cx - 1.0 * s,
                   cy - 0.28 * s);
    cairo_curve_to(cr, cx - 1.0 * s, cy - 0.78 * s, cx - 0.42 * s, cy - 1.02 * s, cx,
                   cy - 0.52 * s);
    cairo_curve_to(cr, cx + 0.42 * s, cy - 1.02 * s, cx + 1.0 * s, cy - 0.78 * s, cx + 1.0 * s,
                   cy - 0.28 * s);
    cairo_curve_to(cr, cx + 1.0 * s, cy + 0.3 * s, cx + 0.3 * s, cy + 0.66 * s, cx, cy + 0.92 * s);
    cairo_close_path(cr);
}

namespace {

// --- Pause button ---

// A round glossy orange button with two bars. Pressed: darker, lit from inside the rim, bars
// pushed down a pixel and no top gloss. The picture, and so the touch area, is a little larger
// than the disc: a finger-sized target on the smallest phone (44 points there).
Canvas drawPauseButton(bool pressed) {
    constexpr int kS = 76;
    Canvas c(kS, kS);
    cairo_t* cr = c.cr();
    const double cx = kS / 2.0, cy = kS / 2.0 - 0.5, r = 30;
    const Rgba base = pressed ? hex(0xc9731a) : hex(0xf7a21b);
    auto disc = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_arc(k, cx, cy, r, 0, 2 * M_PI);
    };
    softShadow(cr, kS, kS, disc, 0, pressed ? 1.0 : 2.5, 3, hex(0x000000, 0.55));
    // Rim: a dark ring with a light bevel.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    Pattern rim = linear(0, cy - r, 0, cy + r,
                         {{0, hex(0xfff1c9)}, {0.5, hex(0xd08a2a)}, {1, hex(0x5a2c06)}});
    fill(cr, rim);
    // Face.
    const double fr = r - 3;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, fr, 0, 2 * M_PI);
    Pattern face =
        radial(cx - 0.3 * fr, cy - 0.45 * fr, 0, cx, cy, fr,
               {{0, shade(base, pressed ? 1.15 : 1.5)}, {0.55, base}, {1, shade(base, 0.55)}});
    fill(cr, face);
    auto faceDisc = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_arc(k, cx, cy, fr, 0, 2 * M_PI);
    };
    if (pressed) {
        innerShadow(cr, kS, kS, faceDisc, 0, 3, 4, hex(0x3a1400, 0.75));
        // Warm glow from the inside of the rim: the button is held down.
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, fr, 0, 2 * M_PI);
        Pattern glow = radial(cx, cy, fr * 0.55, cx, cy, fr,
                              {{0, hex(0xffd27a, 0)}, {1, hex(0xffd27a, 0.35)}});
        fill(cr, glow);
    }
    // Two bars with a soft shadow.
    const double dy = pressed ? 1.2 : 0;
    auto bars = [&](cairo_t* k) {
        roundedRect(k, cx - 10.5, cy - 11 + dy, 7.5, 22, 2.5);
        roundedRect(k, cx + 3, cy - 11 + dy, 7.5, 22, 2.5);
    };
    softShadow(cr, kS, kS, bars, 0, 1.5, 2, hex(0x4a1f00, 0.6));
    cairo_new_path(cr);
    bars(cr);
    Pattern barFill =
        linear(0, cy - 11, 0, cy + 11,
               pressed ? std::initializer_list<Stop>{{0, hex(0xf2e6d6)}, {1, hex(0xcbb8a0)}}
                       : std::initializer_list<Stop>{{0, hex(0xffffff)}, {1, hex(0xf3e7d2)}});
    fill(cr, barFill);
    // Top gloss.
    if (!pressed) {
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, fr, 0, 2 * M_PI);
        cairo_clip(cr);
        cairo_new_path(cr);
        ellipse(cr, cx, cy - fr * 0.55, fr * 0.82, fr * 0.5);
        Pattern gloss = linear(0, cy - fr, 0, cy - fr * 0.1,
                               {{0, hex(0xffffff, 0.6)}, {1, hex(0xffffff, 0.0)}});
        fill(cr, gloss);
        cairo_restore(cr);
    }
    return c;
}

// --- Score digits ---

// '0' to '9' then ':' in cells of 17 x 29 pixels: warm yellow to orange with a dark outline, the
// colours of the play field's score.
Canvas drawScoreDigits() {
    TextStyle style;
    style.family = kPlainFont;
    style.bold = true;
    style.sizePx = 30;
    style.fillStops = {{0, hex(0xfffbd0)}, {0.35, hex(0xffe14a)}, {1, hex(0xff7a00)}};
    style.outline = hex(0x2a0c00);
    style.outlineWidth = 2.2;
    style.inner = hex(0xffa81e);
    style.innerWidth = 0.5;
    return drawDigitAtlas(17, 29, "0123456789:", style);
}

// --- Score title ---

// A juicy watermelon wedge: the picture the score digits sit beside.
Canvas drawScoreTitle() {
    Canvas c(60, 60);
    cairo_t* cr = c.cr();
    const double cx = 30, cy = 24, r = 26;
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -0.18);
    auto wedge = [&](cairo_t* k, double rr) {
        cairo_new_sub_path(k);
        cairo_move_to(k, -rr, 0);
        cairo_arc_negative(k, 0, 0, rr, M_PI, 0);
        cairo_close_path(k);
    };
    softShadow(
        cr, 60, 60, [&](cairo_t* k) { wedge(k, r); }, 0, 2.5, 3, hex(0x000000, 0.55));
    // Rind: dark green skin, pale inner band, red flesh.
    cairo_new_path(cr);
    wedge(cr, r);
    Pattern rind = linear(0, 0, 0, r, {{0, hex(0x3f9a2d)}, {1, hex(0x1c5a17)}});
    fill(cr, rind);
    cairo_new_path(cr);
    wedge(cr, r - 3.2);
    fill(cr, hex(0xd9f2b4));
    cairo_new_path(cr);
    wedge(cr, r - 5.5);
    Pattern flesh = radial(0, -2, 0, 0, 0, r - 5.5,
                           {{0, hex(0xff6b6b)}, {0.7, hex(0xf0323c)}, {1, hex(0xc81e2e)}});
    fill(cr, flesh);
    // Seeds.
    const double seeds[][2] = {{-11, 6}, {-3, 11}, {6, 8}, {13, 4}, {-1, 4}, {-7, 13}};
    for (const auto& s : seeds) {
        cairo_save(cr);
        cairo_translate(cr, s[0], s[1]);
        cairo_rotate(cr, std::atan2(s[1], s[0]));
        cairo_new_path(cr);
        ellipse(cr, 0, 0, 2.2, 1.3);
        fill(cr, hex(0x1d0f0a));
        cairo_restore(cr);
    }
    // Juicy top edge and highlight.
    cairo_new_path(cr);
    cairo_move_to(cr, -r + 5.5, 0.8);
    cairo_line_to(cr, r - 5.5, 0.8);
    stroke(cr, hex(0xffd0d0, 0.8), 1.4);
    specular(cr, -8, 5, 7, 2.6, 0.15, 0.55);
    cairo_new_path(cr);
    wedge(cr, r);
    stroke(cr, hex(0x10330c), 1.6);
    return c;
}

// --- Life icon ---

// One life: a glossy red heart.
Canvas drawLifeIcon() {
    Canvas c(52, 48);
    cairo_t* cr = c.cr();
    const double cx = 26, cy = 24, s = 21;
    softShadow(
        cr, 52, 48, [&](cairo_t* k) { heartPath(k, cx, cy, s); }, 0, 2.5, 3, hex(0x000000, 0.55));
    cairo_new_path(cr);
    heartPath(cr, cx, cy, s);
    Pattern body = radial(
        cx - 0.45 * s, cy - 0.5 * s, 0, cx, cy, 1.25 * s,
        {{0, hex(0xff8a8a)}, {0.4, hex(0xf0262f)}, {0.85, hex(0xa80c18)}, {1, hex(0x7a0610)}});
    fillPreserve(cr, body);
    stroke(cr, hex(0x4f0209), 2);
    // Reflected light low on the right, specular spot on the left lobe.
    cairo_save(cr);
    cairo_new_path(cr);
    heartPath(cr, cx, cy, s - 1);
    cairo_clip(cr);
    Pattern bounce = radial(cx + 0.5 * s, cy + 0.3 * s, 0, cx + 0.5 * s, cy + 0.3 * s, 0.6 * s,
                            {{0, hex(0xff9fa4, 0.4)}, {1, hex(0xff9fa4, 0)}});
    cairo_set_source(cr, bounce.get());
    cairo_paint(cr);
    cairo_restore(cr);
    specular(cr, cx - 0.5 * s, cy - 0.42 * s, 0.3 * s, 0.17 * s, -0.75, 0.9);
    specular(cr, cx + 0.5 * s, cy - 0.55 * s, 0.1 * s, 0.06 * s, 0.6, 0.6);
    return c;
}

// --- Play background ---

struct Knot {
    double x, y, r;
};

// A dark wooden board of horizontal planks: grain, knots, bevelled seams, nails at the board
// joints and a vignette, so the bright fruit stands out.
// 720 high, like the menus' backgrounds: at the screen's width it covers a 4:3 screen as well.
Canvas drawMainBackground() {
    constexpr int kW = 960, kH = 720, kPlankH = 144;
    constexpr int kPlanks = kH / kPlankH;
    Canvas c(kW, kH);
    Rng rng(0x70a11e5u);
    std::vector<Knot> knots[kPlanks];
    double joint[kPlanks];
    double tint[kPlanks];
    for (int p = 0; p < kPlanks; ++p) {
        joint[p] = rng.range(180, 780);
        tint[p] = rng.range(-0.08, 0.08);
        const int n = rng.integer(1, 2);
        for (int k = 0; k < n; ++k)
            knots[p].push_back({rng.range(60, 900), rng.range(35, 93), rng.range(7, 13)});
    }
    const Rgba light = hex(0x8b5a32), dark = hex(0x3d2312), deep = hex(0x1e1008);
    shadePixels(c.surface(), [&](int px, int py) {
        const int p = std::min(py / kPlankH, kPlanks - 1);
        const double u = px + 0.5, v = py - p * kPlankH + 0.5;
        const auto seed = static_cast<uint32_t>(17 + p * 31 + (u > joint[p] ? 7 : 0));
        // Grain: contour lines of a slowly wandering field, stretched along the plank.
        double f = v + 22 * fbm(u * 0.0045, v * 0.02, 3, seed);
        double knotShade = 0;
        for (const Knot& k : knots[p]) {
            const double dx = (u - k.x) * 0.55, dy = v - k.y;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double w = std::exp(-(d * d) / (k.r * k.r * 9));
            f = f * (1 - w) + (d * 1.4 + k.y) * w;
            knotShade = std::max(knotShade, std::exp(-(d * d) / (k.r * k.r)));
        }
        const double rings = 0.5 + 0.5 * std::sin(f * 0.55);
        const double fine = fbm(u * 0.02, v * 0.6, 3, seed + 5);
        double t = 0.45 + 0.22 * (rings - 0.5) + 0.25 * fine + tint[p];
        t -= 0.45 * knotShade;
        Rgba col = mix(dark, light, clamp01(t));
        // Seams between planks: a dark gap, a lit top bevel and a shaded bottom bevel.
        if (v < 2.5)
            col = mix(deep, col, v / 2.5 * 0.3);
        else if (v < 6)
            col = shade(col, 1.0 + 0.12 * (6 - v) / 3.5);
        else if (v > kPlankH - 5)
            col = shade(col, 1.0 - 0.35 * (v - (kPlankH - 5)) / 5);
        // Board joint inside the plank.
        const double dj = std::fabs(u - joint[p]);
        if (dj < 1.5)
            col = mix(deep, col, 0.25);
        else if (dj < 4)
            col = shade(col, u > joint[p] ? 1.06 : 0.8);
        // Vignette.
        const double nx = (u - kW / 2.0) / (kW / 2.0), ny = (py + 0.5 - kH / 2.0) / (kH / 2.0);
        const double rr = std::sqrt(nx * nx * 0.8 + ny * ny);
        col = shade(col, 1.0 - 0.55 * smoothstep(0.35, 1.25, rr));
        col = shade(col, 0.92);
        return col;
    });
    // Nails either side of each board joint.
    cairo_t* cr = c.cr();
    for (int p = 0; p < kPlanks; ++p) {
        for (double side : {-12.0, 12.0}) {
            for (double vy : {26.0, kPlankH - 26.0}) {
                const double nx = joint[p] + side, ny = p * kPlankH + vy;
                softShadow(
                    cr, kW, kH,
                    [&](cairo_t* k) {
                        cairo_new_sub_path(k);
                        cairo_arc(k, nx, ny, 4, 0, 2 * M_PI);
                    },
                    1, 1.5, 2, hex(0x000000, 0.6));
                cairo_new_path(cr);
                cairo_arc(cr, nx, ny, 4, 0, 2 * M_PI);
                Pattern head =
                    radial(nx - 1.5, ny - 1.5, 0, nx, ny, 4,
                           {{0, hex(0xb8b0a4)}, {0.6, hex(0x6a625a)}, {1, hex(0x2c2824)}});
                fill(cr, head);
            }
        }
    }
    return c;
}

// --- Target row ---

// One star of the level's target row under the score: the end panel's gold star, small. The
// play scene darkens it while the star is not yet earned.
Canvas drawTargetStar() {
    constexpr int kS = 32;
    Canvas c(kS, kS);
    goldStar(c.cr(), kS, kS, kS / 2.0, kS / 2.0 + 0.5, 13.5);
    return c;
}

}  // namespace

void addHudAssets(AssetList& list) {
    addImage(list, "PauseScene/PauseBt.png", [] { return drawPauseButton(false); });
    addImage(list, "PauseScene/PauseBtSelect.png", [] { return drawPauseButton(true); });
    addImage(list, "fonts/GameScore.png", drawScoreDigits);
    addImage(list, "GameMain/SceneTitle.png", drawScoreTitle);
    addImage(list, "Player/PlayerHp/PlayerHp.png", drawLifeIcon);
    addImage(list, "GameMain/MainBg.png", drawMainBackground);
    addImage(list, "GameMain/TargetStar.png", drawTargetStar);
}

}  // namespace assetgen
