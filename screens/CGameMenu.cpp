#include "screens/CGameMenu.h"

#include "engine/scene/layer.h"

CGameMenu* CGameMenu::CreateMenu() {
    return eng::createWith<CGameMenu>();
}

bool CGameMenu::init() {
    if (!Scene::init()) return false;
    if (eng::LayerColor* background = eng::LayerColor::create(eng::Color4B{24, 28, 40, 255}))
        addChild(background, 0);
    return true;
}
