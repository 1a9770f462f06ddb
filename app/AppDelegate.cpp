#include "app/AppDelegate.h"

#include <iterator>

#include "engine/core/director.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/ui/pressables.h"
#include "levels/CLevelTask.h"
#include "play/CGameMain.h"
#include "records/PlayerData.h"
#include "records/PlayerProp.h"
#include "rewards/GiftManage.h"
#include "rewards/SignDayManage.h"
#include "screens/CGameMenu.h"

eng::Size ComputeDesignResolution(float windowW, float windowH, bool isPad) {
    const eng::Size standard{960.f, 640.f};
    // Written as negated comparisons so that a NaN size also ends here, before the division.
    if (isPad || !(windowW > 0.f) || !(windowH > 0.f)) return standard;
    const float r = windowW / windowH;
    const float designRatio = standard.width / standard.height;
    // Wider than 1.5: the height stays 640. A 1280 x 720 window gives 1280 * 640 / 720, about
    // 1137.8 wide.
    if (r > designRatio) return {windowW * standard.height / windowH, standard.height};
    // Narrower: the width stays 960. A 1024 x 768 window has r = 1.333 and gets a height of 720.
    if (r < designRatio) return {standard.width, standard.width / r};
    return standard;
}

namespace {
// The play field's sheets and the images they name.
const char* const kPlayFieldSheets[] = {"fruit/fruit.plist", "GameEffect/GameEffect.plist"};
const char* const kPlayFieldSheetImages[] = {"fruit/fruit.png", "GameEffect/GameEffect.png"};
}  // namespace

void LoadPlayFieldSheets() {
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : kPlayFieldSheets) frames->addSpriteFramesWithFile(sheet);
}

void AppDelegate::prefetchFirstScreen() const {
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    if (m_bOpensMenu)
        textures->prefetch(CGameMenu::FirstFramePictures());
    else
        textures->prefetch({std::begin(kPlayFieldSheetImages), std::end(kPlayFieldSheetImages)});
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);

    const eng::Size window = director->getFrameSize();
    const eng::Size design = ComputeDesignResolution(window.width, window.height, false);
    director->setDesignResolutionSize(design.width, design.height,
                                      eng::ResolutionPolicy::FixedWidth);
    // Back closes the topmost popup, as its close button would.
    eng::Pressables::installBackKey();

    // The tables first, then the stores; each loader logs its own failures and leaves its table
    // empty, and the menu is shown all the same.
    SignDayManage::getInstance()->init();
    GiftManage::getInstance()->initialize();
    PlayerProp::getInstance()->ReadProp();
    CLevelTask::getInstance()->ReadFile("Date/Task.json");
    PlayerData::getInstance()->init();
    // The play field's sheets are not read here: the main menu shows none of them. The loading
    // screen decodes them on its workers with the rest of the preload list, and a start
    // straight into a game reads them as it builds the play scene (GameStart::begin).

    if (!m_bOpensMenu) return true;
    if (CGameMenu* menu = CGameMenu::CreateMenu()) director->runWithScene(menu);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    if (CGameMain* game = CGameMain::running()) game->pauseOnReturn();
}
