// Play-field effects: juice stains per fruit, the white droplet the juice sprays tint, the three
// combo banners, the bomb blast flash and the frozen-screen overlay. The spray definitions that
// use the droplet are hand-written under resources/GameEffect/.
//
// Index:
//   --- Juice ---
//   --- Combo banners ---
//   --- Bomb blast ---
//   --- Frozen screen ---
//   --- Registration ---
#include <algorithm>
#include <cmath>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/shared_pictures.h"

namespace assetgen {

void snowflake(cairo_t* cr, double x, double y, double r, double width) {
    for (int i = 0; i < 6; ++i) {
        const double a = M_PI * i / 3;
        cairo_new_path(cr);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
        for (double t : {0.45, 0.7}) {
            const double bx = x + r * t * std::cos(a), by = y + r * t * std::sin(a);
            for (double s : {-1.0, 1.0}) {
                cairo_move_to(cr, bx, by);
                cairo_line_to(cr, bx + r * 0.28 * std::cos(a + s * M_PI / 3),
                              by + r * 0.28 * std::sin(a + s * M_PI / 3));
            }
        }
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    }
}

namespace {

// --- Juice ---

// Juice colour of each fruit kind 1..8: green (kiwi, lime), yellow (banana, pineapple, mango),
// red (strawberry, apple, watermelon).
Rgba juiceColor(int kind) {
    static const uint32_t kColors[] = {0x6cc41e, 0x9ad630, 0xf6dc4a, 0xffc81a,
                                       0xffa41c, 0xe0142a, 0xd42230, 0xf0304a};
    return hex(kColors[std::clamp(kind, 1, 8) - 1]);
}

// A splash stain: a lumpy central pool with a few arms thrown outwards, droplets at the end of the
// arms and scattered spots, wetter (more opaque, darker) at the edges like drying juice.
Canvas drawJuiceStain(int kind) {
    constexpr int kSize = 112;
    Canvas c(kSize, kSize);
    cairo_t* cr = c.cr();
    const double cx = kSize / 2.0, cy = kSize / 2.0;
    const Rgba juice = juiceColor(kind);
    Rng rng(0x1ce0 + kind * 7919);

    struct Arm {
        double angle, len, width;
    };
    std::vector<Arm> arms;
    const int armCount = rng.integer(4, 6);
    const double turn = rng.range(0, 2 * M_PI);
    for (int i = 0; i < armCount; ++i)
        arms.push_back({turn + 2 * M_PI * (i + rng.range(-0.35, 0.35)) / armCount, rng.range(5, 22),
                        rng.range(0.07, 0.17)});
    const auto noiseSeed = static_cast<uint32_t>(kind * 13 + 5);
    auto radius = [&](double t) {
        double r =
            21 * (1 + 0.24 * fbm(std::cos(t) * 2.2 + 5, std::sin(t) * 2.2 + 5, 4, noiseSeed));
        for (const Arm& a : arms) {
            const double d = wrapAngle(t - a.angle);
            r += a.len * std::exp(-(d * d) / (a.width * a.width));
        }
        return r;
    };
    struct Drop {
        double x, y, r;
    };
    // Lobes that break up the round pool, then droplets trailing off the arms, then spots.
    std::vector<Drop> lobes;
    const int lobeCount = rng.integer(3, 4);
    for (int i = 0; i < lobeCount; ++i) {
        const double t = rng.range(0, 2 * M_PI), d = rng.range(13, 20);
        lobes.push_back({cx + d * std::cos(t), cy + d * std::sin(t), rng.range(7, 12)});
    }
    auto pool = [&](cairo_t* k) {
        std::vector<std::pair<double, double>> pts;
        for (int i = 0; i < 120; ++i) {
            const double t = 2 * M_PI * i / 120;
            pts.emplace_back(cx + radius(t) * std::cos(t), cy + radius(t) * std::sin(t));
        }
        smoothClosed(k, pts);
        for (const Drop& l : lobes) {
            cairo_new_sub_path(k);
            cairo_arc(k, l.x, l.y, l.r, 0, 2 * M_PI);
        }
    };
    std::vector<Drop> drops;
    for (const Arm& a : arms) {
        double d = 21 + a.len + rng.range(3, 7), size = rng.range(2.4, 4.2);
        const int trail = rng.integer(1, 3);
        for (int j = 0; j < trail && d < 52; ++j) {
            const double t = a.angle + rng.range(-0.06, 0.06);
            drops.push_back({cx + d * std::cos(t), cy + d * std::sin(t), size});
            d += size * 2 + rng.range(2, 5);
            size *= rng.range(0.5, 0.75);
        }
    }
    for (int i = 0; i < 10; ++i) {
        const double t = rng.range(0, 2 * M_PI), d = rng.range(28, 50);
        drops.push_back({cx + d * std::cos(t), cy + d * std::sin(t), rng.range(0.7, 2.0)});
    }
    auto shape = [&](cairo_t* k) {
        cairo_set_fill_rule(k, CAIRO_FILL_RULE_WINDING);
        pool(k);
        for (const Drop& d : drops) {
            cairo_new_sub_path(k);
            cairo_arc(k, d.x, d.y, d.r, 0, 2 * M_PI);
        }
    };

    cairo_push_group(cr);
    cairo_new_path(cr);
    shape(cr);
    // Strong juice colour that still lets the wood show through the middle of the pool.
    Pattern body = radial(cx - 6, cy - 6, 0, cx, cy, 56,
                          {{0, withAlpha(juice, 0.74)},
                           {0.45, withAlpha(shade(juice, 0.92), 0.84)},
                           {1, withAlpha(shade(juice, 0.68), 0.94)}});
    fill(cr, body);
    // Darker rim: the shape, less a blurred copy of itself, so only its edge band is left and
    // overlapping lobes show no seams.
    {
        Canvas rim(kSize, kSize), inner(kSize, kSize);
        shape(rim.cr());
        fill(rim.cr(), withAlpha(shade(juice, 0.45), 0.75));
        shape(inner.cr());
        fill(inner.cr(), hex(0x000000, 1));
        blur(inner.surface(), 3);
        cairo_set_operator(rim.cr(), CAIRO_OPERATOR_DEST_OUT);
        cairo_set_source_surface(rim.cr(), inner.surface(), 0, 0);
        cairo_paint(rim.cr());
        cairo_set_source_surface(cr, rim.surface(), 0, 0);
        cairo_paint(cr);
    }
    // Wet glints on the pool and the larger drops.
    specular(cr, cx - 9, cy - 10, 9, 4, -0.5, 0.35);
    specular(cr, cx + 8, cy + 6, 4, 2, -0.5, 0.2);
    for (const Drop& d : drops)
        if (d.r > 2)
            specular(cr, d.x - d.r * 0.3, d.y - d.r * 0.35, d.r * 0.45, d.r * 0.28, -0.5, 0.45);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.96);
    return c;
}

// A soft round droplet in white and light grey so the particle colour tints it, lit from the
// upper left.
Canvas drawDroplet() {
    Canvas c(24, 24);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_arc(cr, 12, 12, 11.5, 0, 2 * M_PI);
    Pattern halo =
        radial(12, 12, 7, 12, 12, 11.5, {{0, hex(0xffffff, 0.6)}, {1, hex(0xffffff, 0)}});
    fill(cr, halo);
    cairo_new_path(cr);
    cairo_arc(cr, 12, 12, 8.5, 0, 2 * M_PI);
    Pattern body = radial(9.5, 9, 0, 12, 12, 8.5,
                          {{0, hex(0xffffff)}, {0.55, hex(0xf2f2f2)}, {1, hex(0xc8c8c8)}});
    fill(cr, body);
    specular(cr, 9.5, 8.5, 3, 1.8, -0.6, 0.9);
    return c;
}

// --- Combo banners ---

struct BannerStyle {
    const char* text;
    uint32_t top, mid, bottom;  // fill gradient
    uint32_t outline;
    uint32_t glow;
    double sizePx;
};

// Bold outlined lettering with a gradient, a gloss, a glow, and letters that bob up and down and
// tilt a little each, for a playful look.
Canvas drawBanner(const BannerStyle& b) {
    TextStyle style;
    style.family = kTitleFont;
    style.sizePx = b.sizePx;
    style.fillStops = {{0, hex(b.top)}, {0.45, hex(b.mid)}, {1, hex(b.bottom)}};
    style.outline = hex(b.outline);
    style.outlineWidth = 4.5;
    style.inner = hex(0xffffff, 0.9);
    style.innerWidth = 1.6;
    style.glow = hex(b.glow, 0.85);
    style.glowRadius = 10;
    style.shadow = hex(0x000000, 0.5);
    style.shadowDy = 4;
    style.gloss = true;

    // Lay the letters out one by one with their own advance.
    struct Letter {
        std::string ch;
        double x, dy, angle;
    };
    std::vector<Letter> letters;
    double pen = 0, top = 1e9, bottom = -1e9;
    {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* m = cairo_create(s);
        const std::string text = b.text;
        for (size_t i = 0; i < text.size(); ++i) {
            const std::string ch(1, text[i]);
            PangoLayout* layout = makeTextLayout(m, ch, style);
            PangoRectangle ink, logical;
            pango_layout_get_extents(layout, &ink, &logical);
            g_object_unref(layout);
            const double dy = -3.5 * std::sin(i * 0.9);
            letters.push_back({ch, pen, dy, (i % 2 == 0 ? -1 : 1) * 0.05});
            pen += logical.width / double(PANGO_SCALE) * 0.96;
            top = std::min(top, ink.y / double(PANGO_SCALE) + dy);
            bottom = std::max(bottom, (ink.y + ink.height) / double(PANGO_SCALE) + dy);
        }
        cairo_destroy(m);
        cairo_surface_destroy(s);
    }
    const double pad = style.outlineWidth + style.glowRadius * 1.5 + 6;
    const int w = static_cast<int>(std::ceil(pen + 2 * pad));
    const int h = static_cast<int>(std::ceil(bottom - top + 2 * pad + style.shadowDy));
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const double ox = pad, oy = pad - top;
    cairo_translate(cr, ox, oy);
    auto path = [&](cairo_t* k) {
        for (const Letter& l : letters) {
            PangoLayout* layout = makeTextLayout(k, l.ch, style);
            PangoRectangle ink, logical;
            pango_layout_get_extents(layout, &ink, &logical);
            const double lw = logical.width / double(PANGO_SCALE);
            const double midY = (ink.y + ink.height / 2.0) / PANGO_SCALE;
            cairo_save(k);
            cairo_translate(k, l.x + lw / 2, l.dy + midY);
            cairo_rotate(k, l.angle);
            cairo_move_to(k, -lw / 2, -midY);
            pango_cairo_layout_path(k, layout);
            cairo_restore(k);
            g_object_unref(layout);
        }
    };
    paintStyledPath(cr, w, h, path, top, bottom, style);
    return c;
}

// --- Bomb blast ---

// A white-hot flash with rays and sparks, centred on the picture and fading out well before its
// edges, so it can be placed anywhere on the screen.
Canvas drawBlast() {
    constexpr int kW = 960, kH = 640;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    const double cx = kW / 2.0, cy = kH / 2.0;
    Rng rng(0xb00b);
    cairo_push_group(cr);
    // Rays.
    Pattern rayFill = radial(cx, cy, 0, cx, cy, 480,
                             {{0, hex(0xffffff, 0.95)},
                              {0.25, hex(0xfff4b0, 0.8)},
                              {0.6, hex(0xffc040, 0.4)},
                              {1, hex(0xff8000, 0)}});
    for (int i = 0; i < 30; ++i) {
        const double a = 2 * M_PI * (i + rng.range(-0.25, 0.25)) / 30;
        const double half = rng.range(0.025, 0.06);
        const double len = rng.range(300, 520);
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + len * std::cos(a - half), cy + len * std::sin(a - half));
        cairo_line_to(cr, cx + len * std::cos(a + half), cy + len * std::sin(a + half));
        cairo_close_path(cr);
        cairo_set_source(cr, rayFill.get());
        cairo_fill(cr);
    }
    // Core.
    Pattern core = radial(cx, cy, 0, cx, cy, 270,
                          {{0, hex(0xffffff, 1)},
                           {0.16, hex(0xffffff, 1)},
                           {0.4, hex(0xfff2a0, 0.85)},
                           {0.7, hex(0xffb030, 0.4)},
                           {1, hex(0xff7000, 0)}});
    cairo_set_source(cr, core.get());
    cairo_paint(cr);
    // Shock ring.
    {
        Canvas ring(kW, kH);
        cairo_new_path(ring.cr());
        cairo_arc(ring.cr(), cx, cy, 205, 0, 2 * M_PI);
        stroke(ring.cr(), hex(0xffffff, 0.5), 10);
        blur(ring.surface(), 8);
        cairo_set_source_surface(cr, ring.surface(), 0, 0);
        cairo_paint(cr);
    }
    // Sparks: small four-pointed stars.
    for (int i = 0; i < 70; ++i) {
        const double a = rng.range(0, 2 * M_PI), d = rng.range(90, 420);
        const double x = cx + d * std::cos(a), y = cy + d * std::sin(a) * 0.75;
        const double s = rng.range(3, 9) * (1.2 - d / 520);
        cairo_new_path(cr);
        cairo_move_to(cr, x, y - s);
        cairo_curve_to(cr, x, y, x, y, x + s, y);
        cairo_curve_to(cr, x, y, x, y, x, y + s);
        cairo_curve_to(cr, x, y, x, y, x - s, y);
        cairo_curve_to(cr, x, y, x, y, x, y - s);
        fill(cr, rng.uniform() < 0.5 ? hex(0xffffff, 0.9) : hex(0xffe070, 0.9));
    }
    cairo_pop_group_to_source(cr);
    // Elliptical fade so nothing reaches the picture's edges.
    Pattern mask =
        radial(cx, cy, 0, cx, cy, 478, {{0, hex(0, 1)}, {0.6, hex(0, 0.9)}, {1, hex(0, 0)}});
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, cx, cy);
    cairo_matrix_scale(&m, 1.0, kW / double(kH));
    cairo_matrix_translate(&m, -cx, -cy);
    cairo_pattern_set_matrix(mask.get(), &m);
    cairo_mask(cr, mask.get());
    return c;
}

// --- Frozen screen ---

// Draws one frost fern: a slightly curving stem with side branches at 50-70 degrees, some
// missing, recursively.
void frostBranch(cairo_t* cr, Rng& rng, double x, double y, double angle, double len, double width,
                 int depth) {
    const int steps = 6;
    const double bendRate = rng.range(-0.05, 0.05);
    std::vector<std::pair<double, double>> stem{{x, y}};
    double a = angle;
    for (int i = 1; i <= steps; ++i) {
        a += bendRate;
        stem.emplace_back(stem.back().first + len / steps * std::cos(a),
                          stem.back().second + len / steps * std::sin(a));
    }
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    for (const auto& p : stem) cairo_line_to(cr, p.first, p.second);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    if (depth == 0 || len < 8) return;
    for (int i = 1; i < steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const auto& p = stem[i];
        const double dir = angle + bendRate * i;
        const double sub = len * (1 - t) * rng.range(0.3, 0.6);
        for (double side : {-1.0, 1.0}) {
            if (rng.uniform() < 0.25) continue;
            frostBranch(cr, rng, p.first, p.second, dir + side * rng.range(0.85, 1.2), sub,
                        width * 0.6, depth - 1);
        }
    }
}

// Translucent icy frame: frost thick at the edges and corners, feathery crystals growing inwards,
// a faint blue chill over a clear centre.
Canvas drawIceOverlay() {
    constexpr int kW = 960, kH = 640;
    Canvas c(kW, kH);
    shadePixels(c.surface(), [&](int x, int y) {
        const double px = x + 0.5, py = y + 0.5;
        const double dx = std::min(px, kW - px), dy = std::min(py, kH - py);
        // Distance to the frame with rounded inner corners, so the corners gather more frost.
        const double d = std::min(dx, dy) - 0.35 * std::max(0.0, 140 - std::max(dx, dy));
        const double n = fbm(px * 0.012, py * 0.012, 4, 401);
        const double dn = d + 45 * n;
        const double frost = 1 - smoothstep(10, 150, dn);
        const double grain = 0.5 + 0.5 * fbm(px * 0.08, py * 0.08, 2, 402);
        const Rgba col = mix(hex(0x5fb4e6), hex(0xe8f8ff), clamp01(0.25 + 0.85 * frost * grain));
        const double a = 0.07 + 0.68 * std::pow(frost, 1.3) * (0.6 + 0.4 * grain);
        return withAlpha(col, a);
    });
    cairo_t* cr = c.cr();
    // Crystals: a blurred glowing pass, then the sharp lines on top.
    Canvas glow(kW, kH);
    for (int pass = 0; pass < 2; ++pass) {
        cairo_t* k = pass == 0 ? glow.cr() : cr;
        Rng local(0x1ce5);
        setColor(k, pass == 0 ? hex(0xe8f8ff, 0.8) : hex(0xffffff, 0.6));
        cairo_set_line_cap(k, CAIRO_LINE_CAP_ROUND);
        auto grow = [&](double x, double y, double inward) {
            const double a = inward + local.range(-0.6, 0.6);
            frostBranch(k, local, x, y, a, local.range(30, 125), pass == 0 ? 3.2 : 1.4, 2);
        };
        for (double x = 20; x < kW; x += local.range(50, 80)) {
            grow(x, 0, M_PI / 2);
            grow(x, kH, -M_PI / 2);
        }
        for (double y = 30; y < kH; y += local.range(50, 80)) {
            grow(0, y, 0);
            grow(kW, y, M_PI);
        }
        const double corners[][3] = {
            {40, 40, 26},  {kW - 44, 46, 22},       {50, kH - 42, 20}, {kW - 40, kH - 40, 28},
            {130, 30, 12}, {kW - 150, kH - 24, 14}, {24, 200, 10},     {kW - 26, 420, 11}};
        for (const auto& s : corners) snowflake(k, s[0], s[1], s[2], pass == 0 ? 4 : 2);
        if (pass == 0) blur(glow.surface(), 5);
    }
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SCREEN);
    cairo_set_source_surface(cr, glow.surface(), 0, 0);
    cairo_paint_with_alpha(cr, 0.8);
    cairo_restore(cr);
    // A thin bright rim just inside the picture edge.
    cairo_new_path(cr);
    cairo_rectangle(cr, 2, 2, kW - 4, kH - 4);
    stroke(cr, hex(0xffffff, 0.5), 3);
    return c;
}

// --- Registration ---

}  // namespace

void addEffectAssets(AssetList& list) {
    // Stains and banners share a sheet; the droplet stays a file of its own for the sprays'
    // definitions, the full-screen pictures too (there is nothing around them to trim).
    std::vector<SheetEntry> sheet;
    for (int kind = 1; kind <= 8; ++kind)
        sheet.push_back({"GameEffect/juice_" + std::to_string(kind) + ".png",
                         [kind] { return drawJuiceStain(kind); }});
    addImage(list, "GameEffect/particle_drop.png", drawDroplet);
    static const BannerStyle kBanners[] = {
        {"Great!", 0xfffcd8, 0xffe23a, 0xff8a00, 0x5a1c00, 0xffa020, 62},
        {"Perfect!", 0xf0fcff, 0x5ad8ff, 0x1a6cff, 0x081c5a, 0x40c8ff, 64},
        {"Unbelievable!", 0xfff0f8, 0xff5a8a, 0xd01048, 0x4a0020, 0xff3a9a, 64},
    };
    for (int tier = 1; tier <= 3; ++tier)
        sheet.push_back({"GameEffect/LinkHits_" + std::to_string(tier) + ".png",
                         [tier] { return drawBanner(kBanners[tier - 1]); }});
    addSpriteSheet(list, "GameEffect/GameEffect.plist", std::move(sheet));
    addImage(list, "GameEffect/BoomBg.png", drawBlast);
    addImage(list, "GameItem/IceScene.png", drawIceOverlay);
}

}  // namespace assetgen
