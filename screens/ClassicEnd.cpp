#include "screens/ClassicEnd.h"

#include "app/GlobalState.h"

ClassicEnd* ClassicEnd::create() {
    return eng::createWith<ClassicEnd>();
}

bool ClassicEnd::init() {
    if (!Layer::init()) return false;
    g_bGameEnd = true;
    return true;
}
