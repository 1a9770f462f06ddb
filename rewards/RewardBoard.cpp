#include "rewards/RewardBoard.h"

#include "engine/core/director.h"
#include "screens/PopupParts.h"

namespace reward_board {

void AddBoard(eng::Node* layer, const std::string& titleFile) {
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 centre{visible.width / 2.f, visible.height / 2.f};
    // The background is drawn for a design width of 960 points.
    popup_parts::AddPicture(layer, "GameMenu/GameMenuBg.png", centre, visible.width / 960.f, 1);
    popup_parts::AddPicture(layer, "LevelSelect/SelectRect.png", centre, 1.f, 2);
    popup_parts::AddPicture(layer, titleFile, {centre.x, centre.y + kTitleRise}, 1.f, 3);
}

}  // namespace reward_board
