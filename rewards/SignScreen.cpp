#include "rewards/SignScreen.h"

#include <string>

#include "audio/CGameMusic.h"
#include "engine/core/director.h"
#include "engine/scene/sprite.h"
#include "engine/services/settings_store.h"
#include "rewards/CGameTime.h"
#include "rewards/RewardBoard.h"
#include "screens/PopupParts.h"
#include "screens/ScreenLayout.h"
#include "screens/ThisTouch.h"

namespace {

constexpr int kDayZ = 3;
constexpr int kMarkZ = 4;
constexpr int kUpperRowDays = 4;  // days 1 to 4 above, 5 to 7 below

}  // namespace

SignScreen* SignScreen::create() {
    return eng::createWith<SignScreen>();
}

eng::Vec2 SignScreen::DayPlace(int day, const eng::Size& visible) {
    const float cx = visible.width / 2.f, cy = visible.height / 2.f;
    // The upper row is shifted half a step left of the lower one, so the two rows interlock.
    if (day <= kUpperRowDays) return {cx + 193.f * float(day - 2) - 96.f, cy + 90.f};
    return {cx + 193.f * float(day - 6), cy - 70.f};
}

bool SignScreen::init() {
    if (!Layer::init()) return false;
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    m_iSignDay = eng::SettingsStore::getInstance()->getIntegerForKey(CGameTime::kSignDayKey);

    reward_board::AddBoard(this, "SignDay/Sign.png");
    for (int day = 1; day <= kDays; ++day) {
        eng::Sprite* picture =
            popup_parts::AddPicture(this, "SignDay/Day_" + std::to_string(day) + ".png",
                                    DayPlace(day, visible), 1.f, kDayZ);
        picture->setTag(day);
    }
    // Every day taken so far gets its mark. A store changed outside the game may hold a day
    // above seven: marks go only on day pictures that are there.
    for (int day = 1; day <= m_iSignDay; ++day) {
        eng::Node* picture = getChildByTag(day);
        if (!picture) break;
        popup_parts::AddPicture(this, "SignDay/GetProp.png", picture->getPosition(), 1.f, kMarkZ);
    }

    reward_board::AddCloseButton(
        this, [this](eng::Ref* s) { CancelSign(s); }, layout::kMenuZ);

    // Nothing of the mode select can be touched while the layer is up.
    ThisTouch::getInstance()->AddTouth(this);
    return true;
}

void SignScreen::CancelSign(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    eng::RefPtr<SignScreen> keep(this);  // the close button being pressed is ours
    removeFromParentAndCleanup(true);
}
