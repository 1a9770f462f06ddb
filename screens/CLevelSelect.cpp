#include "screens/CLevelSelect.h"

#include "engine/scene/layer.h"

CLevelSelect* CLevelSelect::CreateLevelSelect() {
    return eng::createWith<CLevelSelect>();
}

bool CLevelSelect::init() {
    if (!Scene::init()) return false;
    if (eng::LayerColor* background = eng::LayerColor::create(eng::Color4B{24, 28, 40, 255}))
        addChild(background, 0);
    return true;
}
