// Layer: a full-screen node that groups a screen's content. LayerColor fills it with a colour.
#pragma once

#include "engine/scene/node.h"

namespace eng {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* getDescription() const override { return "Layer"; }
};

class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;
    const char* getDescription() const override { return "LayerColor"; }
};

}  // namespace eng
