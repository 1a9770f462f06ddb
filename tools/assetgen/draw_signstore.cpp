// The daily reward and the store: their titles, the seven day cards with what each day of the
// sign-in table gives, the mark on a day taken, the six item cards of the store and its buy
// button.
//
// Both screens lay their pictures over the level select's wooden frame (940 x 620 points), the
// title's centre 250 points above the frame's, so the title stays on the frame. The day cards
// stand 193 points apart on rows 160 apart, the item cards 200 apart on both axes with their buy
// button 80 points below each card's centre, shown at 0.6 of its size; the pictures are drawn at
// the size the screens show them, so each fits its place and none covers another.
//
// Index:
//   --- Titles ---
//   --- Day cards ---
//   --- Taken mark ---
//   --- Store cards and button ---
//   --- Registration ---
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/shared_pictures.h"

namespace assetgen {

namespace {

// --- Titles ---

// A title ribbon, laid by the screen over the top edge of the frame.
Canvas drawTitle(const std::string& text) {
    Canvas c(480, 96);
    titleRibbon(c, text, 240, 4, 86, 56, 380);
    return c;
}

// --- Day cards ---

constexpr int kDayW = 182, kDayH = 150;
constexpr double kPileY = 80;  // the items' centre, between the caption and the count

// A card: a rounded face with a gradient, a dark outline and a light line inside it.
void card(Canvas& c, double x, double y, double w, double h, Rgba top, Rgba bottom, Rgba rim) {
    cairo_t* cr = c.cr();
    auto face = [&](cairo_t* k) { roundedRect(k, x, y, w, h, 18); };
    softShadow(cr, c.width(), c.height(), face, 0, 3, 3, hex(0x000000, 0.6));
    cairo_new_path(cr);
    face(cr);
    Pattern p = linear(0, y, 0, y + h, {{0, top}, {1, bottom}});
    fillPreserve(cr, p);
    stroke(cr, rim, 3);
    cairo_new_path(cr);
    roundedRect(cr, x + 4, y + 4, w - 8, h - 8, 14);
    stroke(cr, hex(0xffffff, 0.45), 1.5);
}

// Light rays from (cx, cy), for the card of the best day.
void rays(cairo_t* cr, double cx, double cy, double r, Rgba colour) {
    constexpr int kRays = 14;
    for (int i = 0; i < kRays; ++i) {
        const double a = i * 2 * M_PI / kRays, w = M_PI / kRays * 0.55;
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + r * std::cos(a - w), cy + r * std::sin(a - w));
        cairo_line_to(cr, cx + r * std::cos(a + w), cy + r * std::sin(a + w));
        cairo_close_path(cr);
        Pattern p = radial(cx, cy, 0, cx, cy, r, {{0, colour}, {1, withAlpha(colour, 0)}});
        fill(cr, p);
    }
}

// The items of a day as a pile of their icons: up to three in a row, more on two rows of smaller
// icons, side by side without covering one another, bigger the fewer there are.
void itemPile(cairo_t* cr, const std::vector<PropLine>& lines, double cx, double cy) {
    const int n = static_cast<int>(lines.size());
    if (n == 0) return;
    const int px = n == 1 ? 60 : n == 2 ? 56 : n == 3 ? 50 : 30;
    const int back = n > 3 ? (n + 1) / 2 : n;
    const double maxRowW = kDayW - 30;
    auto row = [&](int first, int count, double y) {
        const double step = count > 1 ? std::min(px + 6.0, (maxRowW - px) / (count - 1)) : 0.0;
        for (int i = 0; i < count; ++i)
            paintPicture(cr, drawItemIcon(lines[first + i].item, px),
                         cx + (i - (count - 1) / 2.0) * step, y, 1.0);
    };
    if (n <= 3) {
        row(0, n, cy);
    } else {
        row(0, back, cy - 16);
        row(back, n - back, cy + 16);
    }
}

// Day `day` of the sign-in table: "Day N" over a card that grows warmer and fuller towards the
// seventh, the items it gives, and how many in all. The seventh is gold, with rays.
Canvas drawDayCard(int day, const std::vector<PropLine>& lines) {
    Canvas c(kDayW, kDayH);
    cairo_t* cr = c.cr();
    const bool best = day == 7;
    const double t = (day - 1) / 6.0;
    const Rgba top = best ? hex(0xfff2a0) : mix(hex(0xf4f0dc), hex(0xffd9a0), t);
    const Rgba bottom = best ? hex(0xf0a010) : mix(hex(0xd8cfae), hex(0xf2a050), t);
    card(c, 3, 3, kDayW - 6, kDayH - 8, top, bottom, best ? hex(0x6a3a00) : hex(0x4a2208));
    if (best) {
        cairo_save(cr);
        cairo_new_path(cr);
        roundedRect(cr, 6, 6, kDayW - 12, kDayH - 14, 15);
        cairo_clip(cr);
        rays(cr, kDayW / 2.0, 86, 120, hex(0xffffff, 0.75));
        cairo_restore(cr);
    }

    // "Day N" on a dark band along the top.
    cairo_new_path(cr);
    roundedRect(cr, 12, 9, kDayW - 24, 38, 14);
    fill(cr, best ? hex(0x8a2a04, 0.85) : hex(0x3a1804, 0.8));
    TextStyle caption = panelLettering(36);
    if (best) caption.fillStops = {{0, hex(0xffffff)}, {1, hex(0xffe24a)}};
    drawText(cr, kDayW, kDayH, "Day " + std::to_string(day), kDayW / 2.0, 28, caption);

    itemPile(cr, lines, kDayW / 2.0, kPileY);

    int total = 0;
    for (const PropLine& line : lines) total += line.count;
    if (total > 0) {
        TextStyle count = panelLettering(best ? 40 : 34);
        count.fillStops = {{0, hex(0xffffff)}, {1, best ? hex(0xffe24a) : hex(0xfff0c0)}};
        drawText(cr, kDayW, kDayH, "+" + std::to_string(total), kDayW / 2.0, kDayH - 22, count);
    }
    return c;
}

// --- Taken mark ---

// A green stamp with a tick, tilted as if pressed on by hand. It is laid centred on a day card
// and drawn over the card's items only: the "Day N" above and the count below stay readable. It
// dims the items under it a little, so a taken day reads as done.
Canvas drawTakenMark() {
    Canvas c(kDayW, kDayH);
    cairo_t* cr = c.cr();
    const double cx = kDayW / 2.0, cy = kPileY, r = 30;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r + 2, 0, 2 * M_PI);
    fill(cr, hex(0x0c2a08, 0.38));
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    stroke(cr, hex(0x0c3a08), 9);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    stroke(cr, hex(0x5ad03a), 4.5);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -0.2);
    cairo_scale(cr, 0.66, 0.66);
    auto tick = [](cairo_t* k) {
        cairo_move_to(k, -30, 0);
        cairo_line_to(k, -8, 22);
        cairo_line_to(k, 34, -28);
    };
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_new_path(cr);
    tick(cr);
    stroke(cr, hex(0x0c3a08), 22);
    cairo_new_path(cr);
    tick(cr);
    Pattern p = linear(0, -28, 0, 22, {{0, hex(0xd8ff9a)}, {1, hex(0x3cb82a)}});
    cairo_set_source(cr, p.get());
    cairo_set_line_width(cr, 14);
    cairo_stroke(cr);
    return c;
}

// --- Store cards and button ---

constexpr int kStoreW = 164, kStoreH = 140;

// Item `item` as the store sells it: its icon large on a light card, and how many of it one
// press gives (the gift that stands for the item). The lower part is left for the buy button,
// which covers the card's bottom edge.
Canvas drawStoreCard(int item, int count) {
    Canvas c(kStoreW, kStoreH);
    cairo_t* cr = c.cr();
    card(c, 3, 3, kStoreW - 6, kStoreH - 8, hex(0xfff6e0), hex(0xe0c89a), hex(0x4a2208));
    paintPicture(cr, drawItemIcon(item, 90), kStoreW / 2.0 - 14, 54, 1.0);
    TextStyle t = panelLettering(38);
    t.fillStops = {{0, hex(0xffffff)}, {1, hex(0xffe24a)}};
    drawText(cr, kStoreW, kStoreH, "x" + std::to_string(count), kStoreW - 30, 90, t);
    return c;
}

// The buy button: a green pill reading "Get" (the store's gifts cost nothing). Shown at 0.6,
// and a 640 x 360 window shows the design at 0.56: the caption is drawn large, with an outline
// heavy enough to hold at a third of its size.
Canvas drawBuyButton() {
    constexpr int kW = 200, kH = 90;
    Canvas c(kW, kH);
    captionButton(c.cr(), kW, kH, 0, 0, kW, kH, "", hex(0x3cb82a), false);
    TextStyle t;
    t.sizePx = 62;
    t.fillStops = {{0, hex(0xffffff)}, {1, hex(0xfff2c8)}};
    t.outline = hex(0x0c3a08);
    t.outlineWidth = 6;
    drawText(c.cr(), kW, kH, "Get", kW / 2.0, kH / 2.0 - 2, t);
    return c;
}

// A picture that shows what a data table says: the table is read when the job runs, and a
// table the picture cannot show fails the job.
void addTablePicture(AssetList& list, std::string path,
                     std::function<bool(Canvas&, std::string&)> draw) {
    list.push_back({std::move(path), [draw](const std::filesystem::path& file, std::string& error) {
                        Canvas c(1, 1);
                        return draw(c, error) && c.savePng(file, error);
                    }});
}

}  // namespace

// --- Registration ---

void addSignStoreAssets(AssetList& list) {
    addImage(list, "SignDay/Sign.png", [] { return drawTitle("Daily Reward"); });
    for (int day = 1; day <= 7; ++day)
        addTablePicture(list, "SignDay/Day_" + std::to_string(day) + ".png",
                        [day](Canvas& c, std::string& error) {
                            std::vector<PropLine> lines;
                            if (!readPropLines("Date/sign.json", "day", day, lines, nullptr, error))
                                return false;
                            c = drawDayCard(day, lines);
                            return true;
                        });
    addImage(list, "SignDay/GetProp.png", drawTakenMark);

    addImage(list, "GameStore/Store.png", [] { return drawTitle("Store"); });
    for (int item = 1; item <= 6; ++item)
        addTablePicture(
            list, "GameStore/Prop_" + std::to_string(item) + ".png",
            [item](Canvas& c, std::string& error) {
                // Item n's button grants gift n + 4: its count is that gift's.
                std::vector<PropLine> lines;
                std::string name;
                if (!readPropLines("Date/gift.json", "id", item + 4, lines, &name, error))
                    return false;
                int count = 0;
                for (const PropLine& line : lines)
                    if (line.item == item) count += line.count;
                if (count == 0) {
                    error = "gift " + std::to_string(item + 4) + " gives none of item " +
                            std::to_string(item);
                    return false;
                }
                c = drawStoreCard(item, count);
                return true;
            });
    addImage(list, "GameStore/Buy.png", drawBuyButton);
}

}  // namespace assetgen
