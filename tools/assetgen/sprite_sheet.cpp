/*
 * Cuts the clear margins off pictures, places what is left on one sheet and describes the result
 * as text. The data goes one way: visibleBox measures a picture, packSheet turns the boxes into
 * cells and copies the pixels, and sheetPropertyList reads the finished cells. Each cell carries
 * its trim position and the picture's full size, and from these the list works out how far
 * trimming moved the centre. No state is kept between calls.
 */
#include "tools/assetgen/sprite_sheet.h"

#include <algorithm>
#include <numeric>

namespace assetgen {

namespace {

bool visible(uint32_t pixel) {
    // An alpha of 1 already counts as visible, so faint antialiased edges are not trimmed away.
    return (pixel >> 24) != 0;
}

// A length given in half texels, written without a locale: 7 -> "3.5", -4 -> "-2".
std::string halves(int twice) {
    std::string text = std::to_string(twice / 2);
    // The remainder of a negative odd number is -1, so the test is against 0 and not 1: -3 gives
    // "-1" and then ".5".
    if (twice % 2 != 0) {
        // Division truncates towards zero, so -1 / 2 is a plain 0 and the sign would be lost; this
        // makes it "-0.5".
        if (twice < 0 && twice / 2 == 0) text = "-0";
        text += ".5";
    }
    return text;
}

// Enough for text between tags, which is where the list puts names; a single quote passes through
// unchanged.
std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

TrimBox visibleBox(const SheetPicture& picture) {
    // The box starts inside out, so the first visible pixel sets all four sides, and right stays
    // -1 if there is none.
    int left = picture.width, top = picture.height, right = -1, bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
        const uint32_t* row = &picture.pixels[size_t(y) * picture.width];
        for (int x = 0; x < picture.width; ++x) {
            if (!visible(row[x])) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) {
        if (picture.width <= 0 || picture.height <= 0) return {0, 0, 0, 0};
        // Halving rounds down, so the texel lies inside the picture: 5 by 4 gives (2, 2) and 1 by
        // 1 gives (0, 0).
        return {picture.width / 2, picture.height / 2, 1, 1};
    }
    // One clear texel around what shows, where the picture has it: a filtered sprite blends its
    // outermost visible texels with clear ones, as the whole picture does, instead of
    // stretching them up to the cell's edge.
    left = std::max(0, left - 1);
    top = std::max(0, top - 1);
    right = std::min(picture.width - 1, right + 1);
    bottom = std::min(picture.height - 1, bottom + 1);
    // Both ends are inclusive, hence the + 1. Visible columns 3 to 6 of a 10 wide picture widen to
    // 2 to 7, a width of 6.
    return {left, top, right - left + 1, bottom - top + 1};
}

PackedSheet packSheet(const std::vector<SheetPicture>& pictures, int maxWidth) {
    PackedSheet sheet;
    sheet.cells.resize(pictures.size());
    std::vector<TrimBox> boxes(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) boxes[i] = visibleBox(pictures[i]);

    // Indices are sorted instead of the pictures, so boxes, pictures and cells keep sharing one
    // index and the cells come out in the caller's order.
    std::vector<size_t> order(pictures.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (boxes[a].height != boxes[b].height) return boxes[a].height > boxes[b].height;
        return pictures[a].name < pictures[b].name;
    });

    // Rows (shelves): a cell goes to the right of the last one while it fits, else a new row
    // starts under the tallest cell of the current one, which is its first.
    int x = kSheetPadding, y = kSheetPadding, rowHeight = 0;
    for (size_t i : order) {
        const TrimBox& box = boxes[i];
        // The first test lets a box wider than the sheet stay in a fresh row instead of leaving an
        // empty one above it. With maxWidth 100, a 60 wide box moves x from 2 to 64; a 34 wide one
        // then just fits (64 + 34 + 2 = 100), a 35 wide one starts a new row.
        if (x > kSheetPadding && x + box.width + kSheetPadding > maxWidth) {
            x = kSheetPadding;
            y += rowHeight + kSheetPadding;
            rowHeight = 0;
        }
        SheetCell& cell = sheet.cells[i];
        cell.name = pictures[i].name;
        cell.x = x;
        cell.y = y;
        cell.width = box.width;
        cell.height = box.height;
        cell.trimX = box.x;
        cell.trimY = box.y;
        cell.sourceWidth = pictures[i].width;
        cell.sourceHeight = pictures[i].height;
        x += box.width + kSheetPadding;
        rowHeight = std::max(rowHeight, box.height);
        // x already includes the padding after the cell, so the widest row gives the sheet's width
        // with its right border.
        sheet.width = std::max(sheet.width, x);
    }
    sheet.height = y + rowHeight + kSheetPadding;
    // Matters when there are no pictures: the sheet is then 1 by 4 clear texels and not zero wide.
    sheet.width = std::max(sheet.width, 1);

    // The size is known only after the layout, so pixels are copied in a second pass. Zero words
    // are fully transparent and form the padding.
    sheet.pixels.assign(size_t(sheet.width) * sheet.height, 0u);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const SheetCell& cell = sheet.cells[i];
        const SheetPicture& picture = pictures[i];
        if (picture.pixels.size() < size_t(picture.width) * picture.height) continue;
        for (int row = 0; row < cell.height; ++row) {
            const uint32_t* from =
                &picture.pixels[size_t(cell.trimY + row) * picture.width + cell.trimX];
            std::copy(from, from + cell.width,
                      &sheet.pixels[size_t(cell.y + row) * sheet.width + cell.x]);
        }
    }
    return sheet;
}

std::string sheetPropertyList(const PackedSheet& sheet, const std::string& textureFileName) {
    // Cells are listed by name, so the file does not depend on the packing order.
    std::vector<const SheetCell*> byName;
    // The pointers refer into sheet.cells, which is const here and outlives them.
    for (const SheetCell& cell : sheet.cells) byName.push_back(&cell);
    std::sort(byName.begin(), byName.end(),
              [](const SheetCell* a, const SheetCell* b) { return a->name < b->name; });

    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    for (const SheetCell* cell : byName) {
        // Offset: from the centre of the whole picture to the centre of the trimmed box, y up.
        const int twiceX = 2 * cell->trimX + cell->width - cell->sourceWidth;
        // Doubled values keep half texels in whole numbers until halves() writes them. In a 10 by
        // 10 picture, a 4 by 4 box at (1, 1) gives twiceX = 2 + 4 - 10 = -4 and twiceY = 10 - 2 -
        // 4 = 4, written {-2,2}: left of the centre and above it.
        const int twiceY = cell->sourceHeight - 2 * cell->trimY - cell->height;
        out += "    <key>" + escapeXml(cell->name) + "</key>\n    <dict>\n";
        out += "      <key>frame</key><string>{{" + std::to_string(cell->x) + "," +
               std::to_string(cell->y) + "},{" + std::to_string(cell->width) + "," +
               std::to_string(cell->height) + "}}</string>\n";
        out += "      <key>offset</key><string>{" + halves(twiceX) + "," + halves(twiceY) +
               "}</string>\n";
        // packSheet copies rows as rows and never turns a cell.
        out += "      <key>rotated</key><false/>\n";
        out += "      <key>sourceSize</key><string>{" + std::to_string(cell->sourceWidth) + "," +
               std::to_string(cell->sourceHeight) + "}</string>\n";
        out += "    </dict>\n";
    }
    out += "  </dict>\n  <key>metadata</key>\n  <dict>\n";
    out += "    <key>format</key><integer>2</integer>\n";
    out += "    <key>size</key><string>{" + std::to_string(sheet.width) + "," +
           std::to_string(sheet.height) + "}</string>\n";
    out += "    <key>textureFileName</key><string>" + escapeXml(textureFileName) + "</string>\n";
    out += "  </dict>\n</dict>\n</plist>\n";
    return out;
}

}  // namespace assetgen
