#include "items/CItemManage.h"

#include "app/GlobalState.h"

CItemManage* CItemManage::create() {
    return eng::createWith<CItemManage>();
}

bool CItemManage::init() {
    if (!Layer::init()) return false;
    m_bNoItem = false;
    m_iItemTag = 0;
    m_bUpdateItem = false;
    g_iCurTime = 1;
    return true;
}
