/*
 * Builds the parts a reward popup shares: the board with its title, and the close button. Both are
 * placed from the middle of the visible size, without its origin, and added to the caller's layer.
 */
#include "rewards/RewardBoard.h"

#include <utility>

#include "engine/core/director.h"
#include "engine/scene/menu.h"
#include "screens/PopupParts.h"
#include "screens/ScreenLayout.h"
#include "screens/ThisTouch.h"

namespace reward_board {

void AddBoard(eng::Node* layer, const std::string& titleFile) {
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 centre{visible.width / 2.f, visible.height / 2.f};
    // The background is drawn for a design width of 960 points.
    popup_parts::AddPicture(layer, "GameMenu/GameMenuBg.png", centre, layout::WidthScale(visible),
                            1);
    // Unlike the background, the frame and title keep scale 1 at every window width.
    popup_parts::AddPicture(layer, "LevelSelect/SelectRect.png", centre, 1.f, 2);
    popup_parts::AddPicture(layer, titleFile, {centre.x, centre.y + kTitleRise}, 1.f, 3);
}

void AddCloseButton(eng::Node* layer, std::function<void(eng::Ref*)> onPress, int z) {
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    eng::MenuItemSprite* close =
        ThisTouch::getInstance()->createFrameMenu("SignDay/Cancel.png", "SignDay/Cancel.png", 0.8f);
    if (close) {
        // In a visible size of 960 by 640 this is (880, 540), towards the top right corner.
        close->setPosition(visible.width / 2.f + 400.f, visible.height / 2.f + 220.f);
        close->setCallback(std::move(onPress));
        // Lets Escape press this button too.
        close->setClosesPopup(true);
    }
    popup_parts::AddInOwnMenu(layer, close, z);
}

}  // namespace reward_board
