/*
 * Shows one of up to three image children according to the press state. The factories and
 * loadTextures() all end in setImages(), which hands each image to adopt(), sizes the button from
 * the normal one and centres them. The press-state hooks then choose an image and scale, and
 * show() applies them, falling back to the normal image where a state has none of its own.
 */
#include "engine/ui/button.h"

#include "engine/base/log.h"
#include "engine/scene/sprite.h"

namespace eng::ui {

namespace {
// Below any child the game adds (stars at 5, numbers at 2, anything at -1).
constexpr int kImageZ = -100;
}  // namespace

Button* Button::create() {
    return createWith<Button>();
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage) {
    Button* button = create();
    if (button) button->loadTextures(normalImage, selectedImage, disableImage);
    return button;
}

Button* Button::createWithImages(Node* normal, Node* pressed, Node* disabled) {
    Button* button = create();
    if (button) button->setImages(normal, pressed, disabled);
    return button;
}

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& selected,
                          const std::string& disabled) {
    // A missing file gives the placeholder square with its log lines; the button still works.
    setImages(normal.empty() ? nullptr : Sprite::createOrPlaceholder(normal),
              selected.empty() ? nullptr : Sprite::createOrPlaceholder(selected),
              disabled.empty() ? nullptr : Sprite::createOrPlaceholder(disabled));
}

// An image that already has a parent is refused, but the slot's old image is still removed and the
// slot ends up null. Passing one node for two slots therefore fills only the first. Passing the
// image already in the slot changes nothing.
void Button::adopt(Node*& slot, Node* image) {
    if (slot == image) return;
    if (image && image->getParent()) {
        ENG_ERROR("Button: an image already has a parent; image ignored");
        image = nullptr;
    }
    if (slot) removeChild(slot, true);
    slot = image;
    // A picture whose file failed shows the placeholder: the button keeps a touch area.
    if (auto* sprite = dynamic_cast<Sprite*>(image)) sprite->usePlaceholderIfMissing();
    if (image) addChild(image, kImageZ);
}

void Button::setImages(Node* normal, Node* pressed, Node* disabled) {
    adopt(m_normalImage, normal);
    adopt(m_pressedImage, pressed);
    adopt(m_disabledImage, disabled);
    // The size must be set before the centring below, which uses it. Without a normal image the
    // button is 0 x 0.
    setContentSize(m_normalImage ? m_normalImage->getContentSize() : Size());
    const Size size = getContentSize();
    for (Node* image : {m_normalImage, m_pressedImage, m_disabledImage}) {
        if (!image) continue;
        image->setAnchorPoint({0.5f, 0.5f});
        image->setPosition(size.width / 2.f, size.height / 2.f);
    }
    updatePressState();
}

void Button::setPressedActionEnabled(bool enabled) {
    m_pressedActionEnabled = enabled;
    updatePressState();
}

void Button::setZoomScale(float scale) {
    m_zoomScale = scale;
    updatePressState();
}

// Overwrites the scale of all three images, so a scale the game set on one is lost. A null image
// hides them all.
void Button::show(Node* image, float scale) {
    for (Node* each : {m_normalImage, m_pressedImage, m_disabledImage}) {
        if (!each) continue;
        each->setVisible(each == image);
        each->setScale(each == image ? scale : 1.f);
    }
}

void Button::onPressStateChangedToNormal() {
    show(m_normalImage, 1.f);
}

void Button::onPressStateChangedToPressed() {
    // With the default zoom scale of 0.1 the factor is 1.1.
    float zoom = m_pressedActionEnabled ? 1.f + m_zoomScale : 1.f;
    show(m_pressedImage ? m_pressedImage : m_normalImage, zoom);
}

void Button::onPressStateChangedToDisabled() {
    show(m_disabledImage ? m_disabledImage : m_normalImage, 1.f);
}

}  // namespace eng::ui
