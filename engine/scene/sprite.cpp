/*
 * Shows one rectangle of a texture as a quad. The factories all pass through initWithTexture; the
 * picture setters store state and mark the quad stale, and draw rebuilds it through updateQuad
 * before transforming its corners into the renderer's vertices. Changing the texture through
 * setTexture also rewrites the resource name and clears the missing flag, so code that wants other
 * values there must set them afterwards.
 */
#include "engine/scene/sprite.h"

#include <utility>

#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/sprite_frame.h"
#include "engine/scene/sprite_frame_cache.h"

namespace eng {

namespace {

Rect wholeTexture(const Texture2D* texture) {
    return texture
               ? Rect(0.f, 0.f, float(texture->getPixelsWide()), float(texture->getPixelsHigh()))
               : Rect();
}

}  // namespace

Sprite* Sprite::create(const std::string& file) {
    // The texture cache logs a missing or broken file; the sprite stays empty.
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    Sprite* sprite = createWithTexture(texture);
    // Must follow creation, because setTexture stores the texture's own path as the name and
    // clears the missing flag.
    sprite->m_resourceName = file;
    sprite->m_pictureMissing = !texture;
    return sprite;
}

Sprite* Sprite::createOrPlaceholder(const std::string& file) {
    Sprite* sprite = create(file);
    sprite->usePlaceholderIfMissing();
    return sprite;
}

bool Sprite::usePlaceholderIfMissing() {
    if (!m_pictureMissing) return false;
    if (m_texture) return true;  // the placeholder is already in place
    const float side = float(TextureCache::kPlaceholderSide);
    const std::string name = m_resourceName;  // setTexture names the sprite after its texture
    setTexture(TextureCache::getInstance()->placeholderFor(name));
    // Gives the sprite its size even if placeholderFor returns null, when setTexture has returned
    // early and changed nothing.
    setTextureRect(Rect(0.f, 0.f, side, side));
    m_resourceName = name;
    // setTexture cleared this; without it a second call would return false although the
    // placeholder is showing.
    m_pictureMissing = true;
    return true;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createWithTexture(texture, wholeTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* sprite = new Sprite();
    sprite->initWithTexture(texture, rect);
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* sprite = new Sprite();
    sprite->initWithTexture(nullptr, Rect());
    sprite->setSpriteFrame(frame);
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        Sprite* sprite = createWithSpriteFrame(frame);
        sprite->m_resourceName = name;
        return sprite;
    }
    return create(name);
}

Sprite* Sprite::create() {
    return createWithTexture(nullptr, Rect());
}

Sprite::Sprite() = default;

Sprite::~Sprite() {
    if (m_texture) m_texture->release();
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    // Order matters: with no rectangle set yet, setTexture picks the whole texture, and the
    // caller's rectangle then replaces it, even an empty one.
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == m_texture) return;
    m_resourceName = texture ? texture->getPath() : std::string();
    m_pictureMissing = false;
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    // Only a rectangle with neither width nor height counts as unset; one of 0 by 10 is kept.
    if (texture && m_textureRect.size.width <= 0.f && m_textureRect.size.height <= 0.f)
        setTextureRect(wholeTexture(texture));
    m_quadDirty = true;
}

void Sprite::setTextureRect(const Rect& rect) {
    m_textureRect = rect;
    // A plain rectangle is upright and untrimmed. What an earlier sprite frame left here would
    // make updateQuad turn or shift the picture.
    m_rectRotated = false;
    m_offsetPosition = Vec2();
    setContentSize(rect.size);
    m_quadDirty = true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    setTexture(frame->getTexture());
    m_resourceName.clear();  // the sheet's file is not the picture's name
    m_pictureMissing = false;
    const Rect& rect = frame->getRect();
    const Size& original = frame->getOriginalSize();
    m_textureRect = rect;
    m_rectRotated = frame->isRotated();
    // The frame's offset is measured from centre to centre, so half the trimmed size turns it into
    // a corner. Original 100 by 80, stored 60 by 40, offset (5, -10) gives (25, 10).
    m_offsetPosition = Vec2((original.width - rect.size.width) * 0.5f + frame->getOffset().x,
                            (original.height - rect.size.height) * 0.5f + frame->getOffset().y);
    setContentSize(original);
    m_quadDirty = true;
}

void Sprite::setFlippedX(bool flipped) {
    if (flipped == m_flippedX) return;
    m_flippedX = flipped;
    m_quadDirty = true;
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped == m_flippedY) return;
    m_flippedY = flipped;
    m_quadDirty = true;
}

void Sprite::updateQuad() {
    m_quadDirty = false;
    const float x0 = m_offsetPosition.x, y0 = m_offsetPosition.y;
    const float x1 = x0 + m_textureRect.size.width, y1 = y0 + m_textureRect.size.height;
    m_quad[0].x = x0, m_quad[0].y = y0;
    m_quad[1].x = x1, m_quad[1].y = y0;
    m_quad[2].x = x0, m_quad[2].y = y1;
    m_quad[3].x = x1, m_quad[3].y = y1;
    if (!m_texture || m_texture->getPixelsWide() <= 0 || m_texture->getPixelsHigh() <= 0) return;
    const float tw = float(m_texture->getPixelsWide()), th = float(m_texture->getPixelsHigh());
    const Rect& r = m_textureRect;
    // Texture coordinates of the corners BL BR TL TR; v grows downward in the texture.
    struct UV {
        float u, v;
    } uv[4];
    if (!m_rectRotated) {
        const float l = r.origin.x / tw, rt = (r.origin.x + r.size.width) / tw;
        const float t = r.origin.y / th, b = (r.origin.y + r.size.height) / th;
        uv[0] = {l, b}, uv[1] = {rt, b}, uv[2] = {l, t}, uv[3] = {rt, t};
    } else {
        // Turned clockwise in the sheet: the picture's bottom edge runs down the cell's left.
        const float l = r.origin.x / tw, rt = (r.origin.x + r.size.height) / tw;
        const float t = r.origin.y / th, b = (r.origin.y + r.size.width) / th;
        // The rectangle keeps the upright picture's size, so width and height trade places above.
        // Origin (10, 20), size 60 by 40 in a 200 by 100 texture gives l 0.05, rt 0.25, t 0.2, b
        // 0.8.
        uv[0] = {l, t}, uv[1] = {l, b}, uv[2] = {rt, t}, uv[3] = {rt, b};
    }
    // The entries are indexed by picture corner, so these swaps mirror upright and turned frames
    // alike; with both flips set the picture is turned by 180 degrees.
    if (m_flippedX) std::swap(uv[0], uv[1]), std::swap(uv[2], uv[3]);
    if (m_flippedY) std::swap(uv[0], uv[2]), std::swap(uv[1], uv[3]);
    for (int i = 0; i < 4; ++i) m_quad[i].u = uv[i].u, m_quad[i].v = uv[i].v;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!m_texture || m_texture->getId() == 0 || opacity == 0) return;
    if (m_textureRect.size.width <= 0.f || m_textureRect.size.height <= 0.f) return;
    if (m_quadDirty) updateQuad();
    const std::span<Vertex> quad = renderer.queueQuads(m_globalZOrder, m_texture, 1, m_blend);
    // The renderer may hand out no vertices, and the loop below writes four.
    if (quad.empty()) return;
    // Alpha is the opacity argument alone; m_color supplies just red, green and blue.
    const Color4B color{m_color.r, m_color.g, m_color.b, opacity};
    for (int i = 0; i < 4; ++i) {
        const Vertex& q = m_quad[i];
        quad[i] = {transform.a * q.x + transform.c * q.y + transform.tx,
                   transform.b * q.x + transform.d * q.y + transform.ty, color, q.u, q.v};
    }
}

}  // namespace eng
