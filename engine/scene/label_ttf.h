// LabelTTF: a line (or lines, split at '\n') of TrueType text.
//
// Anchor (0.5, 0.5). The content size is the text's size at the font size in points. The glyphs
// are rasterised at the screen's pixels per design point, so text stays crisp when the design
// resolution is scaled; the texture is made again only when the text, the font size or that
// scale changes (colour and opacity are applied when drawing). A missing font is logged (once
// per label); the label then has size 0 and draws nothing.
#pragma once

#include <string>

#include "engine/base/ref.h"
#include "engine/scene/node.h"

namespace eng {

class Texture2D;

class LabelTTF : public Node {
public:
    // fontFile is a resource name ("fonts/Marker Felt.ttf"); fontSize in points. Never null.
    static LabelTTF* create(const std::string& text, const std::string& fontFile, float fontSize);
    bool initWithString(const std::string& text, const std::string& fontFile, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const { return m_string; }
    // The text's colour and alpha, on top of the node's colour and opacity. White at creation.
    void setTextColor(const Color4B& color) { m_textColor = color; }
    const Color4B& getTextColor() const { return m_textColor; }
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;
    const char* getDescription() const override { return "LabelTTF"; }

private:
    void measure();
    void rasterise(float scale);

    std::string m_string;
    std::string m_fontFile;  // resource name
    std::string m_fontPath;  // file-system path; "" when the font is missing
    float m_fontSize = 12.f;
    Color4B m_textColor{255, 255, 255, 255};
    RefPtr<Texture2D> m_texture;  // white glyphs on transparent, made at m_textureScale
    float m_textureScale = 0.f;   // pixels per point of m_texture; 0 = make it again
    bool m_fontMissing = false;
};

}  // namespace eng
