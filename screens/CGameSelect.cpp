#include "screens/CGameSelect.h"

#include "app/GlobalState.h"
#include "engine/scene/layer.h"

CGameSelect* CGameSelect::CreateGameSelect() {
    return eng::createWith<CGameSelect>();
}

bool CGameSelect::init() {
    if (!Scene::init()) return false;
    if (eng::LayerColor* background = eng::LayerColor::create(eng::Color4B{24, 28, 40, 255}))
        addChild(background, 0);
    g_iLevel = -1;
    return true;
}
