#include "screens/ThisTouch.h"

#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/touch.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"

namespace {

// An image scaled by s about its lower-left corner stays centred on a reference box of
// width x height when it is moved by -(s - 1) / 2 of the box.
eng::Vec2 CentredOffset(float s, float width, float height) {
    // For a 100 x 50 box, s = 0.8 gives (10, 5): the image is 80 wide and spans 10 to 90. With s =
    // 1.2 the result is (-10, -5).
    return {-(s - 1.f) / 2.f * width, -(s - 1.f) / 2.f * height};
}

}  // namespace

ThisTouch* ThisTouch::s_pTouch = nullptr;

ThisTouch* ThisTouch::getInstance() {
    if (!s_pTouch) s_pTouch = new ThisTouch();
    return s_pTouch;
}

void ThisTouch::AddTouth(eng::Node* layer) {
    if (!layer) return;
    eng::EventListenerTouchOneByOne* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, and swallowing works only on a claimed touch; with false it
    // would pass on to whatever lies beneath.
    listener->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    listener->onTouchMoved = [](eng::Touch*, eng::Event*) {};
    listener->onTouchEnded = [](eng::Touch*, eng::Event*) {};
    listener->onTouchCancelled = [](eng::Touch*, eng::Event*) {};
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, layer);
}

// The builders take their pictures through createOrPlaceholder: a picture that cannot be loaded
// becomes the placeholder square before the offsets are worked out, so the square sits centred
// on the touch area like the picture it stands for.

eng::MenuItemSprite* ThisTouch::createFrameMenu(const std::string& normalFile,
                                                const std::string& selectedFile,
                                                float pressedScale) {
    eng::Sprite* normal = eng::Sprite::createOrPlaceholder(normalFile);
    eng::Sprite* selected = eng::Sprite::createOrPlaceholder(selectedFile);
    if (!normal || !selected) return eng::MenuItemSprite::create(normal, selected, nullptr);
    // The x offset follows the normal image's width, the y offset the selected image's height.
    selected->setScale(pressedScale);
    selected->setPosition(CentredOffset(pressedScale, normal->getContentSize().width,
                                        selected->getContentSize().height));
    return eng::MenuItemSprite::create(normal, selected, nullptr);
}

eng::MenuItemSprite* ThisTouch::BlowCreateFrameMenu(const std::string& normalFile,
                                                    const std::string& selectedFile,
                                                    float normalScale, float pressedScale) {
    eng::Sprite* normal = eng::Sprite::createOrPlaceholder(normalFile);
    eng::Sprite* selected = eng::Sprite::createOrPlaceholder(selectedFile);
    if (!normal || !selected) return eng::MenuItemSprite::create(normal, selected, nullptr);
    const eng::Size normalSize = normal->getContentSize();
    normal->setScale(normalScale);
    normal->setPosition(CentredOffset(normalScale, normalSize.width, normalSize.height));
    selected->setScale(pressedScale);
    selected->setPosition(
        CentredOffset(pressedScale, normalSize.width, selected->getContentSize().height));
    return eng::MenuItemSprite::create(normal, selected, nullptr);
}

eng::MenuItemSprite* ThisTouch::FileFrameMenu(const std::string& normalFile,
                                              const std::string& selectedFile) {
    eng::Sprite* normal = eng::Sprite::createOrPlaceholder(normalFile);
    eng::Sprite* selected = eng::Sprite::createOrPlaceholder(selectedFile);
    if (!normal || !selected) return eng::MenuItemSprite::create(normal, selected, nullptr);
    normal->setFlippedX(true);
    selected->setFlippedX(true);
    return eng::MenuItemSprite::create(normal, selected, nullptr);
}
