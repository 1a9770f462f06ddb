/*
 * Draws TrueType text from a texture made on demand. Changing the text or the font size only
 * measures it: measure() sets the content size at one pixel per point and drops the texture. The
 * next draw() compares the screen's scale with the one the texture was made at, calls rasterise()
 * if they differ, and submits one quad. Layout therefore does not depend on the screen's
 * resolution, and several changes between two frames cost one rasterisation.
 */
#include "engine/scene/label_ttf.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/render/font_raster.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/services/file_utils.h"

namespace eng {

namespace {

// Device pixels per design point of the screen (1 without a device).
float screenScale() {
    RenderDevice* device = currentRenderDevice();
    const float designWidth = Director::getInstance()->getWinSize().width;
    if (!device || designWidth <= 0.f) return 1.f;
    // An output 1920 pixels wide over a design width of 960 gives 2, so a 24 point font is
    // rasterised at 48 pixels.
    const float scale = device->getOutputSize().width / designWidth;
    return scale > 0.f ? std::clamp(scale, 0.25f, 8.f) : 1.f;
}

int pixelSizeFor(float points) {
    return std::max(1, static_cast<int>(std::lround(points)));
}

}  // namespace

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontFile, float fontSize) {
    auto* label = new LabelTTF();
    label->initWithString(text, fontFile, fontSize);
    label->autorelease();
    return label;
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontFile,
                              float fontSize) {
    Node::init();
    setAnchorPoint({0.5f, 0.5f});
    m_string = text;
    m_fontFile = fontFile;
    // A size of zero or less becomes 12 here, whereas setFontSize() ignores such a size and keeps
    // the old one.
    m_fontSize = fontSize > 0.f ? fontSize : 12.f;
    m_fontPath = FileUtils::getInstance()->fullPathForFilename(fontFile);
    measure();
    return true;
}

void LabelTTF::setString(const std::string& text) {
    if (text == m_string) return;
    m_string = text;
    measure();
}

void LabelTTF::setFontSize(float size) {
    if (size <= 0.f || size == m_fontSize) return;
    m_fontSize = size;
    measure();
}

void LabelTTF::measure() {
    m_texture.reset();
    // Zero differs from whatever screenScale() returns (at least 0.25), which forces draw() to
    // rasterise again.
    m_textureScale = 0.f;
    int w = 0, h = 0;
    std::string error;
    if (m_fontMissing ||
        !measureText(m_fontPath, pixelSizeFor(m_fontSize), m_string, &w, &h, &error)) {
        if (!m_fontMissing)
            ENG_ERROR("label font %s: %s; the label shows nothing", m_fontFile.c_str(),
                      error.c_str());
        // Once set, the flag skips measuring on later calls, so the error is logged once and the
        // label stays empty even if its text or size changes.
        m_fontMissing = true;
        setContentSize(Size());
        return;
    }
    setContentSize(Size(float(w), float(h)));
}

void LabelTTF::rasterise(float scale) {
    // The scale is recorded before the attempt. If rasterising fails or gives an empty image,
    // draw() finds a matching scale and no texture, and does not try again every frame.
    m_textureScale = scale;
    m_texture.reset();
    Image image;
    std::string error;
    if (!renderTextImage(m_fontPath, pixelSizeFor(m_fontSize * scale), m_string, image, &error)) {
        ENG_ERROR("label \"%s\" in %s: %s", m_string.c_str(), m_fontFile.c_str(), error.c_str());
        return;
    }
    if (!image.empty()) m_texture = Texture2D::createWithImage(image, m_fontFile);
}

void LabelTTF::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (m_fontMissing || m_string.empty() || opacity == 0) return;
    if (!currentRenderDevice()) return;
    const float scale = screenScale();
    // A texture that belongs to another device is made again even when the scale is unchanged.
    if (std::fabs(scale - m_textureScale) > 1e-3f || (m_texture && !m_texture->isOnCurrentDevice()))
        rasterise(scale);
    if (!m_texture) return;
    // The texture at `scale` pixels per point, centred on the measured box.
    const float w = float(m_texture->getPixelsWide()) / scale;
    const float h = float(m_texture->getPixelsHigh()) / scale;
    // Rounding the pixel size can make the texture slightly larger or smaller than the measured
    // box. With a box 100 wide and a texture of 203 pixels at scale 2, w is 101.5 and x0 is -0.75,
    // so the excess is shared by both sides.
    const float x0 = (m_contentSize.width - w) * 0.5f, y0 = (m_contentSize.height - h) * 0.5f;
    // Each product is scaled back to 0..255: a text alpha of 200 at opacity 128 gives 25600 / 255
    // = 100.
    const Color4B color{static_cast<uint8_t>(m_textColor.r * m_color.r / 255),
                        static_cast<uint8_t>(m_textColor.g * m_color.g / 255),
                        static_cast<uint8_t>(m_textColor.b * m_color.b / 255),
                        static_cast<uint8_t>(m_textColor.a * opacity / 255)};
    const Vec2 p[4] = {transform.apply({x0, y0}), transform.apply({x0 + w, y0}),
                       transform.apply({x0, y0 + h}), transform.apply({x0 + w, y0 + h})};
    // The image's rows lie top first, so the lower corners take v = 1 and the upper ones v = 0.
    const Vertex quad[4] = {{p[0].x, p[0].y, color, 0.f, 1.f},
                            {p[1].x, p[1].y, color, 1.f, 1.f},
                            {p[2].x, p[2].y, color, 0.f, 0.f},
                            {p[3].x, p[3].y, color, 1.f, 0.f}};
    renderer.addQuad(m_globalZOrder, m_texture.get(), quad);
}

}  // namespace eng
