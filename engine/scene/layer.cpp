/*
 * Provides a node the size of the design window, and a variant that fills its box with one colour.
 * The fill colour is split on creation: red, green and blue become the node's colour and alpha
 * becomes its opacity, so later changes to either show in the next draw.
 */
#include "engine/scene/layer.h"

#include "engine/core/director.h"
#include "engine/render/renderer.h"

namespace eng {

Layer* Layer::create() {
    return createWith<Layer>();
}

bool Layer::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size size = Director::getInstance()->getWinSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // Must follow Layer::init(), which sets the size to the whole window.
    setContentSize({width, height});
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    // Alpha comes from the opacity passed in, not from the node's own value.
    Color4B c{m_color.r, m_color.g, m_color.b, opacity};
    const float w = m_contentSize.width, h = m_contentSize.height;
    Vec2 corners[4] = {transform.apply({0, 0}), transform.apply({w, 0}), transform.apply({0, h}),
                       transform.apply({w, h})};
    Vertex v[6];
    // Two triangles, 0-1-2 and 2-1-3, share the diagonal between the lower-right and upper-left
    // corners. Without a texture the u and v of 0 carry no picture.
    const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) v[i] = Vertex{corners[order[i]].x, corners[order[i]].y, c, 0, 0};
    renderer.addTriangles(m_globalZOrder, nullptr, v);
}

}  // namespace eng
