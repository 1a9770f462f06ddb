// LabelAtlas: text drawn from a character-map image (digits for scores and clocks).
//
// The map is a grid of cells of itemWidth x itemHeight texels, read left to right, top to
// bottom; character c shows cell (c - startCharMap). So with a map of '0'..'9' followed by one
// more cell, ':' (the character after '9') shows that eleventh cell. A character outside the
// map (a blank below '0') leaves its cell empty but still takes its width.
//
// Anchor (0, 0): the lower-left corner sits on the position. Content size: number of
// characters * itemWidth x itemHeight.
#pragma once

#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/render/render_device.h"
#include "engine/scene/node.h"

namespace eng {

class Texture2D;

class LabelAtlas : public Node {
public:
    // A missing map (logged by the texture cache) gives a label that has its size but draws
    // nothing; null only for a cell size of zero or less.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile,
                              int itemWidth, int itemHeight, int startCharMap);
    bool initWithString(const std::string& text, Texture2D* charMap, int itemWidth, int itemHeight,
                        int startCharMap);

    void setString(const std::string& text);
    const std::string& getString() const { return m_string; }
    // The character map's resource name; empty when the map failed to load.
    std::string getCharMapFile() const;

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;
    const char* getDescription() const override { return "LabelAtlas"; }

private:
    void updateGlyphs();

    RefPtr<Texture2D> m_charMap;
    int m_itemWidth = 0;  // texels = points per cell
    int m_itemHeight = 0;
    int m_startChar = 0;  // character code of the first cell
    std::string m_string;
    std::vector<Vertex> m_glyphs;  // node space, four corners per shown glyph
    std::vector<Vertex> m_drawn;   // m_glyphs in world space; reused every frame
};

}  // namespace eng
