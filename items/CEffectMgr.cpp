#include "items/CEffectMgr.h"

#include "engine/core/director.h"
#include "engine/scene/sprite.h"
#include "items/CEffect.h"
#include "screens/ScreenLayout.h"

CEffectMgr* CEffectMgr::create() {
    return eng::createWith<CEffectMgr>();
}

CEffectMgr::~CEffectMgr() {
    if (eng::Director::peekInstance()) cleanup();
}

bool CEffectMgr::init() {
    if (!Layer::init()) return false;
    // The play field's background, drawn for a width of 960 and scaled to the visible width.
    eng::Director* director = eng::Director::getInstance();
    const eng::Size visible = director->getVisibleSize();
    const eng::Vec2 origin = director->getVisibleOrigin();
    if (eng::Sprite* background = eng::Sprite::create("GameMain/MainBg.png")) {
        background->setPosition(origin.x + visible.width / 2.f, origin.y + visible.height / 2.f);
        background->setScale(layout::WidthScale(visible));
        addChild(background, 0);
    }
    return true;
}

void CEffectMgr::addEffect(int kind, int n, const eng::Vec2& pos) {
    CEffect* effect = CEffect::create();
    if (!effect) return;
    effect->createEff(kind, n, pos);
    effect->setTag(kind);
    addChild(effect);
}

void CEffectMgr::SelSon(int kind) {
    // Effects only: the background is never taken for one, whatever the tag asked for.
    for (eng::Node* child : getChildren()) {
        if (child->getTag() == kind && dynamic_cast<CEffect*>(child)) {
            removeChild(child, true);
            return;
        }
    }
}
