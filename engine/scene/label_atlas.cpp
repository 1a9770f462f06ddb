/*
 * Draws a string as a row of fixed-size cells cut from one character-map texture. The work is
 * split in two: updateGlyphs() turns the string into node-space quads when the label is made or
 * its text changes, and draw() moves those cached quads into world space and puts the current
 * colour on them. The quads depend only on the text, the map and the cell size, so moving or
 * fading the label never rebuilds them.
 */
#include "engine/scene/label_atlas.h"

#include "engine/base/log.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"

namespace eng {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile,
                               int itemWidth, int itemHeight, int startCharMap) {
    Texture2D* charMap = TextureCache::getInstance()->addImage(charMapFile);
    auto* label = new LabelAtlas();
    if (!label->initWithString(text, charMap, itemWidth, itemHeight, startCharMap)) {
        ENG_ERROR("atlas label on %s: cell size %d x %d is not usable", charMapFile.c_str(),
                  itemWidth, itemHeight);
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* charMap, int itemWidth,
                                int itemHeight, int startCharMap) {
    // The cell size is checked before anything is stored because updateGlyphs() divides by both
    // numbers.
    if (itemWidth <= 0 || itemHeight <= 0 || !Node::init()) return false;
    m_charMap = charMap;
    m_itemWidth = itemWidth;
    m_itemHeight = itemHeight;
    m_startChar = startCharMap;
    setAnchorPoint({0.f, 0.f});
    m_string = text;
    // The width counts bytes, so a multi-byte UTF-8 character takes one cell for each of its
    // bytes.
    setContentSize(Size(float(m_itemWidth) * float(text.size()), float(m_itemHeight)));
    updateGlyphs();
    return true;
}

std::string LabelAtlas::getCharMapFile() const {
    return m_charMap ? m_charMap->getPath() : std::string();
}

void LabelAtlas::setString(const std::string& text) {
    if (text == m_string) return;
    m_string = text;
    setContentSize(Size(float(m_itemWidth) * float(text.size()), float(m_itemHeight)));
    updateGlyphs();
}

void LabelAtlas::updateGlyphs() {
    m_glyphs.clear();
    if (!m_charMap) return;
    const int texW = m_charMap->getPixelsWide(), texH = m_charMap->getPixelsHigh();
    // Whole cells only: a 115 texel wide map with 10 texel cells has 11 columns, and the last 5
    // texels are ignored.
    const int columns = texW / m_itemWidth, rows = texH / m_itemHeight;
    if (columns <= 0 || rows <= 0) return;
    const float w = float(m_itemWidth), h = float(m_itemHeight);
    const Color4B white{};
    for (size_t i = 0; i < m_string.size(); ++i) {
        // The cast keeps bytes above 127 positive where char is signed. With a start of '0' (48),
        // ':' (58) gives cell 10; on a 110 x 20 map of 10 x 20 cells that is column 10, row 0, so
        // u runs from 100/110 to 1.
        const int cell = int(static_cast<unsigned char>(m_string[i])) - m_startChar;
        if (cell < 0 || cell >= columns * rows) continue;
        const float l = float((cell % columns) * m_itemWidth) / float(texW);
        const float r = l + w / float(texW);
        const float t = float((cell / columns) * m_itemHeight) / float(texH);
        const float b = t + h / float(texH);
        // The position comes from the index in the string, not from the number of quads made, so a
        // skipped character leaves a gap.
        const float x = w * float(i);
        // Corners go lower-left, lower-right, upper-left, upper-right. Node y points up while v
        // grows downwards from the map's top row, so the lower corners take b. The colour is a
        // filler that draw() replaces.
        m_glyphs.push_back({x, 0.f, white, l, b});
        m_glyphs.push_back({x + w, 0.f, white, r, b});
        m_glyphs.push_back({x, h, white, l, t});
        m_glyphs.push_back({x + w, h, white, r, t});
    }
}

void LabelAtlas::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (m_glyphs.empty() || opacity == 0) return;
    const Color4B color{m_color.r, m_color.g, m_color.b, opacity};
    m_drawn.resize(m_glyphs.size());
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        const Vertex& g = m_glyphs[i];
        m_drawn[i] = {transform.a * g.x + transform.c * g.y + transform.tx,
                      transform.b * g.x + transform.d * g.y + transform.ty, color, g.u, g.v};
    }
    renderer.addQuads(m_globalZOrder, m_charMap.get(), m_drawn);
}

}  // namespace eng
