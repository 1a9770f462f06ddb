/*
 * Puts pictures and single buttons on a popup; the sprite is returned so that the caller can go on
 * working with it.
 */
#include "screens/PopupParts.h"

#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"

namespace popup_parts {

eng::Sprite* AddPicture(eng::Node* parent, const std::string& file, const eng::Vec2& at,
                        float scale, int z) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    sprite->setPosition(at);
    sprite->setScale(scale);
    parent->addChild(sprite, z);
    return sprite;
}

void AddInOwnMenu(eng::Node* parent, eng::MenuItemSprite* item, int z) {
    if (!item) return;
    if (eng::Menu* menu = eng::Menu::create(item, nullptr)) {
        // With the menu at the origin, the item's position counts in the parent's coordinates.
        menu->setPosition(0.f, 0.f);
        parent->addChild(menu, z);
    }
}

}  // namespace popup_parts
