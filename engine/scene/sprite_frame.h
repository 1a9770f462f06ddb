// SpriteFrame: one picture of a texture, usually a cell of a sprite sheet.
#pragma once

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace eng {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // rect: the texels the picture uses, origin at its top-left texel (image rows run top to
    // bottom), size as shown (before any rotation in the sheet). rotated: stored turned 90
    // degrees clockwise in the texture, taking rect.size.height x rect.size.width texels.
    // offset: from the centre of the original picture to the centre of the stored (trimmed)
    // part, points, y up. originalSize: the picture before trimming; rect's size when empty.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated = false,
                               const Vec2& offset = {}, const Size& originalSize = {});
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return m_texture; }
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffset() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }

private:
    SpriteFrame() = default;
    Texture2D* m_texture = nullptr;  // retained; may be null (a sheet whose image is missing)
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
};

}  // namespace eng
