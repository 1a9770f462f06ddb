/*
 * Builds autoreleased frames that share a texture by holding a reference on it until they are
 * destroyed.
 */
#include "engine/scene/sprite_frame.h"

#include "engine/render/texture.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    auto* frame = new SpriteFrame();
    frame->m_texture = texture;
    if (texture) texture->retain();
    frame->m_rect = rect;
    frame->m_rotated = rotated;
    frame->m_offset = offset;
    // Both sides must be positive; a size of (0, 0), the default, means untrimmed and takes the
    // rectangle's size.
    frame->m_originalSize =
        originalSize.width > 0.f && originalSize.height > 0.f ? originalSize : rect.size;
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame() {
    if (m_texture) m_texture->release();
}

}  // namespace eng
