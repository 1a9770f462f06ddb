// Packing pictures into one sprite sheet: each picture is trimmed to the box of its visible
// pixels (and a clear border texel), the boxes are laid out in rows, and a property list names
// every cell with its place, its offset and the picture's size before trimming, in the format the
// engine's sprite-frame cache reads. A sprite made from a cell covers exactly the pixels the whole
// picture would.
//
// Pure pixel work with no drawing library, so the tests can pack pictures of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Pixels are 32-bit words with the alpha in the top byte (cairo's ARGB32, also any RGBA layout
// whose alpha the caller puts there); only alpha decides what is visible, the words are copied
// as they are. Rows run from the top.
struct SheetPicture {
    std::string name;  // the frame's name in the sheet, usually the picture's file name
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height
};

struct SheetCell {
    std::string name;
    int x = 0, y = 0;  // top-left texel of the trimmed box in the sheet
    int width = 0, height = 0;
    int trimX = 0, trimY = 0;  // top-left of the trimmed box in the picture
    int sourceWidth = 0, sourceHeight = 0;
};

struct PackedSheet {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height, transparent between cells
    std::vector<SheetCell> cells;  // in the order of the pictures given
};

// Transparent texels kept around every cell, so that filtering at a cell's edge never reads
// its neighbour.
constexpr int kSheetPadding = 2;

// The box holding every pixel whose alpha is not zero and one clear texel around them (inside
// the picture), as {x, y, w, h}; a picture with nothing visible keeps one texel at its centre,
// so every frame has a texture rectangle.
struct TrimBox {
    int x = 0, y = 0, width = 0, height = 0;
};
TrimBox visibleBox(const SheetPicture& picture);

// Lays the trimmed pictures out in rows of at most `maxWidth` texels (wider pictures get a row
// of their own), tallest first, ties by name, so the result depends only on the pictures.
PackedSheet packSheet(const std::vector<SheetPicture>& pictures, int maxWidth = 1024);

// The property list of the sheet; `textureFileName` is the sheet image's name relative to the
// list's folder.
std::string sheetPropertyList(const PackedSheet& sheet, const std::string& textureFileName);

}  // namespace assetgen
