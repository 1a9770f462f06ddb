// Sprite: a textured quad, centred on its position by default.
//
// Texture rectangles are in texels with their origin at the top-left texel (image rows run top
// to bottom), as sprite sheets give them. The content size is the rectangle's size, or the
// frame's original size for a trimmed sheet frame (the stored part is then placed by the
// frame's offset within it).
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
    // A picture for something the player presses (a button, a menu item): as create(), but a
    // file that cannot be loaded gives the placeholder square (usePlaceholderIfMissing), so
    // the control stays visible, keeps a touch area and is still known by the file's name.
    static Sprite* createOrPlaceholder(const std::string& file);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame of the sprite-frame cache, falling back to an image file of that name.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* create();

    Sprite();
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    ~Sprite() override;

    // Keeps the texture rectangle; a sprite that had none shows the whole texture.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture; }
    // Part of the texture shown, in texels; also sets the content size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return m_textureRect; }
    // Texture, rectangle, rotation and trim of the frame; null leaves the sprite as it is.
    void setSpriteFrame(SpriteFrame* frame);
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return m_flippedX; }
    bool isFlippedY() const { return m_flippedY; }
    // The resource the picture came from: the file or frame name it was made from, else the
    // file of the texture it was last given; empty when unknown (a sheet frame set later, a
    // texture made in memory). A name whose file failed to load is kept: the sprite still
    // stands for that picture.
    const std::string& getResourceName() const { return m_resourceName; }
    void setResourceName(const std::string& name) { m_resourceName = name; }
    // True while the sprite stands for an image file that could not be loaded: made by
    // create(file) with no texture to show, or showing the placeholder in its place.
    bool isPictureMissing() const { return m_pictureMissing; }
    // A sprite whose file could not be loaded shows the texture cache's placeholder instead,
    // TextureCache::kPlaceholderSide points a side, and keeps the file's name. True when the
    // sprite shows the placeholder now; a sprite with a picture (or made without a file) is
    // left as it is. Even when the device refuses the placeholder the size is kept, so a
    // control built on it can still be pressed.
    bool usePlaceholderIfMissing();
    void setBlendMode(BlendMode blend) { m_blend = blend; }
    BlendMode getBlendMode() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;
    const char* getDescription() const override { return "Sprite"; }

protected:
    void updateQuad();

    Texture2D* m_texture = nullptr;  // retained
    std::string m_resourceName;      // see getResourceName()
    bool m_pictureMissing = false;   // see isPictureMissing(); set by create(file)
    Rect m_textureRect;
    bool m_rectRotated = false;  // the rectangle is stored turned clockwise in the texture
    Vec2 m_offsetPosition;       // lower-left corner of the drawn quad in node space
    bool m_flippedX = false;
    bool m_flippedY = false;
    BlendMode m_blend = BlendMode::Alpha;
    bool m_quadDirty = true;
    Vertex m_quad[4];  // node space, corners BL BR TL TR; colour filled in at draw
};

}  // namespace eng
