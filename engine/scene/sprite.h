// Sprite: a textured quad, centred on its position by default.
#pragma once

#include <string>

#include "engine/render/render_device.h"
#include "engine/scene/node.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    // From an image file under the resource root (through the texture cache). A missing file
    // gives a sprite with no texture and zero size (and a log line), never null, so the game
    // goes on: the screens do not check their sprites.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame of the sprite-frame cache, falling back to an image file of that name.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* create();

    Sprite();
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    ~Sprite() override;

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture; }
    // Part of the texture shown, in texels; also sets the content size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return m_textureRect; }
    void setSpriteFrame(SpriteFrame* frame);
    void setFlippedX(bool flipped) { m_flippedX = flipped; }
    void setFlippedY(bool flipped) { m_flippedY = flipped; }
    bool isFlippedX() const { return m_flippedX; }
    bool isFlippedY() const { return m_flippedY; }
    void setBlendMode(BlendMode blend) { m_blend = blend; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;
    const char* getDescription() const override { return "Sprite"; }

protected:
    Texture2D* m_texture = nullptr;  // retained
    Rect m_textureRect;
    bool m_flippedX = false;
    bool m_flippedY = false;
    BlendMode m_blend = BlendMode::Alpha;
};

}  // namespace eng
