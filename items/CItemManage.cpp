#include "items/CItemManage.h"

#include "app/GlobalState.h"

CItemManage* CItemManage::s_pItem = nullptr;

CItemManage* CItemManage::getInstance() {
    if (!s_pItem) {
        s_pItem = create();
        if (s_pItem) s_pItem->retain();
    }
    return s_pItem;
}

void CItemManage::DelItem() {
    if (!s_pItem) return;
    s_pItem->release();
    s_pItem = nullptr;
}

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
