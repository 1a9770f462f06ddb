#include "rewards/RewardBoard.h"

#include "engine/core/director.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"

namespace reward_board {

void AddBoard(eng::Node* layer, const std::string& titleFile) {
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 centre{visible.width / 2.f, visible.height / 2.f};
    // The background is drawn for a design width of 960 points.
    AddPicture(layer, "GameMenu/GameMenuBg.png", centre, 1)->setScale(visible.width / 960.f);
    AddPicture(layer, "LevelSelect/SelectRect.png", centre, 2);
    AddPicture(layer, titleFile, {centre.x, centre.y + kTitleRise}, 3);
}

eng::Sprite* AddPicture(eng::Node* parent, const std::string& file, const eng::Vec2& at, int z) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    sprite->setPosition(at);
    parent->addChild(sprite, z);
    return sprite;
}

void AddInOwnMenu(eng::Node* parent, eng::MenuItemSprite* item, int z) {
    if (!item) return;
    if (eng::Menu* menu = eng::Menu::create(item, nullptr)) {
        menu->setPosition(0.f, 0.f);
        parent->addChild(menu, z);
    }
}

}  // namespace reward_board
