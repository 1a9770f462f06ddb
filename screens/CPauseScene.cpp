#include "screens/CPauseScene.h"

CPauseScene* CPauseScene::create() {
    return eng::createWith<CPauseScene>();
}
