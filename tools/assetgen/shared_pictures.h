// Pictures and shapes that one family draws and others reuse: the item icons show the play
// field's fruit, bomb, heart and snowflake, and the gift pictures show the item icons.
#pragma once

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

// draw_items.cpp: the icon of item 1 to 6, as the item bar shows it.
Canvas drawItemIcon(int item);

// draw_screens.cpp: captions on the wooden panels and menus: cream to gold letters with a heavy
// brown outline.
TextStyle panelLettering(double sizePx);

}  // namespace assetgen
