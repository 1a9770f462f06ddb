// The thrown objects: eight fruits (whole, left half and right half showing the cut face) and the
// two bombs. The fruits are grouped by the colour of their juice: 1 kiwi and 2 lime (green),
// 3 banana, 4 pineapple and 5 mango (yellow), 6 strawberry, 7 apple and 8 watermelon (red).
//
// Every object spins about the centre of its picture, so nothing that depends on the direction
// of the light outside the object is baked in: the dark halo around each one is the same all
// round. The halves use the whole fruit's canvas with the half in place, so at the moment of the
// cut the two halves together show the whole cross-section.
//
// Index:
//   --- Shared shapes ---
//   --- Fruits 1-8 ---
//   --- Bombs ---
//   --- Registration ---
#include <algorithm>
#include <cmath>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/shared_pictures.h"

namespace assetgen {

namespace {

// --- Shared shapes ---

using RadiusFn = std::function<double(double)>;

// Closed smooth outline r(t) around (cx, cy), scaled by `scale`.
void polar(cairo_t* cr, double cx, double cy, const RadiusFn& r, double scale = 1.0, int n = 64) {
    // Takes n samples at equal angles from 0 up to, but not including, 2π, so the first point is
    // not repeated at the end of the list. With the default of 64 the step is about 5.6 degrees; a
    // bump in r much narrower than that can fall between two samples and vanish. Angles grow
    // clockwise on the picture, because y points down.
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        pts.emplace_back(cx + scale * r(t) * std::cos(t), cy + scale * r(t) * std::sin(t));
    }
    smoothClosed(cr, pts);
}

// Distance from the centre to an axis-aligned ellipse in direction t.
double ellipseRadius(double t, double rx, double ry) {
    // Puts the point at distance r in direction t into the ellipse equation and solves for r, so t
    // is the true direction from the centre and not the ellipse's parameter. At t = 0 the result
    // is rx, at a quarter turn it is ry. Neither radius may be zero.
    const double c = std::cos(t) / rx, s = std::sin(t) / ry;
    return 1.0 / std::sqrt(c * c + s * s);
}

// Closed point list scaled about (cx, cy).
std::vector<std::pair<double, double>> scaled(const std::vector<std::pair<double, double>>& pts,
                                              double cx, double cy, double s) {
    // Keeps the number and the order of the points, so the result can go wherever the unscaled
    // list goes. With s = 0.9 about (44, 60), the point (44, 97) moves to y = 60 + 37 * 0.9 =
    // 93.3.
    std::vector<std::pair<double, double>> out;
    for (const auto& p : pts) out.emplace_back(cx + (p.first - cx) * s, cy + (p.second - cy) * s);
    return out;
}

// A seed: a teardrop of length `len`, width `wid`, its point towards `angle`.
void teardrop(cairo_t* cr, double x, double y, double len, double wid, double angle) {
    // Only adds to the current path; clearing and painting are left to the caller. Cairo applies
    // the transform at the moment a point is added, so the shape stays where it was put after the
    // restore.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_new_sub_path(cr);
    // The shape reaches 0.6 of len ahead of (x, y) and 0.4 behind it, so (x, y) lies nearer the
    // blunt end. The curves stay inside their control points, and the full width comes to about
    // 0.86 of wid.
    cairo_move_to(cr, len * 0.6, 0);
    cairo_curve_to(cr, len * 0.2, -wid * 0.55, -len * 0.4, -wid * 0.6, -len * 0.4, 0);
    cairo_curve_to(cr, -len * 0.4, wid * 0.6, len * 0.2, wid * 0.55, len * 0.6, 0);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// A glossy seed with its own small highlight.
void seed(cairo_t* cr, double x, double y, double len, double wid, double angle, Rgba c) {
    cairo_new_path(cr);
    teardrop(cr, x, y, len, wid, angle);
    fill(cr, c);
    cairo_new_path(cr);
    // The highlight is shifted up and to the left in picture coordinates and is not turned with
    // the seed, so seeds at different angles look lit from the same side.
    ellipse(cr, x - 0.35, y - 0.45, len * 0.16, wid * 0.18);
    fill(cr, hex(0xffffff, 0.55));
}

// A pointed leaf from (0, 0) to its tip at (bend, -len) in local coordinates after the caller's
// transform.
void leafPath(cairo_t* cr, double len, double wid, double bend) {
    // The base is wid across and centred on the origin. The lower control points lie 0.62 of wid
    // out, so the leaf swells slightly before it narrows. The tip moves by the full bend and the
    // upper control points by half of it, which makes a sideways shift of the tip into a curve.
    cairo_new_sub_path(cr);
    cairo_move_to(cr, -wid / 2, 0);
    cairo_curve_to(cr, -wid * 0.62, -len * 0.4, -wid * 0.25 + bend * 0.5, -len * 0.78, bend, -len);
    cairo_curve_to(cr, wid * 0.25 + bend * 0.5, -len * 0.78, wid * 0.62, -len * 0.4, wid / 2, 0);
    cairo_close_path(cr);
}

// A leaf at (x, y) pointing along `angle` (0 = up), shaded from `base` to `tip` with a midrib.
void leaf(cairo_t* cr, double x, double y, double angle, double len, double wid, double bend,
          Rgba base, Rgba tip, Rgba edge) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Positive angles turn the leaf clockwise from straight up, so π/2 lays it to the right. The
    // gradient and the midrib are given in the leaf's own coordinates and turn with it.
    cairo_rotate(cr, angle);
    cairo_new_path(cr);
    leafPath(cr, len, wid, bend);
    Pattern g =
        linear(-wid / 2, 0, wid / 2, -len * 0.3, {{0, shade(base, 0.8)}, {0.5, base}, {1, tip}});
    fillPreserve(cr, g);
    stroke(cr, edge, 1.2);
    cairo_new_path(cr);
    // The midrib ends at 0.93 of the length, just short of the tip, where the leaf is too narrow
    // to hold a line.
    cairo_move_to(cr, 0, -1);
    cairo_curve_to(cr, bend * 0.1, -len * 0.4, bend * 0.5, -len * 0.75, bend * 0.92, -len * 0.93);
    stroke(cr, withAlpha(shade(tip, 1.35), 0.6), 0.9);
    cairo_restore(cr);
}

// Body shading of a glossy skin: radial gradient from the light, reflected light low on the
// right, a specular spot and a dark outline. `texture` draws skin detail under the highlights.
struct Gloss {
    // r is a nominal size that sets the gradient's reach and places the highlights; it need not
    // match the outline. The pineapple passes 36 for a body with radii 31 and 37.
    double cx, cy, r;  // centre and size of the body
    Rgba light, base, dark;
    Rgba outline;
    // Opacity of the main highlight; the small second one gets 0.7 of it, so the default 0.85
    // gives about 0.6. Builders fill this struct by position and may leave out the last two
    // values, so a new field placed before them would shift the meaning of those lists.
    double specAlpha = 0.85;
    double bounceAlpha = 0.35;
};

// Paints from the bottom up: skin gradient, texture, reflected light, highlights, outline. The
// body path is built three times because filling, clipping and stroking each use it up. The
// texture callback runs inside the clip, so it may scatter marks past the edge, and its changes to
// line caps and the like end with the restore.
void glossyBody(cairo_t* cr, const PathFn& body, const Gloss& g,
                const std::function<void()>& texture = nullptr) {
    // The gradient starts at a point up and left of the centre and ends on a circle round the
    // centre itself, which pushes the light area off-centre. For the kiwi, with r = 40 at (48,
    // 42), the light point is (32.8, 25.2) and the dark end lies 44.8 from the centre.
    const double lx = g.cx - 0.38 * g.r, ly = g.cy - 0.42 * g.r;
    cairo_new_path(cr);
    body(cr);
    Pattern p =
        radial(lx, ly, 0, g.cx, g.cy, g.r * 1.12,
               {{0, g.light}, {0.42, g.base}, {0.85, mix(g.base, g.dark, 0.65)}, {1, g.dark}});
    fill(cr, p);
    cairo_save(cr);
    cairo_new_path(cr);
    body(cr);
    cairo_clip(cr);
    // The texture has to come before the reflected light and the highlights, or its marks would
    // cover them.
    if (texture) texture();
    const double bx = g.cx + 0.45 * g.r, by = g.cy + 0.55 * g.r;
    Pattern bounce = radial(
        bx, by, 0, bx, by, 0.65 * g.r,
        {{0, withAlpha(shade(g.base, 1.4), g.bounceAlpha)}, {1, withAlpha(shade(g.base, 1.4), 0)}});
    // Painting the whole clip is enough here: past the gradient's outer circle the last stop, with
    // zero opacity, carries on and changes nothing.
    cairo_set_source(cr, bounce.get());
    cairo_paint(cr);
    specular(cr, g.cx - 0.36 * g.r, g.cy - 0.46 * g.r, 0.34 * g.r, 0.19 * g.r, -0.6, g.specAlpha);
    specular(cr, g.cx - 0.1 * g.r, g.cy - 0.62 * g.r, 0.07 * g.r, 0.05 * g.r, 0, g.specAlpha * 0.7);
    cairo_restore(cr);
    // The outline waits until the clip is gone. Inside the clip the outer half of its 1.7 width
    // would be cut off and the edge would look thin.
    cairo_new_path(cr);
    body(cr);
    stroke(cr, g.outline, 1.7);
}

// Darkens a cut face towards its rim so it reads as a slightly domed, wet surface, and adds a
// soft sheen.
void faceSheen(cairo_t* cr, const PathFn& face, double cx, double cy, double r) {
    // The shading is circular even when the face is not, so the long ends get darker than the
    // sides. For the kiwi, with r = 38, it starts 20.9 from the centre: the right end of the
    // flesh, about 39 out, gets close to the full 0.22, while the top edge, about 28.7 out, gets
    // only about 0.09.
    cairo_save(cr);
    cairo_new_path(cr);
    face(cr);
    cairo_clip(cr);
    Pattern rim = radial(cx, cy, r * 0.55, cx, cy, r * 1.05,
                         {{0, hex(0x000000, 0)}, {1, hex(0x000000, 0.22)}});
    cairo_set_source(cr, rim.get());
    cairo_paint(cr);
    specular(cr, cx - 0.35 * r, cy - 0.4 * r, 0.4 * r, 0.16 * r, -0.5, 0.35);
    cairo_restore(cr);
}

// The three functions are lambdas that copy what they use, so a Fruit stays usable after its
// builder has returned. They copy f as it stands at that moment: a builder must set body and
// outline before it creates whole and face, or those two would hold an empty body and a default
// colour.
struct Fruit {
    // Canvas size before any scaling. The cut runs at w / 2 and the builders centre their shapes
    // on that line, so a new width means moving the shape as well.
    int w = 0, h = 0;
    // Describes a path and paints nothing. It serves for filling, clipping, stroking and the halo,
    // and has to be called again for each of these.
    PathFn body;                          // the outline of the fruit body
    // Draws in the same w by h coordinates as body, on top of the halo that drawWhole has already
    // put down.
    std::function<void(cairo_t*)> whole;  // the uncut fruit
    // Draws both halves at once; drawHalf clips the result to one side. The left and right
    // pictures come from separate runs, so random details must be drawn with the same seed and in
    // the same order in each, or they would not meet at the cut.
    std::function<void(cairo_t*)> face;   // the cut face with whatever sticks out of it
    Rgba outline;                         // dark edge colour, also drawn along the cut
};

// --- Fruits 1-8 ---

Fruit kiwi() {
    Fruit f;
    f.w = 96, f.h = 84;
    const double cx = 48, cy = 42;
    const RadiusFn r = [](double t) {
        // The cosine term makes the egg: the right end reaches 40 * 1.07 = 42.8 from the centre,
        // the left end 40 * 0.93 = 37.2, while the height at the middle stays 31.5.
        return ellipseRadius(t, 40, 31.5) * (1 + 0.07 * std::cos(t));
    };
    f.body = [=](cairo_t* cr) { polar(cr, cx, cy, r); };
    f.outline = hex(0x2e1c0a);
    // The whole kiwi is what tells it from a coconut or a potato: an egg a little narrower at
    // its blossom end, olive-brown skin with a hint of green, matte under a coat of fine hair
    // that also blurs its silhouette, darker mottling, a woody stem scar and a blossom point.
    f.whole = [=](cairo_t* cr) {
        const Rgba skin = hex(0x8e6c32), hairLight = hex(0xe0c58a), hairDark = hex(0x3e2a12);
        // Hair sticking out past the edge, under the body so only the tips show.
        {
            Rng rng(13);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            for (int i = 0; i < 700; ++i) {
                const double t = rng.range(0, 2 * M_PI);
                // Roots lie 0.6 inside the edge, so the body painted afterwards hides them and no
                // gap opens between hair and skin.
                const double rr = r(t) - 0.6;
                // Each hair leans up to 0.7 radians, about 40 degrees, away from straight
                // outwards, which keeps the fringe from looking like a row of spokes.
                const double a = t + rng.range(-0.7, 0.7);
                const double len = rng.range(1.2, 2.6);
                const double x = cx + rr * std::cos(t), y = cy + rr * std::sin(t);
                cairo_new_path(cr);
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + len * std::cos(a), y + len * std::sin(a));
                stroke(cr, rng.uniform() < 0.8 ? withAlpha(skin, 0.7) : withAlpha(hairDark, 0.45),
                       0.8);
            }
        }
        // The matte look comes from the last two values: 0.14 for the highlight and 0.2 for the
        // reflected light, far below the defaults of 0.85 and 0.35. The outline is a slightly
        // transparent brown of its own rather than f.outline, so the fringe of hair softens the
        // edge.
        Gloss g{cx, cy, 40, hex(0xc2ad64), skin, hex(0x2e1e0a), hex(0x3e2a12, 0.85), 0.14, 0.2};
        glossyBody(cr, f.body, g, [&] {
            // Mottling: soft darker and greener patches over the skin.
            Rng blot(17);
            for (int i = 0; i < 26; ++i) {
                const double t = blot.range(0, 2 * M_PI);
                // The square root spreads the patches evenly over the area; a plain random radius
                // would crowd them in the middle. A draw of 0.25 gives half the radius, and that
                // inner part holds a quarter of the area. Patches near the edge may stick out, and
                // the clip in glossyBody trims them.
                const double rr = std::sqrt(blot.uniform()) * r(t) * 0.95;
                const double x = cx + rr * std::cos(t), y = cy + rr * std::sin(t);
                const double size = blot.range(3, 8);
                const Rgba tone = blot.uniform() < 0.4 ? hex(0x7a8a26, 0.26) : hex(0x4a3212, 0.2);
                Pattern spot = radial(x, y, 0, x, y, size, {{0, tone}, {1, withAlpha(tone, 0)}});
                cairo_new_path(cr);
                cairo_arc(cr, x, y, size, 0, 2 * M_PI);
                fill(cr, spot);
            }
            // Dense short hair, combed towards the ends of the egg.
            Rng rng(11);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            for (int i = 0; i < 2600; ++i) {
                const double t = rng.range(0, 2 * M_PI);
                const double rr = std::sqrt(rng.uniform()) * r(t);
                const double x = cx + rr * std::cos(t), y = cy + rr * std::sin(t);
                // Hair right of the centre points right and the rest points left, each turned by
                // up to 0.9 radians, so the coat parts in the middle.
                const double a = (x > cx ? 0 : M_PI) + rng.range(-0.9, 0.9);
                const double len = rng.range(1.0, 2.2);
                cairo_new_path(cr);
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + len * std::cos(a), y + len * std::sin(a));
                const bool light = rng.uniform() < 0.55;
                stroke(cr, light ? withAlpha(hairLight, 0.38) : withAlpha(hairDark, 0.3), 0.6);
            }
        });
        // Stem scar at the broad end: a woody nub in a lighter ring.
        cairo_new_path(cr);
        // Drawn after glossyBody so that it covers the outline. It spans x from 84.4 to 90.8, and
        // 90.8 is just where the broad end of the body stops (48 + 42.8); a change to the radius
        // function would leave the scar floating or sunk in.
        ellipse(cr, cx + 39.6, cy + 0.5, 3.2, 5.2);
        fill(cr, hex(0xb09a5c, 0.85));
        cairo_new_path(cr);
        ellipse(cr, cx + 40.6, cy + 0.5, 1.9, 3.0);
        fill(cr, hex(0x3b2a10));
        cairo_new_path(cr);
        ellipse(cr, cx + 40.2, cy - 0.4, 0.7, 1.0);
        fill(cr, hex(0x8a7440));
        // Blossom point at the narrow end.
        cairo_new_path(cr);
        ellipse(cr, cx - 36.2, cy + 0.3, 1.5, 1.8);
        fill(cr, hex(0x2c200c));
    };
    f.face = [=](cairo_t* cr) {
        // The full outline is filled with skin first and the flesh goes on top at 0.91 of the
        // size. What stays visible is the cut skin, about 3.9 wide at the broad end and 2.8 at the
        // top.
        cairo_new_path(cr);
        f.body(cr);
        fill(cr, hex(0x6e4a22));
        auto flesh = [=](cairo_t* k) { polar(k, cx, cy, r, 0.91); };
        cairo_new_path(cr);
        flesh(cr);
        Pattern p = radial(
            cx, cy, 0, cx, cy, 38,
            {{0, hex(0xf1f8c0)}, {0.28, hex(0xb9e24e)}, {0.75, hex(0x74bd1e)}, {1, hex(0x4f9612)}});
        fill(cr, p);
        cairo_save(cr);
        cairo_new_path(cr);
        flesh(cr);
        cairo_clip(cr);
        // The pale rays start at the edge of the core, which is painted later and hides their
        // inner ends, and stop at 0.86 of the radius, a little before the flesh does at 0.91.
        for (int i = 0; i < 64; ++i) {
            const double t = 2 * M_PI * i / 64;
            cairo_new_path(cr);
            cairo_move_to(cr, cx + 14 * std::cos(t), cy + 8.5 * std::sin(t));
            cairo_line_to(cr, cx + 0.86 * r(t) * std::cos(t), cy + 0.86 * r(t) * std::sin(t));
            stroke(cr, hex(0xe4f8a8, 0.3), 0.8);
        }
        cairo_new_path(cr);
        ellipse(cr, cx, cy, 15, 8.5);
        // This gradient is round with radius 15, but the ellipse is only 8.5 high. Its top and
        // bottom reach just 0.57 of the way along the stops, so the greenish last stop appears
        // only towards the left and right ends.
        Pattern core = radial(cx, cy, 0, cx, cy, 15,
                              {{0, hex(0xfffdf0)}, {0.7, hex(0xf6f2cc)}, {1, hex(0xe0ec9a, 0.6)}});
        fill(cr, core);
        Rng rng(12);
        for (int i = 0; i < 36; ++i) {
            // Seeds are 10 degrees apart and shift by at most 0.05 radians, about 3 degrees, so
            // neighbours cannot change places.
            const double t = 2 * M_PI * i / 36 + rng.range(-0.05, 0.05);
            const double rad = rng.range(0.95, 1.12);
            const double x = cx + 21 * rad * std::cos(t), y = cy + 13 * rad * std::sin(t);
            // The angle is that of the line from the centre to the unshifted place on the ring, so
            // the pointed end of each seed faces outwards.
            seed(cr, x, y, rng.range(3.6, 4.6), 1.7, std::atan2(13 * std::sin(t), 21 * std::cos(t)),
                 hex(0x1a120a));
        }
        cairo_restore(cr);
        // Comes after the restore because faceSheen sets a clip of its own from the same flesh
        // path, and before the outline so that the outline is not shaded.
        faceSheen(cr, flesh, cx, cy, 38);
        cairo_new_path(cr);
        f.body(cr);
        stroke(cr, f.outline, 1.7);
    };
    return f;
}

// An ellipse with a small nub at each end. The face is built by filling smaller and smaller copies
// of one outline: peel at full size, pith at 0.93 and flesh at 0.86, which along the right tip
// means 40.5, 37.7 and 34.8 from the centre.
Fruit lime() {
    Fruit f;
    f.w = 90, f.h = 80;
    const double cx = 45, cy = 40;
    const RadiusFn r = [](double t) {
        // Both angles are wrapped so that directions just below 2π count as close to 0. Without
        // that the right nub would be built on one side only.
        const double a = wrapAngle(t), b = wrapAngle(t - M_PI);
        // Each nub adds 3.5 at its tip and falls to about a third of that 0.12 radians away. With
        // 64 samples, numbers 0 and 32 hit the two tips exactly and their neighbours still get
        // about half, so polar has enough points to show them.
        return ellipseRadius(t, 37, 31) +
               3.5 * (std::exp(-a * a / 0.015) + std::exp(-b * b / 0.015));
    };
    f.body = [=](cairo_t* cr) { polar(cr, cx, cy, r); };
    f.outline = hex(0x173f08);
    f.whole = [=](cairo_t* cr) {
        Gloss g{cx, cy, 37, hex(0xc4ee78), hex(0x4fb022), hex(0x1c5a0a), f.outline};
        glossyBody(cr, f.body, g, [&] {
            Rng rng(21);
            for (int i = 0; i < 600; ++i) {
                // Pores are scattered over a box round the fruit; those outside the outline are
                // dropped by the clip in glossyBody.
                const double x = rng.range(cx - 40, cx + 40), y = rng.range(cy - 32, cy + 32);
                cairo_new_path(cr);
                cairo_arc(cr, x, y, rng.range(0.4, 0.9), 0, 2 * M_PI);
                fill(cr, rng.uniform() < 0.5 ? hex(0xd8ff9a, 0.22) : hex(0x1c4a08, 0.18));
            }
        });
    };
    f.face = [=](cairo_t* cr) {
        cairo_new_path(cr);
        f.body(cr);
        fill(cr, hex(0x43a01c));
        cairo_new_path(cr);
        polar(cr, cx, cy, r, 0.93);
        fill(cr, hex(0xf3f8dc));
        auto flesh = [=](cairo_t* k) { polar(k, cx, cy, r, 0.86); };
        cairo_new_path(cr);
        flesh(cr);
        Pattern p = radial(cx, cy, 0, cx, cy, 33,
                           {{0, hex(0xeefab0)}, {0.45, hex(0xc3e860)}, {1, hex(0x9bce38)}});
        fill(cr, p);
        cairo_save(cr);
        cairo_new_path(cr);
        flesh(cr);
        cairo_clip(cr);
        Rng rng(22);
        const int segments = 10;
        for (int s = 0; s < segments; ++s) {
            const double t0 = 2 * M_PI * s / segments;
            // Juice cells inside the segment.
            for (int j = 0; j < 9; ++j) {
                // One step of j % 3 is 36 / 3.6 = 10 degrees, so the cells sit 6, 16 and 26
                // degrees into a 36 degree segment. The random shift is about 2.3 degrees at most,
                // which keeps their centres off the walls at 0 and 36.
                const double t =
                    t0 + (j % 3 + 0.6) * (2 * M_PI / segments) / 3.6 + rng.range(-0.04, 0.04);
                const double rad = rng.range(0.3, 0.78) * r(t);
                cairo_save(cr);
                cairo_translate(cr, cx + rad * std::cos(t), cy + rad * std::sin(t));
                // Turning by t lays the long axis of each cell along the radius.
                cairo_rotate(cr, t);
                cairo_new_path(cr);
                ellipse(cr, 0, 0, 4.5, 1.4);
                fill(cr, hex(0xf8ffd0, 0.45));
                cairo_restore(cr);
            }
            cairo_new_path(cr);
            // The wall starts 3 from the centre, under the pale hub painted after the loop, and
            // runs to the full radius; the clip ends it at the edge of the flesh.
            cairo_move_to(cr, cx + 3 * std::cos(t0), cy + 3 * std::sin(t0));
            cairo_line_to(cr, cx + r(t0) * std::cos(t0), cy + r(t0) * std::sin(t0));
            stroke(cr, hex(0xf6fbe2, 0.95), 1.6);
        }
        cairo_new_path(cr);
        ellipse(cr, cx, cy, 4.5, 3.8);
        fill(cr, hex(0xf8fbe8));
        cairo_restore(cr);
        faceSheen(cr, flesh, cx, cy, 34);
        cairo_new_path(cr);
        f.body(cr);
        stroke(cr, f.outline, 1.7);
    };
    return f;
}

// Banana geometry: a curved tube along an arc, thickest in the middle.
struct BananaShape {
    // The arc's centre lies above the picture, so the fruit hangs below it with both ends turned
    // up. It covers phi on either side of straight down: the middle of the axis is at (58, 48.8),
    // the ends at about (12, 30.8) and (104, 30.8).
    double cx = 58, cy = -19, R = 67.8, phi = 0.745;
    // Half the thickness at s, which runs from 0 at the left end to 1 at the right. It is 15 in
    // the middle and about 4.9 at both ends, so the ends are blunt enough to carry the stalk and
    // the tip. Keep s within 0 to 1: a little beyond, the sine turns negative and pow returns NaN.
    double thick(double s) const { return 15.0 * std::pow(std::sin(M_PI * (0.05 + 0.9 * s)), 0.6); }
    // The angle falls as s grows, because on a picture with y pointing down the larger angle is
    // the left end.
    double theta(double s) const { return M_PI / 2 + phi - 2 * phi * s; }
    // off is measured from the axis, away from the arc's centre: positive values go towards the
    // lower, outer side. At s = 0.5 an off of 15 gives y = 63.8 and -15 gives 33.8.
    std::pair<double, double> at(double s, double off) const {
        const double t = theta(s);
        return {cx + (R + off) * std::cos(t), cy + (R + off) * std::sin(t)};
    }
    // scale changes the thickness only, not the length, so a thinner copy still runs the whole way
    // from end to end.
    void path(cairo_t* cr, double scale = 1.0) const {
        std::vector<std::pair<double, double>> pts;
        const int n = 40;
        for (int i = 0; i <= n; ++i) pts.push_back(at(double(i) / n, thick(double(i) / n) * scale));
        // The upper side is walked backwards so that the 82 points form one loop; going left to
        // right again would make the outline cross itself.
        for (int i = n; i >= 0; --i)
            pts.push_back(at(double(i) / n, -thick(double(i) / n) * scale));
        smoothClosed(cr, pts);
    }
};

// Used by the whole banana and by the cut face, after the outline in both, so that the stalk and
// the tip cover the blunt ends of the body.
void bananaEnds(cairo_t* cr, const BananaShape& b) {
    // Stalk on the left end, bent upwards; a dark tip on the right.
    const auto [sx, sy] = b.at(0.0, 0);
    // At the left end this direction is up and to the left. The extra -3 and -4 in the next line
    // bend the stalk further upwards.
    const double t = b.theta(0.0) + M_PI / 2;  // tangent pointing away from the body
    const double ex = sx + 11 * std::cos(t) - 3, ey = sy + 11 * std::sin(t) - 4;
    cairo_new_path(cr);
    // Starts slightly inside the body so that no gap shows at the joint.
    cairo_move_to(cr, sx + 1.5, sy + 1);
    cairo_curve_to(cr, sx - 3, sy - 1, ex + 2, ey + 3, ex, ey);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // This dark stroke is 7.5 wide and the coloured one over it 4.5, which leaves a 1.5 edge on
    // either side. Both have to follow the same curve.
    stroke(cr, hex(0x4a3a10), 7.5);
    cairo_move_to(cr, sx + 1.5, sy + 1);
    cairo_curve_to(cr, sx - 3, sy - 1, ex + 2, ey + 3, ex, ey);
    Pattern stalk = linear(sx, sy, ex, ey, {{0, hex(0xb8a43a)}, {1, hex(0x7a6a22)}});
    cairo_set_source(cr, stalk.get());
    cairo_set_line_width(cr, 4.5);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, ex, ey, 2.6, 0, 2 * M_PI);
    fill(cr, hex(0x3b2a0c));
    const auto [tx, ty] = b.at(1.0, 0);
    cairo_new_path(cr);
    ellipse(cr, tx + 1, ty - 1, 3.2, 3.2);
    fill(cr, hex(0x4a300c));
}

// The fruit is a bent tube, so the round gradients of glossyBody do not suit it; whole does its
// own filling, clipping and outlining. The shape object is copied into each lambda.
Fruit banana() {
    Fruit f;
    f.w = 116, f.h = 80;
    const BananaShape b;
    f.body = [=](cairo_t* cr) { b.path(cr); };
    f.outline = hex(0x6b4a05);
    f.whole = [=](cairo_t* cr) {
        cairo_new_path(cr);
        b.path(cr);
        // Both circles are centred on the arc's centre, so the colour runs across the tube and
        // follows its bend: pale on the upper side, brown on the lower. R - 16 to R + 16 is one
        // unit more than the greatest half thickness on either side.
        Pattern p = radial(
            b.cx, b.cy, b.R - 16, b.cx, b.cy, b.R + 16,
            {{0, hex(0xfff7a8)}, {0.35, hex(0xfbe03a)}, {0.75, hex(0xe8b410)}, {1, hex(0xa87406)}});
        fill(cr, p);
        cairo_save(cr);
        cairo_new_path(cr);
        b.path(cr);
        cairo_clip(cr);
        // Facet ridge, brown freckles, a long highlight along the upper side.
        cairo_new_path(cr);
        for (int i = 0; i <= 30; ++i) {
            // The offset of 4 puts the ridge below the axis, and s runs only from 0.04 to 0.96 so
            // that it stops before the ends.
            const auto [x, y] = b.at(0.04 + 0.92 * i / 30.0, 4);
            i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
        }
        stroke(cr, hex(0xb98a08, 0.35), 1.3);
        Rng rng(31);
        for (int i = 0; i < 14; ++i) {
            const double s = rng.range(0.12, 0.9);
            const auto [x, y] = b.at(s, rng.range(-8, 10));
            cairo_new_path(cr);
            ellipse(cr, x, y, rng.range(0.6, 1.4), rng.range(0.5, 1.0));
            fill(cr, hex(0x6e4806, 0.55));
        }
        cairo_new_path(cr);
        for (int i = 0; i <= 20; ++i) {
            // At -8.5 the highlight lies near the upper edge. It covers s from 0.2 to 0.65, where
            // the tube is at least 11.7 thick on that side, so the line stays inside it.
            const auto [x, y] = b.at(0.2 + 0.45 * i / 20.0, -8.5);
            i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
        }
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        stroke(cr, hex(0xffffff, 0.55), 3.2);
        cairo_restore(cr);
        cairo_new_path(cr);
        b.path(cr);
        stroke(cr, f.outline, 1.6);
        bananaEnds(cr, b);
    };
    f.face = [=](cairo_t* cr) {
        cairo_new_path(cr);
        b.path(cr);
        fill(cr, hex(0xf2c81c));
        // At the middle the flesh is 15 * 0.74 = 11.1 to each side, which is why the gradient
        // below runs from R - 11 to R + 11. The two should change together.
        auto flesh = [=](cairo_t* k) { b.path(k, 0.74); };
        cairo_new_path(cr);
        flesh(cr);
        Pattern p = radial(b.cx, b.cy, b.R - 11, b.cx, b.cy, b.R + 11,
                           {{0, hex(0xfffdf0)}, {0.5, hex(0xfff2c4)}, {1, hex(0xf0dc98)}});
        fill(cr, p);
        for (int i = 0; i < 22; ++i) {
            const auto [x, y] = b.at(0.12 + 0.76 * i / 21.0, 0.5);
            cairo_new_path(cr);
            ellipse(cr, x, y, 0.9, 0.7);
            fill(cr, hex(0x7a5a2a, 0.6));
        }
        // The centre of the sheen is (54, 36.8), above the middle of the axis, because the bend
        // lifts the ends of the fruit.
        faceSheen(cr, flesh, b.cx - 4, b.cy + b.R - 12, 40);
        cairo_new_path(cr);
        b.path(cr);
        stroke(cr, f.outline, 1.6);
        bananaEnds(cr, b);
    };
    return f;
}

// Leaves are painted in table order, so later rows overlap earlier ones. The back flag picks only
// the darker colours; to move a leaf behind another, move its row.
void pineappleCrown(cairo_t* cr, double x, double y) {
    struct L {
        double angleDeg, len, wid, bend;
        bool back;
    };
    const L leaves[] = {
        {-58, 28, 9, -4, true}, {58, 28, 9, 4, true},     {-32, 38, 10, -3, true},
        {32, 38, 10, 3, true},  {-14, 44, 10, -2, false}, {14, 42, 10, 3, false},
        {0, 34, 11, 0, false},  {-44, 24, 9, -3, false},  {44, 24, 9, 3, false},
    };
    for (const L& l : leaves) {
        const Rgba base = l.back ? hex(0x2a6a1a) : hex(0x3c8e24);
        const Rgba tip = l.back ? hex(0x5aa332) : hex(0x86d14a);
        // The foot of each leaf shifts by 0.08 per degree, so the outermost two start about 4.6 to
        // the sides instead of all growing from one point. The extra 3 in y sinks the feet into
        // the fruit.
        leaf(cr, x + l.angleDeg * 0.08, y + 3, l.angleDeg * M_PI / 180, l.len, l.wid, l.bend, base,
             tip, hex(0x17420c));
    }
}

// The body sits low in the picture to leave room for the crown. Both whole and face draw the crown
// first and the body over it, which hides the feet of the leaves: they start at y = 52, while the
// body's top is at 45.
Fruit pineapple() {
    Fruit f;
    f.w = 92, f.h = 124;
    const double cx = 46, cy = 82, rx = 31, ry = 37;
    f.body = [=](cairo_t* cr) { ellipse(cr, cx, cy, rx, ry); };
    f.outline = hex(0x5a3206);
    f.whole = [=](cairo_t* cr) {
        pineappleCrown(cr, cx, cy - ry + 4);
        Gloss g{cx, cy, 36, hex(0xffd866), hex(0xe39a22), hex(0x7a3e06), f.outline, 0.6};
        glossyBody(cr, f.body, g, [&] {
            const double sp = 11;
            for (int k = -12; k <= 12; ++k) {
                for (int dir : {1, -1}) {
                    const double x0 = cx + k * sp;
                    cairo_new_path(cr);
                    // Each pass draws one diagonal through (x0, cy), falling to the right for dir
                    // = 1 and to the left for dir = -1. Crossing sets 11 apart make the diamonds,
                    // and 60 up and down is more than the 37 the body needs.
                    cairo_move_to(cr, x0 - dir * 60, cy - 60);
                    cairo_line_to(cr, x0 + dir * 60, cy + 60);
                    stroke(cr, hex(0x7a4208, 0.6), 1.4);
                    cairo_new_path(cr);
                    // The same line again, pale and 1.2 to the right, makes the groove look
                    // pressed in.
                    cairo_move_to(cr, x0 - dir * 60 + 1.2, cy - 60);
                    cairo_line_to(cr, x0 + dir * 60 + 1.2, cy + 60);
                    stroke(cr, hex(0xffeaa0, 0.3), 0.8);
                }
            }
            // An eye with a little spike in every diamond.
            for (int i = -12; i <= 12; ++i) {
                for (int j = -12; j <= 12; ++j) {
                    // The grooves lie where x - y or x + y, counted from the centre, is a multiple
                    // of sp; adding one half lands midway between them. Solving for x and y gives
                    // the diamond's middle: i = j = 0 gives u = v = 5.5, a point 5.5 right of the
                    // centre at the same height.
                    const double u = (i + 0.5) * sp, v = (j + 0.5) * sp;  // x - y and x + y offsets
                    const double x = cx + (u + v) / 2, y = cy + (v - u) / 2;
                    // Points outside the ellipse are skipped. The limit is a little over 1 so that
                    // eyes on the very edge are kept and cut by the clip.
                    if (std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2) > 1.05) continue;
                    cairo_new_path(cr);
                    ellipse(cr, x, y + 1.2, 1.8, 1.2);
                    fill(cr, hex(0x6a3806, 0.6));
                    cairo_new_path(cr);
                    cairo_move_to(cr, x - 1.4, y + 0.6);
                    cairo_line_to(cr, x, y - 2.6);
                    cairo_line_to(cr, x + 1.4, y + 0.6);
                    cairo_close_path(cr);
                    fill(cr, hex(0xfff0b0, 0.6));
                }
            }
        });
    };
    f.face = [=](cairo_t* cr) {
        pineappleCrown(cr, cx, cy - ry + 4);
        cairo_new_path(cr);
        f.body(cr);
        fill(cr, hex(0xc47a18));
        cairo_save(cr);
        cairo_new_path(cr);
        f.body(cr);
        cairo_clip(cr);
        // The dots are centred 2 inside the edge with radius 1.2, so they stay within the 4.5 wide
        // rind that the flesh leaves free.
        for (int i = 0; i < 26; ++i) {
            const double t = 2 * M_PI * i / 26;
            cairo_new_path(cr);
            cairo_arc(cr, cx + (rx - 2) * std::cos(t), cy + (ry - 2) * std::sin(t), 1.2, 0,
                      2 * M_PI);
            fill(cr, hex(0x5a3206, 0.7));
        }
        cairo_restore(cr);
        auto flesh = [=](cairo_t* k) { ellipse(k, cx, cy, rx - 4.5, ry - 4.5); };
        cairo_new_path(cr);
        flesh(cr);
        Pattern p = radial(cx, cy, 0, cx, cy, ry - 4,
                           {{0, hex(0xfff6b0)}, {0.4, hex(0xffe04a)}, {1, hex(0xf4b426)}});
        fill(cr, p);
        cairo_save(cr);
        cairo_new_path(cr);
        flesh(cr);
        cairo_clip(cr);
        for (int i = 0; i < 34; ++i) {
            // Fibres start from y = 51 to 117 on both sides and tilt away from the middle as they
            // go out. The first one drops from 51 at the core to about 40 at its outer end, while
            // one at cy would be level.
            const double y = cy - ry + 6 + i * 2.0;
            for (int side : {-1, 1}) {
                cairo_new_path(cr);
                cairo_move_to(cr, cx + side * 6, y);
                cairo_line_to(cr, cx + side * 34, y + (y - cy) * 0.35);
                stroke(cr, hex(0xfff8d0, 0.28), 0.8);
            }
        }
        cairo_new_path(cr);
        ellipse(cr, cx, cy, 7, 29);
        Pattern core =
            linear(cx - 7, 0, cx + 7, 0,
                   {{0, hex(0xfff3b8, 0.2)}, {0.5, hex(0xfffbe0, 0.95)}, {1, hex(0xfff3b8, 0.2)}});
        // The core's gradient runs across only, so its brightness is the same along the whole
        // height and its sides fade into the flesh.
        fill(cr, core);
        cairo_restore(cr);
        faceSheen(cr, flesh, cx, cy, 33);
        cairo_new_path(cr);
        f.body(cr);
        stroke(cr, f.outline, 1.7);
    };
    return f;
}

// Like the banana, this one does not use glossyBody, since its skin changes colour from end to
// end. A change to glossyBody's shading or outline therefore has to be repeated here if the fruits
// are to match.
Fruit mango() {
    Fruit f;
    f.w = 100, f.h = 88;
    // The long axis is turned by -0.45 radians, about 26 degrees, which lifts its right end.
    const double cx = 50, cy = 44, rot = -0.45;
    const RadiusFn r = [=](double t) {
        // Angles are taken relative to the tilted axis, so the ellipse, the broad end and the beak
        // turn together when rot changes. The beak adds up to 3 at 0.55 past the narrow end, which
        // on the picture is almost straight left; wrapAngle keeps that bump whole where the angle
        // passes a full turn.
        const double a = t - rot;
        const double beak = wrapAngle(a - M_PI - 0.55);
        return ellipseRadius(a, 42, 32) * (1 + 0.07 * std::cos(a)) +
               3.0 * std::exp(-beak * beak / 0.04);
    };
    f.body = [=](cairo_t* cr) { polar(cr, cx, cy, r); };
    f.outline = hex(0x5a2a08);
    f.whole = [=](cairo_t* cr) {
        cairo_new_path(cr);
        f.body(cr);
        // Runs from lower left to upper right, roughly along the tilted axis: green at the narrow
        // end, red at the broad end.
        Pattern skin = linear(cx - 38, cy + 30, cx + 34, cy - 30,
                              {{0, hex(0x6fae2c)},
                               {0.35, hex(0xc8c42a)},
                               {0.55, hex(0xffc328)},
                               {0.8, hex(0xff7e22)},
                               {1, hex(0xe03a26)}});
        fill(cr, skin);
        cairo_save(cr);
        cairo_new_path(cr);
        f.body(cr);
        cairo_clip(cr);
        Pattern shadeP = radial(cx - 15, cy - 16, 0, cx, cy, 46,
                                {{0, hex(0xffffff, 0.35)},
                                 {0.45, hex(0xffffff, 0)},
                                 {0.8, hex(0x000000, 0.18)},
                                 {1, hex(0x2a0a00, 0.55)}});
        // One overlay gives both light and shade: white near the light point, nothing at 0.45,
        // dark towards the edge. It goes over the skin colours without replacing them.
        cairo_set_source(cr, shadeP.get());
        cairo_paint(cr);
        Rng rng(51);
        for (int i = 0; i < 90; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, rng.range(cx - 42, cx + 42), rng.range(cy - 34, cy + 34),
                      rng.range(0.4, 0.8), 0, 2 * M_PI);
            fill(cr, hex(0xfff0b0, 0.45));
        }
        specular(cr, cx - 15, cy - 18, 14, 7, -0.6, 0.85);
        specular(cr, cx - 3, cy - 25, 3, 2, 0, 0.6);
        cairo_restore(cr);
        cairo_new_path(cr);
        f.body(cr);
        stroke(cr, f.outline, 1.7);
        cairo_new_path(cr);
        ellipse(cr, cx + 31, cy - 20, 3, 2.2);
        fill(cr, hex(0x4a2e12));
    };
    f.face = [=](cairo_t* cr) {
        cairo_new_path(cr);
        f.body(cr);
        // Uses the same end points as the whole fruit's skin, so the colour of the cut rim agrees
        // with the skin at each place.
        Pattern skin = linear(cx - 38, cy + 30, cx + 34, cy - 30,
                              {{0, hex(0x5f9e24)}, {0.5, hex(0xe8b020)}, {1, hex(0xd03a20)}});
        fill(cr, skin);
        auto flesh = [=](cairo_t* k) { polar(k, cx, cy, r, 0.91); };
        cairo_new_path(cr);
        flesh(cr);
        Pattern p = radial(cx, cy, 0, cx, cy, 40,
                           {{0, hex(0xffe07a)}, {0.5, hex(0xffb622)}, {1, hex(0xf59010)}});
        fill(cr, p);
        cairo_save(cr);
        cairo_new_path(cr);
        flesh(cr);
        cairo_clip(cr);
        // The clip is set first because the flesh path is in picture coordinates. From here to the
        // restore the origin is the fruit's centre and x runs along its long axis, which lines the
        // fibres and the stone up with the outline.
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, rot);
        for (int i = 0; i < 40; ++i) {
            const double t = 2 * M_PI * i / 40;
            cairo_new_path(cr);
            cairo_move_to(cr, 22 * std::cos(t), 11 * std::sin(t));
            cairo_line_to(cr, 40 * std::cos(t), 32 * std::sin(t));
            stroke(cr, hex(0xffe9a0, 0.3), 0.9);
        }
        cairo_new_path(cr);
        ellipse(cr, 0, 0, 23, 11.5);
        Pattern stone = radial(-4, -3, 0, 0, 0, 23,
                               {{0, hex(0xfff6d8)}, {0.7, hex(0xf3e0a8)}, {1, hex(0xe0c27a)}});
        fillPreserve(cr, stone);
        stroke(cr, hex(0xd8a84a, 0.7), 1.0);
        for (int i = -5; i <= 5; ++i) {
            cairo_new_path(cr);
            // The grooves follow the stone's outline: half the height is 10.5 in the middle and
            // about 6.5 at x = 18, the outermost one. x must stay below 23, or the square root
            // gets a negative number; i = 7 would already give 25.2.
            cairo_move_to(cr, i * 3.6, -10.5 * std::sqrt(1 - std::pow(i * 3.6 / 23, 2)));
            cairo_curve_to(cr, i * 3.6 + 2, -3, i * 3.6 - 2, 3, i * 3.6,
                           10.5 * std::sqrt(1 - std::pow(i * 3.6 / 23, 2)));
            stroke(cr, hex(0xd9bc78, 0.55), 0.8);
        }
        cairo_restore(cr);
        faceSheen(cr, flesh, cx, cy, 40);
        cairo_new_path(cr);
        f.body(cr);
        stroke(cr, f.outline, 1.7);
    };
    return f;
}

// The two tables are read in parallel and the loop counts to 7, so they must keep that length. The
// short middle leaf comes last and lies on top. Angles beyond 90 degrees point down over the
// berry's shoulders, and for that reason this is drawn after the body, unlike the pineapple's
// crown.
void strawberryTop(cairo_t* cr, double x, double y) {
    const double angles[] = {-118, -78, -38, 38, 78, 118, 0};
    const double lens[] = {15, 17, 13, 13, 17, 15, 11};
    for (int i = 0; i < 7; ++i) {
        leaf(cr, x + angles[i] * 0.02, y + 1, angles[i] * M_PI / 180, lens[i], 8, 0, hex(0x2f7a1c),
             hex(0x7fc644), hex(0x173f0c));
    }
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x, y - 6, x + 1, y - 10, x + 4, y - 14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    stroke(cr, hex(0x173f0c), 5);
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x, y - 6, x + 1, y - 10, x + 4, y - 14);
    stroke(cr, hex(0x5a9a30), 3);
}

Fruit strawberry() {
    Fruit f;
    f.w = 88, f.h = 104;
    const double cx = 44, cy = 60;
    // Twelve points, clockwise from the dip under the stalk, mirrored about x = 44. The first is
    // not repeated at the end.
    const std::vector<std::pair<double, double>> pts = {{44, 31}, {60, 27}, {74, 35}, {78, 51},
                                                        {71, 70}, {57, 88}, {44, 97}, {31, 88},
                                                        {17, 70}, {10, 51}, {14, 35}, {28, 27}};
    f.body = [=](cairo_t* cr) { smoothClosed(cr, pts); };
    f.outline = hex(0x5a0610);
    f.whole = [=](cairo_t* cr) {
        Gloss g{cx, cy - 4, 36, hex(0xff7a74), hex(0xe31b2b), hex(0x7a0812), f.outline};
        glossyBody(cr, f.body, g, [&] {
            // This path is not painted. It stays current as the test area for cairo_in_fill, at
            // 0.9 of the size to keep seeds off the edge. Anything drawn inside the loops would
            // replace it, so the places are collected first and the seeds drawn afterwards.
            cairo_new_path(cr);
            smoothClosed(cr, scaled(pts, cx, cy, 0.9));
            std::vector<std::pair<double, double>> seeds;
            for (int row = 0; row < 9; ++row) {
                const double y = 36 + row * 7.2;
                for (int col = 0; col < 10; ++col) {
                    // Odd rows shift by 4.25, half the column spacing of 8.5, so that the seeds
                    // are staggered.
                    const double x = 8 + col * 8.5 + (row % 2) * 4.25;
                    if (cairo_in_fill(cr, x, y)) seeds.emplace_back(x, y);
                }
            }
            cairo_new_path(cr);
            for (const auto& [x, y] : seeds) {
                // Seeds point down and lean towards the berry's tip: at x = 74 the tilt is 0.6
                // radians, which turns the point to the left, and on the left half the sign
                // reverses.
                const double tilt = (x - cx) * 0.02;
                cairo_new_path(cr);
                // A darker oval larger than the seed makes the hollow it sits in.
                ellipse(cr, x, y, 2.3, 2.9);
                fill(cr, hex(0x8a0a14, 0.35));
                seed(cr, x, y + 0.3, 3.4, 1.9, M_PI / 2 + tilt, hex(0xf6de6a));
            }
        });
        strawberryTop(cr, cx, 30);
    };
    f.face = [=](cairo_t* cr) {
        cairo_new_path(cr);
        f.body(cr);
        fill(cr, hex(0xd4162a));
        auto flesh = [=](cairo_t* k) { smoothClosed(k, scaled(pts, cx, cy, 0.87)); };
        cairo_new_path(cr);
        flesh(cr);
        Pattern p = radial(
            cx, cy - 4, 0, cx, cy - 4, 36,
            {{0, hex(0xffe4e4)}, {0.35, hex(0xff9ea0)}, {0.8, hex(0xf04a54)}, {1, hex(0xe0283a)}});
        fill(cr, p);
        cairo_save(cr);
        cairo_new_path(cr);
        flesh(cr);
        cairo_clip(cr);
        for (int i = 0; i < 18; ++i) {
            const double t = 2 * M_PI * i / 18;
            cairo_new_path(cr);
            cairo_move_to(cr, cx + 8 * std::cos(t), cy - 2 + 12 * std::sin(t));
            cairo_line_to(cr, cx + 36 * std::cos(t), cy - 2 + 40 * std::sin(t));
            stroke(cr, hex(0xffffff, 0.3), 1.1);
        }
        cairo_new_path(cr);
        smoothClosed(cr, scaled(pts, cx, cy - 3, 0.42));
        Pattern core =
            radial(cx, cy - 3, 0, cx, cy - 3, 16,
                   {{0, hex(0xfff8f8, 0.95)}, {0.7, hex(0xffe6e6, 0.8)}, {1, hex(0xffd0d4, 0.2)}});
        fill(cr, core);
        cairo_restore(cr);
        // Seeds cut through at the rim.
        const auto rim = scaled(pts, cx, cy, 0.935);
        for (size_t i = 0; i < rim.size(); ++i) {
            const auto& a = rim[i];
            // The remainder joins the last point to the first; without it the final step would
            // read past the end. Two seeds per side on twelve sides make 24.
            const auto& b = rim[(i + 1) % rim.size()];
            for (double t : {0.25, 0.75}) {
                cairo_new_path(cr);
                ellipse(cr, a.first + (b.first - a.first) * t, a.second + (b.second - a.second) * t,
                        1.3, 1.0);
                fill(cr, hex(0xf6de6a, 0.95));
            }
        }
        faceSheen(cr, flesh, cx, cy - 4, 34);
        cairo_new_path(cr);
        f.body(cr);
        stroke(cr, f.outline, 1.7);
        strawberryTop(cr, cx, 30);
    };
    return f;
}

// The leaf goes first so that the stem covers its foot. The stem is stroked twice along one curve,
// dark at 5 and brown at 3, which leaves a dark edge 1 wide on either side.
void appleStem(cairo_t* cr, double x, double y) {
    leaf(cr, x + 3, y - 12, 1.05, 24, 11, 3, hex(0x3a8a22), hex(0x8fd450), hex(0x17420c));
    cairo_new_path(cr);
    cairo_move_to(cr, x, y + 2);
    cairo_curve_to(cr, x, y - 8, x + 2, y - 15, x + 5, y - 20);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    stroke(cr, hex(0x2e1a0a), 5);
    cairo_move_to(cr, x, y + 2);
    cairo_curve_to(cr, x, y - 8, x + 2, y - 15, x + 5, y - 20);
    stroke(cr, hex(0x7a5230), 3);
}

Fruit apple() {
    Fruit f;
    f.w = 96, f.h = 100;
    const double cx = 48, cy = 58;
    // Mirrored about x = 48. The points at (48, 31) and (48, 90) lie inside their neighbours and
    // make the dips at the stalk and at the base.
    const std::vector<std::pair<double, double>> pts = {
        {48, 31}, {38, 24}, {24, 24}, {13, 34}, {9, 52},  {14, 72}, {25, 87}, {37, 93},
        {48, 90}, {59, 93}, {71, 87}, {82, 72}, {87, 52}, {83, 34}, {72, 24}, {58, 24}};
    f.body = [=](cairo_t* cr) { smoothClosed(cr, pts); };
    f.outline = hex(0x4a0509);
    f.whole = [=](cairo_t* cr) {
        Gloss g{cx, cy, 40, hex(0xff7a66), hex(0xd4121c), hex(0x62060e), f.outline, 0.95};
        glossyBody(cr, f.body, g, [&] {
            Rng rng(71);
            for (int i = 0; i < 16; ++i) {
                const double x = 12 + i * 4.6 + rng.range(-1, 1);
                cairo_new_path(cr);
                // Each streak starts at 0.3 of its sideways distance, bulges in the middle and
                // closes in to 0.4 at the bottom, like a line from pole to pole. For x = 12 it
                // starts at 37.2, is pulled out towards 3 and ends at 33.6.
                cairo_move_to(cr, cx + (x - cx) * 0.3, 30);
                cairo_curve_to(cr, x + (x - cx) * 0.25, 50, x + (x - cx) * 0.15, 75,
                               cx + (x - cx) * 0.4, 92);
                stroke(cr, i % 3 == 0 ? hex(0xffd27a, 0.14) : hex(0x7a0410, 0.12),
                       rng.range(1.5, 3));
            }
            // The dip round the stalk.
            Pattern dip =
                radial(48, 30, 0, 48, 30, 12, {{0, hex(0x4a0308, 0.55)}, {1, hex(0x4a0308, 0)}});
            // Painted as part of the texture, so the highlights still go over it. Beyond radius 12
            // the dip is fully transparent.
            cairo_set_source(cr, dip.get());
            cairo_paint(cr);
        });
        appleStem(cr, 48, 30);
    };
    f.face = [=](cairo_t* cr) {
        cairo_new_path(cr);
        f.body(cr);
        fill(cr, hex(0xc4101a));
        auto flesh = [=](cairo_t* k) { smoothClosed(k, scaled(pts, cx, cy, 0.92)); };
        cairo_new_path(cr);
        flesh(cr);
        Pattern p = radial(cx, cy, 0, cx, cy, 40,
                           {{0, hex(0xfffbea)}, {0.55, hex(0xfff0c6)}, {1, hex(0xf0d894)}});
        fill(cr, p);
        // Core: five seed chambers in a star, the stalk line through it.
        cairo_new_path(cr);
        cairo_move_to(cr, cx, 34);
        cairo_curve_to(cr, cx - 2, 48, cx + 2, 70, cx, 86);
        stroke(cr, hex(0xe2c680, 0.6), 1.4);
        cairo_new_path(cr);
        std::vector<std::pair<double, double>> star;
        // Even points are tips at 15 and odd ones notches at 6.5, starting straight up.
        // smoothClosed is given ten points, which makes the five chambers.
        for (int i = 0; i < 10; ++i) {
            const double t = -M_PI / 2 + M_PI * i / 5;
            const double rr = i % 2 == 0 ? 15 : 6.5;
            star.emplace_back(cx + rr * std::cos(t), cy + rr * std::sin(t));
        }
        smoothClosed(cr, star);
        fillPreserve(cr, hex(0xf2dea8));
        stroke(cr, hex(0xd6b870, 0.8), 1.1);
        for (int i = 0; i < 5; ++i) {
            // These angles match the star's tips. Each seed is centred 9 from the middle with its
            // point inwards, so it covers about 5.1 to 11.6 and fits a chamber of 15. The one
            // skipped, i = 2, is at 54 degrees, to the lower right.
            const double t = -M_PI / 2 + 2 * M_PI * i / 5;
            if (i == 2) continue;  // one chamber is empty
            seed(cr, cx + 9 * std::cos(t), cy + 9 * std::sin(t), 6.5, 3.6, t + M_PI, hex(0x4a2410));
        }
        faceSheen(cr, flesh, cx, cy, 40);
        cairo_new_path(cr);
        f.body(cr);
        stroke(cr, f.outline, 1.7);
        appleStem(cr, 48, 30);
    };
    return f;
}

// The stripes need a skin of their own, so whole repeats the steps of glossyBody by hand: fill,
// clip, pattern, shading, highlights, outline. The face is a set of nested ellipses, each a fixed
// distance inside the edge, which keeps the rind equally thick at the sides and at the top.
Fruit watermelon() {
    Fruit f;
    f.w = 120, f.h = 96;
    const double cx = 60, cy = 48, rx = 53, ry = 41;
    f.body = [=](cairo_t* cr) { ellipse(cr, cx, cy, rx, ry); };
    f.outline = hex(0x0e360b);
    f.whole = [=](cairo_t* cr) {
        cairo_new_path(cr);
        f.body(cr);
        fill(cr, hex(0x74bf42));
        cairo_save(cr);
        cairo_new_path(cr);
        f.body(cr);
        cairo_clip(cr);
        // Jagged dark stripes running from end to end, bunched towards the sides.
        for (int k = -4; k <= 4; ++k) {
            const double s = k * 0.23;
            std::vector<std::pair<double, double>> left, right;
            for (int i = 0; i <= 48; ++i) {
                const double xx = -1 + 2.0 * i / 48;
                // The half height of an ellipse at xx, as a share of its greatest value. The max
                // keeps rounding from handing sqrt a negative number at the ends. Since span is 0
                // there, stripes for every k meet at the middle height.
                const double span = std::sqrt(std::max(0.0, 1 - xx * xx));
                const double y = cy + s * ry * span;
                // Stripes run 2 beyond each end so that their meeting points are cut off by the
                // clip.
                const double x = cx + xx * (rx + 2);
                const double jag =
                    1.6 * std::sin(i * 2.1 + k * 1.7) + 1.2 * valueNoise(i * 0.7, k * 3.1, 81);
                // w is half the stripe's width. Leaving the jags aside, it is 2.9 in the middle
                // and 0.87 at the ends.
                const double w = (2.9 + 0.6 * jag) * (0.3 + 0.7 * span);
                left.emplace_back(x, y - w);
                right.emplace_back(x, y + w);
            }
            cairo_new_path(cr);
            // Goes along the upper edge, held in left, and back along the lower edge in reverse
            // order; taking both in the same direction would twist the stripe into a bow tie.
            cairo_move_to(cr, left[0].first, left[0].second);
            for (const auto& p : left) cairo_line_to(cr, p.first, p.second);
            for (auto it = right.rbegin(); it != right.rend(); ++it)
                cairo_line_to(cr, it->first, it->second);
            cairo_close_path(cr);
            fill(cr, hex(0x1d5a18));
        }
        Pattern shadeP = radial(cx - 20, cy - 17, 0, cx, cy, 58,
                                {{0, hex(0xffffff, 0.3)},
                                 {0.45, hex(0xffffff, 0)},
                                 {0.82, hex(0x001000, 0.25)},
                                 {1, hex(0x001000, 0.6)}});
        // The shading lies over the stripes as well as the pale skin, so both darken together
        // towards the edge.
        cairo_set_source(cr, shadeP.get());
        cairo_paint(cr);
        specular(cr, cx - 19, cy - 18, 19, 8, -0.45, 0.8);
        specular(cr, cx - 3, cy - 29, 4, 2.5, 0, 0.55);
        cairo_restore(cr);
        cairo_new_path(cr);
        f.body(cr);
        stroke(cr, f.outline, 1.8);
    };
    f.face = [=](cairo_t* cr) {
        cairo_new_path(cr);
        f.body(cr);
        fill(cr, hex(0x1f6b1f));
        cairo_new_path(cr);
        ellipse(cr, cx, cy, rx - 3, ry - 3);
        fill(cr, hex(0xb9e08a));
        cairo_new_path(cr);
        ellipse(cr, cx, cy, rx - 5, ry - 5);
        fill(cr, hex(0xf2f8dc));
        auto flesh = [=](cairo_t* k) { ellipse(k, cx, cy, rx - 8.5, ry - 8.5); };
        cairo_new_path(cr);
        flesh(cr);
        Pattern p = radial(cx, cy, 0, cx, cy, rx - 8,
                           {{0, hex(0xff8080)}, {0.55, hex(0xf63c42)}, {1, hex(0xd8222e)}});
        fill(cr, p);
        cairo_save(cr);
        cairo_new_path(cr);
        flesh(cr);
        cairo_clip(cr);
        Rng rng(82);
        for (int i = 0; i < 120; ++i) {
            cairo_new_path(cr);
            ellipse(cr, rng.range(cx - rx, cx + rx), rng.range(cy - ry, cy + ry),
                    rng.range(0.8, 1.8), rng.range(0.5, 1.0));
            fill(cr, hex(0xffc0c0, 0.22));
        }
        // Eight seeds at 0.42 of the flesh's size and twelve at 0.68. The inner ring is turned by
        // half a step, and it is recognised by its count of 8, so a new count needs the same
        // change in that test.
        for (const auto& ring :
             {std::pair<double, int>{0.42, 8}, std::pair<double, int>{0.68, 12}}) {
            for (int i = 0; i < ring.second; ++i) {
                const double t = 2 * M_PI * (i + (ring.second == 8 ? 0.5 : 0)) / ring.second;
                const double x = cx + ring.first * (rx - 8) * std::cos(t);
                const double y = cy + ring.first * (ry - 8) * std::sin(t);
                // The angle leads from the seed back to the centre, so the points face inwards.
                seed(cr, x, y, 6, 3.2, std::atan2(cy - y, cx - x), hex(0x1a0d08));
            }
        }
        cairo_restore(cr);
        faceSheen(cr, flesh, cx, cy, rx - 8);
        cairo_new_path(cr);
        f.body(cr);
        stroke(cr, f.outline, 1.8);
    };
    return f;
}

// --- Bombs ---

// A round iron bomb with a band, a fuse cap, a rope fuse and a burning spark. The classic bomb
// has a red band; the level bomb is violet steel with a yellow and black hazard band.
Canvas drawBomb(bool level) {
    Canvas c(104, 112);
    cairo_t* cr = c.cr();
    // The ball fills x from 14 to 86 and y from 34 to 106; the space above is for the cap, the
    // fuse and the spark.
    const double cx = 50, cy = 70, r = 36;
    const Rgba base = level ? hex(0x3a2c5a) : hex(0x2c3038);
    auto body = [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_arc(k, cx, cy, r, 0, 2 * M_PI);
    };
    softShadow(cr, c.width(), c.height(), body, 0, 0, 3, hex(0x000000, 0.5));

    // Fuse cap, drawn first so the body overlaps its foot.
    const double alpha = -65 * M_PI / 180;
    // The cap stands at 65 degrees above the horizontal, to the right. Its reference point is 3
    // inside the ball's edge, about (64, 40.1).
    const double capX = cx + (r - 3) * std::cos(alpha), capY = cy + (r - 3) * std::sin(alpha);
    cairo_save(cr);
    cairo_translate(cr, capX, capY);
    // After this turn of 25 degrees the cap's own up direction points straight away from the ball.
    // The rectangle reaches 3 below the origin, and the ball painted later covers that part.
    cairo_rotate(cr, alpha + M_PI / 2);
    cairo_new_path(cr);
    roundedRect(cr, -8, -10, 16, 13, 2.5);
    Pattern metal = linear(
        -8, 0, 8, 0,
        {{0, hex(0x3a3e44)}, {0.35, hex(0xd8dce2)}, {0.6, hex(0x8a9098)}, {1, hex(0x2a2e34)}});
    fillPreserve(cr, metal);
    stroke(cr, hex(0x101214), 1.2);
    cairo_new_path(cr);
    ellipse(cr, 0, -10, 8, 2.6);
    fillPreserve(cr, hex(0x5a6068));
    stroke(cr, hex(0x101214), 1.0);
    cairo_restore(cr);
    // The middle of the cap's top face, 10 further out along the same direction, back in picture
    // coordinates. The fuse starts here.
    const double topX = capX + 10 * std::cos(alpha), topY = capY + 10 * std::sin(alpha);

    // Body.
    cairo_new_path(cr);
    body(cr);
    Pattern p = radial(
        cx - 0.38 * r, cy - 0.42 * r, 0, cx, cy, r * 1.1,
        {{0, shade(base, 2.2)}, {0.3, base}, {0.8, shade(base, 0.45)}, {1, shade(base, 0.2)}});
    fill(cr, p);
    cairo_save(cr);
    cairo_new_path(cr);
    body(cr);
    cairo_clip(cr);
    // Band round the middle, seen a little from above.
    auto band = [&](cairo_t* k) {
        const double bandY = cy + 4, bry = r * 0.34, half = 5.5;
        cairo_new_path(k);
        for (int i = 0; i <= 40; ++i) {
            // Half a turn gives only the lower, front part of an ellipse, which makes the band
            // look seen from above. The top edge is traced from right to left and the bottom edge
            // back again, 11 apart; at the front the band covers y from about 80.7 to 91.7. It is
            // 2 wider than the ball on each side, and the clip trims it.
            const double t = M_PI * i / 40;
            const double x = cx + (r + 2) * std::cos(t), y = bandY + bry * std::sin(t) - half;
            i == 0 ? cairo_move_to(k, x, y) : cairo_line_to(k, x, y);
        }
        for (int i = 40; i >= 0; --i) {
            const double t = M_PI * i / 40;
            cairo_line_to(k, cx + (r + 2) * std::cos(t), bandY + bry * std::sin(t) + half);
        }
        cairo_close_path(k);
    };
    const Rgba bandBase = level ? hex(0xf5c518) : hex(0xd81e22);
    band(cr);
    Pattern bp = radial(cx - 0.38 * r, cy - 0.42 * r, 0, cx, cy, r * 1.1,
                        {{0, shade(bandBase, 1.6)}, {0.45, bandBase}, {1, shade(bandBase, 0.35)}});
    fillPreserve(cr, bp);
    if (level) {
        cairo_save(cr);
        // Narrows the clip from the ball to the band, so the slanted bars cannot spill over. Each
        // bar is 4.5 wide in a period of 9 and leans 24 to the left on its way down.
        cairo_clip_preserve(cr);
        for (int k = -10; k <= 10; ++k) {
            cairo_new_path(cr);
            const double x = cx + k * 9;
            cairo_move_to(cr, x, cy - 10);
            cairo_line_to(cr, x + 4.5, cy - 10);
            cairo_line_to(cr, x + 4.5 - 24, cy + 30);
            cairo_line_to(cr, x - 24, cy + 30);
            cairo_close_path(cr);
            fill(cr, hex(0x15121e, 0.85));
        }
        cairo_restore(cr);
        // The bars have replaced the current path, so the band is built again for the outline
        // below. For the classic bomb the path kept by fillPreserve is still there.
        band(cr);
    }
    stroke(cr, hex(0x000000, 0.6), 1.2);
    // Rivets along the band.
    for (int i = 1; i < 8; ++i) {
        // Seven rivets follow the band's middle line. Their radius grows from about 1.4 at the
        // sides to 2 at the front, as if the band turned away from the viewer.
        const double t = M_PI * i / 8;
        const double x = cx + (r - 1) * std::cos(t), y = cy + 4 + r * 0.34 * std::sin(t);
        const double sz = 1.1 + 0.9 * std::sin(t);
        cairo_new_path(cr);
        cairo_arc(cr, x, y, sz, 0, 2 * M_PI);
        fill(cr, hex(0xe8e8f0, 0.85));
    }
    // Metallic sheen: a broad soft reflection, a sharp spot and a rim light low on the right.
    specular(cr, cx - 0.36 * r, cy - 0.48 * r, 0.42 * r, 0.22 * r, -0.6, 0.7);
    specular(cr, cx - 0.42 * r, cy - 0.5 * r, 0.12 * r, 0.07 * r, -0.6, 0.95);
    cairo_new_path(cr);
    // Angles run clockwise from the right, so this covers 27 to 108 degrees, the lower right side
    // of the ball.
    cairo_arc(cr, cx, cy, r - 3, 0.15 * M_PI, 0.6 * M_PI);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    stroke(cr, hex(0xc8d0ff, 0.3), 2.5);
    cairo_restore(cr);
    cairo_new_path(cr);
    body(cr);
    stroke(cr, hex(0x000000), 1.6);

    // Fuse: a twisted rope from the cap, bending up and to the right.
    const double ex = topX + 13, ey = topY - 15;
    auto fusePath = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, topX, topY);
        cairo_curve_to(cr, topX + 2, topY - 8, ex - 8, ey + 6, ex, ey);
    };
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    fusePath();
    stroke(cr, hex(0x2e2010), 6);
    fusePath();
    stroke(cr, hex(0xb08a50), 4);
    fusePath();
    const double dash[] = {1.6, 2.4};
    cairo_set_dash(cr, dash, 2, 0);
    stroke(cr, hex(0x6a4e26), 4);
    // Turns dashing off again; otherwise the spark's rays below would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
    // Spark: glow, rays and embers.
    Pattern glow = radial(ex, ey, 0, ex, ey, 15,
                          {{0, hex(0xffffff, 1)},
                           {0.18, hex(0xfff4a0, 0.95)},
                           {0.45, hex(0xffa020, 0.55)},
                           {1, hex(0xff5000, 0)}});
    cairo_new_path(cr);
    cairo_arc(cr, ex, ey, 15, 0, 2 * M_PI);
    fill(cr, glow);
    Rng rng(level ? 92 : 91);
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * M_PI * i / 12 + rng.range(-0.15, 0.15);
        const double len = rng.range(7, 14);
        // Each ray has its own gradient laid along its length, so it fades to nothing at its tip
        // whatever its length.
        Pattern ray = linear(ex, ey, ex + len * std::cos(a), ey + len * std::sin(a),
                             {{0, hex(0xffffff, 0.95)}, {1, hex(0xffd040, 0)}});
        cairo_new_path(cr);
        cairo_move_to(cr, ex, ey);
        cairo_line_to(cr, ex + len * std::cos(a), ey + len * std::sin(a));
        cairo_set_source(cr, ray.get());
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 7; ++i) {
        const double a = rng.range(0, 2 * M_PI), d = rng.range(6, 13);
        cairo_new_path(cr);
        cairo_arc(cr, ex + d * std::cos(a), ey + d * std::sin(a), rng.range(0.6, 1.2), 0, 2 * M_PI);
        fill(cr, hex(0xfff0a0, 0.9));
    }
    cairo_new_path(cr);
    cairo_arc(cr, ex, ey, 2.6, 0, 2 * M_PI);
    fill(cr, hex(0xffffff));
    return c;
}

// --- Registration ---

Fruit fruitOfKind(int kind) {
    // Any number outside 1 to 7 gives the watermelon, so a wrong kind yields a picture instead of
    // an error.
    switch (kind) {
        case 1:
            return kiwi();
        case 2:
            return lime();
        case 3:
            return banana();
        case 4:
            return pineapple();
        case 5:
            return mango();
        case 6:
            return strawberry();
        case 7:
            return apple();
        default:
            return watermelon();
    }
}

Canvas drawWhole(int kind) {
    const Fruit f = fruitOfKind(kind);
    Canvas c(f.w, f.h);
    // The halo goes down first with no offset, so it looks the same whichever way the fruit is
    // turned. It follows body alone: crowns, stalks and leaves add nothing to it.
    softShadow(c.cr(), f.w, f.h, f.body, 0, 0, 3, hex(0x000000, 0.45));
    f.whole(c.cr());
    return c;
}

// Picture index 2 is the left half, 3 the right half, cut straight down the middle; `scale`
// times the play field's size.
Canvas drawHalf(int kind, int part, double scale = 1.0) {
    const Fruit f = fruitOfKind(kind);
    // Sizes are rounded up so that a fractional scale does not cut off the last row or column: a
    // width of 90 at scale 1.25 gives 113.
    Canvas c(static_cast<int>(std::ceil(f.w * scale)), static_cast<int>(std::ceil(f.h * scale)));
    cairo_t* cr = c.cr();
    cairo_scale(cr, scale, scale);
    // Everything after cairo_scale is in unscaled units, including this line and the face, so the
    // builders need not know about the scale.
    const double cut = f.w / 2.0;
    const bool left = part == 2;
    auto side = [&](cairo_t* k) {
        if (left)
            cairo_rectangle(k, 0, 0, cut, f.h);
        else
            cairo_rectangle(k, cut, 0, f.w - cut, f.h);
    };
    // The clip stays on until the end, so neither the halo nor the face can cross the cut and the
    // two halves fit side by side.
    cairo_save(cr);
    cairo_new_path(cr);
    side(cr);
    cairo_clip(cr);
    softShadow(
        cr, c.width(), c.height(),
        [&](cairo_t* k) {
            // Limits the body to this side before it is traced, so the halo belongs to the half
            // and not to the whole fruit.
            side(k);
            cairo_clip(k);
            f.body(k);
        },
        0, 0, std::max(1, static_cast<int>(std::lround(3 * scale))), hex(0x000000, 0.45));
    f.face(cr);
    // The cut edge: a dark line on the straight side, like the rest of the outline.
    cairo_new_path(cr);
    // A second clip, added to the first, keeps the dark line inside the fruit so that it does not
    // run through the crown or the empty corners. Half of the 2.4 width falls beyond the cut and
    // is lost, leaving 1.2 on each half.
    f.body(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, cut, 0);
    cairo_line_to(cr, cut, f.h);
    stroke(cr, withAlpha(f.outline, 0.8), 2.4);
    cairo_restore(cr);
    return c;
}

}  // namespace

// This function and the two after it make the pictures available outside the file, since the
// functions they call are local to it.
Canvas drawWholeFruit(int kind) {
    return drawWhole(kind);
}
Canvas drawFruitHalf(int kind, int part, double scale) {
    return drawHalf(kind, part, scale);
}
Canvas drawBombPicture(bool level) {
    return drawBomb(level);
}

void addFruitAssets(AssetList& list) {
    // One sheet, its frames named as the pictures' files: a half shows a third of its frame,
    // so trimming saves most of what the play field draws.
    std::vector<SheetEntry> pictures;
    // The list ends with 26 pictures: three for each of the eight fruits and one for each bomb.
    // The drawing functions take kind by value, so each keeps its own number after the loop has
    // moved on.
    for (int kind = 1; kind <= 8; ++kind) {
        const std::string stem = "fruit/fruit" + std::to_string(kind);
        pictures.push_back({stem + "_1.png", [kind] { return drawWhole(kind); }});
        pictures.push_back({stem + "_2.png", [kind] { return drawHalf(kind, 2); }});
        pictures.push_back({stem + "_3.png", [kind] { return drawHalf(kind, 3); }});
    }
    // Bombs continue the numbering as 9 and 10 and have only a picture 1, because no halves are
    // drawn for them.
    pictures.push_back({"fruit/fruit9_1.png", [] { return drawBomb(false); }});
    pictures.push_back({"fruit/fruit10_1.png", [] { return drawBomb(true); }});
    addSpriteSheet(list, "fruit/fruit.plist", std::move(pictures));
}

}  // namespace assetgen
