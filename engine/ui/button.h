// Button: a widget drawn with a normal image, a pressed image shown while the finger is on it
// and an optional disabled image. Centred on its position; its size (and touch area) is the
// normal image's size; a picture whose file failed to load is shown as the placeholder square
// (Sprite::usePlaceholderIfMissing), so the button can still be seen and pressed. Children
// added by the game (stars, numbers) lie in that w x h space and are drawn above the images.
#pragma once

#include <string>

#include "engine/ui/widget.h"

namespace eng::ui {

class Button : public Widget {
public:
    static Button* create();
    // Sprites from image files under the resource root; an empty name means no such image.
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "");
    // Images given as nodes (sprites, or any node with a content size); the button adopts them.
    static Button* createWithImages(Node* normal, Node* pressed = nullptr,
                                    Node* disabled = nullptr);
    bool init() override;

    void loadTextures(const std::string& normal, const std::string& selected,
                      const std::string& disabled);
    void setImages(Node* normal, Node* pressed, Node* disabled);
    Node* getNormalImage() const { return m_normalImage; }
    Node* getPressedImage() const { return m_pressedImage; }
    Node* getDisabledImage() const { return m_disabledImage; }

    // While pressed, the shown image is drawn (1 + zoom scale) times as large about the
    // button's centre. Off by default; the zoom scale is 0.1 by default.
    void setPressedActionEnabled(bool enabled);
    bool isPressedActionEnabled() const { return m_pressedActionEnabled; }
    void setZoomScale(float scale);
    float getZoomScale() const { return m_zoomScale; }

    const char* getDescription() const override { return "Button"; }

protected:
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void show(Node* image, float scale);
    void adopt(Node*& slot, Node* image);

    Node* m_normalImage = nullptr;  // weak: children of the button, drawn below everything else
    Node* m_pressedImage = nullptr;
    Node* m_disabledImage = nullptr;
    bool m_pressedActionEnabled = false;
    float m_zoomScale = 0.1f;
};

}  // namespace eng::ui
