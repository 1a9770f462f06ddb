// The list of everything the generator writes. Each resource family lives in its own
// draw_*.cpp / sounds.cpp and adds its files through one add*Assets function; kFamilies in
// assets.cpp is the one table that names them all.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/synth.h"

namespace assetgen {

// One output file: its path under the resource root and the job that writes it. The job returns
// false and fills `error` when the file cannot be made.
struct Asset {
    std::string path;
    std::function<bool(const std::filesystem::path& file, std::string& error)> make;
};

using AssetList = std::vector<Asset>;

// An image: `draw` returns the finished canvas, which is saved as PNG.
void addImage(AssetList& list, std::string path, std::function<Canvas()> draw);
// A sprite sheet: every picture is drawn, trimmed and packed into PLIST's image (the same path
// with ".png"); each is named in the list by its `name`. The pictures are drawn in parallel.
struct SheetEntry {
    std::string name;
    std::function<Canvas()> draw;
};
void addSpriteSheet(AssetList& list, std::string plist, std::vector<SheetEntry> pictures);
// A sound: `render` returns the samples, encoded by the file's extension (.ogg or .mp3).
void addSound(AssetList& list, std::string path, std::function<Sound()> render);

// The hand-written data tree (the source's resources/), for pictures that show what a data file
// says: the gift offers show the items that Date/gift.json puts in each gift. Set from --data
// before any job runs; empty when it was not given.
void setDataDir(std::filesystem::path dir);
const std::filesystem::path& dataDir();

struct Family {
    const char* name;
    void (*add)(AssetList&);
};

// Families, one per source file.
void addHudAssets(AssetList& list);          // draw_hud.cpp
void addFruitAssets(AssetList& list);        // draw_fruit.cpp
void addEffectAssets(AssetList& list);       // draw_effects.cpp
void addItemAssets(AssetList& list);         // draw_items.cpp
void addScreenAssets(AssetList& list);       // draw_screens.cpp
void addLevelSelectAssets(AssetList& list);  // draw_levelselect.cpp
void addMenuAssets(AssetList& list);         // draw_menus.cpp
void addIconAssets(AssetList& list);         // draw_icon.cpp
void addLoadingAssets(AssetList& list);      // draw_loading.cpp
void addSignStoreAssets(AssetList& list);    // draw_signstore.cpp
void addSoundAssets(AssetList& list);        // sounds.cpp

// Every family in the order they are listed; see assets.cpp.
const std::vector<Family>& families();

}  // namespace assetgen
