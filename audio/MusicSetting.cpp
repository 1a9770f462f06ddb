#include "audio/MusicSetting.h"

#include "audio/CGameMusic.h"
#include "engine/core/director.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "screens/PopupParts.h"
#include "screens/ScreenLayout.h"
#include "screens/ThisTouch.h"

namespace {

// The values are the button tags, and ChoicePlace and placeMarker do arithmetic on them: even
// means on, and kMusicOn or above means the music row. Renumbering them breaks both.
enum Choice { kEffOn = 0, kEffOff = 1, kMusicOn = 2, kMusicOff = 3 };

constexpr float kMarkerRise = 10.f;  // a marker stands this far above its choice

}  // namespace

MusicSetting* MusicSetting::create() {
    return eng::createWith<MusicSetting>();
}

// Tag 3 in a 960 x 640 view is odd and in the music row, so it stands at 480 + 110 = 590, 320 -
// 100 = 220.
eng::Vec2 MusicSetting::ChoicePlace(int tag, const eng::Size& visible) {
    const float column = (tag % 2 == 0) ? 10.f : 110.f;
    const float row = (tag >= kMusicOn) ? -100.f : 0.f;
    return {visible.width / 2.f + column, visible.height / 2.f + row};
}

// --- Build ---

bool MusicSetting::init() {
    if (!Layer::init()) return false;
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 centre{visible.width / 2.f, visible.height / 2.f};

    popup_parts::AddPicture(this, "MusicScene/Setting.png", centre, 1.f, 1);
    popup_parts::AddPicture(this, "PauseScene/PauseScene.png", centre, layout::WidthScale(visible),
                            0);

    CGameMusic* music = CGameMusic::getInstance();
    const bool effOff = music->getStopEff();
    const bool musicOff = music->getStopMusic();

    ThisTouch* touch = ThisTouch::getInstance();
    for (int tag = kEffOn; tag <= kMusicOff; ++tag) {
        eng::MenuItemSprite* choice =
            touch->createFrameMenu("MusicScene/Button.png", "MusicScene/Button.png", 0.8f);
        if (!choice) continue;
        choice->setTag(tag);
        choice->setPosition(ChoicePlace(tag, visible));
        choice->setCallback([this](eng::Ref* s) { MusicButton(s); });
        popup_parts::AddInOwnMenu(this, choice, 2);
    }

    m_iEffState = effOff ? kEffOff : kEffOn;
    m_iMusicState = musicOff ? kMusicOff : kMusicOn;
    m_pMusicSelect = popup_parts::AddPicture(this, "MusicScene/Select.png", {}, 1.f, 5);
    m_pEffSelect = popup_parts::AddPicture(this, "MusicScene/Select.png", {}, 1.f, 5);
    placeMarker(m_iEffState);
    placeMarker(m_iMusicState);

    eng::MenuItemSprite* close =
        touch->BlowCreateFrameMenu("SignDay/Cancel.png", "SignDay/Cancel.png", 1.5f, 1.2f);
    if (close) {
        // Drawn half as large again as a finger-sized button, 160 points under the centre it
        // would cover the music choices (100 under it); lower, it clears them.
        close->setPosition(centre.x + 10.f, centre.y - kCloseDrop);
        close->setCallback([this](eng::Ref* s) { CancelSetting(s); });
        close->setClosesPopup(true);  // Escape in a window closes the panel
        popup_parts::AddInOwnMenu(this, close, layout::kMenuZ);
    }

    // Nothing below the panel can be touched while it is open.
    touch->AddTouth(this);
    return true;
}

void MusicSetting::placeMarker(int tag) {
    eng::Sprite* marker = (tag >= kMusicOn) ? m_pMusicSelect : m_pEffSelect;
    // A missing marker picture costs only the marker; the switches still work.
    if (!marker) return;
    const eng::Vec2 at = ChoicePlace(tag, eng::Director::getInstance()->getVisibleSize());
    marker->setPosition(at.x, at.y + kMarkerRise);
}

// --- Buttons ---

void MusicSetting::MusicButton(eng::Ref* sender) {
    CGameMusic* music = CGameMusic::getInstance();
    // The click comes before the switch: turning effects off still clicks, turning them on
    // does not.
    music->PlayEff(kSoundButton);
    auto* item = dynamic_cast<eng::Node*>(sender);
    if (!item) return;
    const int tag = item->getTag();
    // One test serves both rows because their tags never overlap. Without it, pressing the active
    // music choice again would restart the track.
    if (tag == m_iMusicState || tag == m_iEffState) return;  // already the active choice
    switch (tag) {
        case kEffOn:
            m_iEffState = kEffOn;
            music->StopEff(false);
            break;
        case kEffOff:
            m_iEffState = kEffOff;
            music->StopEff(true);
            break;
        case kMusicOn:
            m_iMusicState = kMusicOn;
            // The switch must be lifted first, since PlayMusic returns at once while music is off.
            music->StopMusic(false);
            // The last track that was started, from its beginning.
            music->PlayMusic(music->GetCurMusic());
            break;
        case kMusicOff:
            m_iMusicState = kMusicOff;
            music->StopMusic(true);
            break;
        default:
            // An unknown tag returns here, so no marker moves for it.
            return;
    }
    placeMarker(tag);
}

void MusicSetting::CancelSetting(eng::Ref* sender) {
    (void)sender;
    // Played before the removal, which may free this panel; no member may be used after that.
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    // The switches were applied as they were pressed: nothing else to do.
    removeFromParentAndCleanup(true);
}
