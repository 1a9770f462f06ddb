#include "screens/CGameMenu.h"

#include "audio/CGameMusic.h"
#include "audio/MusicSetting.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "loading/CGameLoading.h"
#include "rewards/AdvScene.h"
#include "rewards/CGameTime.h"
#include "screens/ScreenLayout.h"
#include "screens/ThisTouch.h"

CGameMenu* CGameMenu::CreateMenu() {
    return eng::createWith<CGameMenu>();
}

bool CGameMenu::init() {
    if (!Scene::init()) return false;
    PictureMgr();
    // With no time service set the device clock is used at once, so a player without a server
    // still gets the daily reward.
    CGameTime::getInstance()->getLocalTime(CGameTime::hasTimeService());
    CGameMusic::getInstance()->PlayMusic(0);
    return true;
}

std::vector<std::string> CGameMenu::FirstFramePictures() {
    // The offer's gift picture and the background are the largest: they go first.
    std::vector<std::string> pictures = AdvScene::Pictures(kOfferedGift);
    pictures.insert(pictures.begin() + 1, {kBackground, kTitle, kStart, kExit, kSettings});
    return pictures;
}

void CGameMenu::PictureMgr() {
    eng::Director* director = eng::Director::getInstance();
    const eng::Size size = director->getVisibleSize();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const float k = layout::WidthScale(size);

    eng::Sprite* background = eng::Sprite::create(kBackground);
    background->setPosition(origin.x + size.width / 2.f, origin.y + size.height / 2.f);
    background->setScale(k);
    addChild(background, 0);

    // The title starts above the top edge and comes down to seven tenths of the height.
    eng::Sprite* title = eng::Sprite::create(kTitle);
    title->setPosition(origin.x + size.width / 2.f, origin.y + size.height + size.height / 5.f);
    addChild(title, 1);
    title->runAction(eng::MoveBy::create(kTitleSlideTime, {0.f, -size.height / 2.f}));

    ThisTouch* touch = ThisTouch::getInstance();
    eng::MenuItemSprite* start = touch->BlowCreateFrameMenu(kStart, kStart, 1.6f, 2.0f);
    start->setCallback([this](eng::Ref* s) { GameState(s); });
    start->setPosition(size.width / 2.f, 150.f);
    eng::MenuItemSprite* exit = touch->createFrameMenu(kExit, kExit, 1.2f);
    exit->setCallback([this](eng::Ref* s) { GameExit(s); });
    exit->setPosition(origin.x + 46.f, size.height - 46.f);
    eng::MenuItemSprite* settings = touch->createFrameMenu(kSettings, kSettings, 1.2f);
    settings->setCallback([this](eng::Ref* s) { GameSelect(s); });
    settings->setPosition(size.width - 46.f, origin.y + size.height - 46.f);
    if (eng::Menu* menu = eng::Menu::create(start, exit, settings, nullptr)) {
        menu->setPosition(0.f, 0.f);
        addChild(menu, layout::kMenuZ);
    }

    if (AdvScene* offer = AdvScene::create()) {
        offer->addAdvScene(kOfferedGift);
        addChild(offer, layout::kPopupZ);
    }
}

void CGameMenu::GameState(eng::Ref* sender) {
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    ENG_DEBUG("gamestate");
    // The loading layer preloads the game's pictures and then fades into the mode select itself.
    if (CGameLoading* loading = CGameLoading::create()) addChild(loading, kLoadingZ);
    // For a null sender, or one that is not a node, the cast gives null and nothing is hidden.
    if (auto* button = dynamic_cast<eng::Node*>(sender)) button->setVisible(false);
}

void CGameMenu::GameExit(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    eng::Director::getInstance()->end();
}

void CGameMenu::GameSelect(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    if (MusicSetting* settings = MusicSetting::create()) addChild(settings, layout::kPopupZ);
}
