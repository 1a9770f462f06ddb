// Pictures and shapes that one family draws and others reuse: the item icons show the play
// field's fruit, bomb, heart and snowflake, and the gift pictures show the item icons.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/canvas.h"

namespace assetgen {

// draw_fruit.cpp: a whole fruit of kind 1 to 8 on its own canvas; the classic (false) or the
// level (true) bomb.
Canvas drawWholeFruit(int kind);
Canvas drawBombPicture(bool level);
// draw_fruit.cpp: the left (part 2) or right (part 3) half of fruit kind 1 to 8, showing its cut
// face, at `scale` times the play field's size.
Canvas drawFruitHalf(int kind, int part, double scale);

// draw_hud.cpp: the path of a heart centred on (cx, cy), about 2 s wide.
void heartPath(cairo_t* cr, double cx, double cy, double s);

// draw_effects.cpp: the strokes of a six-armed snowflake of radius r, in the current source.
void snowflake(cairo_t* cr, double x, double y, double r, double width);

// draw_items.cpp: a stopwatch of face radius r centred on (cx, cy), with its crown above; the
// canvas size bounds its shadow.
void clockSymbol(cairo_t* cr, int canvasW, int canvasH, double cx, double cy, double r);

// draw_items.cpp: the icon of item 1 to 6, as the item bar shows it (100 pixels), or drawn at
// `px` pixels for the pictures that show it larger.
Canvas drawItemIcon(int item);
Canvas drawItemIcon(int item, int px);

// draw_screens.cpp: captions on the wooden panels and menus: cream to gold letters with a heavy
// brown outline.
TextStyle panelLettering(double sizePx);

// draw_screens.cpp: a straight red ribbon `height` pixels high from y = top, centred on cx, as
// long as its text needs; the text (white to gold, sizePx) is made smaller to fit maxTextW.
void titleRibbon(Canvas& c, const std::string& text, double cx, double top, double height,
                 double sizePx, double maxTextW);

// draw_screens.cpp: the glossy gold star of the end panels, of radius r centred on (cx, cy); the
// canvas size w x h bounds its shadow.
void goldStar(cairo_t* cr, int w, int h, double cx, double cy, double r);

// One line of a reward in a data table: an item 1 to 6 and how many of it.
struct PropLine {
    int item;
    int count;
};

// draw_screens.cpp: the entry of the data table `table` (under the data folder, such as
// "Date/sign.json") whose integer member `key` is `id`: its "prop" lines in file order (none when
// it has no "prop") and, when `name` is given, its "name". False, with the reason, when the table
// cannot be read, the entry is not in it, or a line is not an item 1 to 6 with a count of 1 to
// 999: the pictures show what the game will give, so a table they cannot show fails the build.
bool readPropLines(const std::string& table, const char* key, int id, std::vector<PropLine>& lines,
                   std::string* name, std::string& error);

}  // namespace assetgen
