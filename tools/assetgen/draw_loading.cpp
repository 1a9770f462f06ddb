// The loading picture: "Loading..." in the menus' lettering on a dark band, with a fruit on either
// side and one on its rim.
//
// It is shown over the main menu at scale 1, centred 150 points above the bottom, where the start
// button stood; a 640 x 360 window shows it at 0.56, so the lettering is drawn at 64 pixels.
#include <cmath>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/shared_pictures.h"

namespace assetgen {

namespace {

Canvas drawLoadingPicture() {
    constexpr int kW = 620, kH = 180;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();

    // The band: the mode captions' dark wood tone, so the menu's planks show it is over them.
    auto band = [](cairo_t* k) { roundedRect(k, 80, 28, 460, 118, 48); };
    softShadow(cr, kW, kH, band, 0, 6, 8, hex(0x000000, 0.6));
    cairo_new_path(cr);
    band(cr);
    Pattern face =
        linear(0, 28, 0, 146,
               {{0, hex(0x5a2c0e, 0.92)}, {0.5, hex(0x3a1a06, 0.9)}, {1, hex(0x240e02, 0.92)}});
    fillPreserve(cr, face);
    stroke(cr, hex(0xffe0a0, 0.75), 3);
    cairo_new_path(cr);
    roundedRect(cr, 92, 36, 436, 40, 20);
    fill(cr, hex(0xffffff, 0.08));

    TextStyle t = panelLettering(64);
    t.gloss = true;
    t.outlineWidth = 4.5;
    drawText(cr, kW, kH, "Loading...", kW / 2.0, 86, t);

    // A fruit on each end of the band, tilted outwards, and a small one perched on its rim.
    paintPicture(cr, drawWholeFruit(1), 66, 92, 1.15, -0.35);
    paintPicture(cr, drawWholeFruit(5), kW - 66, 92, 1.15, 0.35);
    paintPicture(cr, drawWholeFruit(7), kW - 150, 30, 0.6, 0.3);
    return c;
}

}  // namespace

void addLoadingAssets(AssetList& list) {
    addImage(list, "GameMenu/Loading.png", drawLoadingPicture);
}

}  // namespace assetgen
