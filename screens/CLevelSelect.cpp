// Index: numbering and layout / build / level buttons / handlers.
#include "screens/CLevelSelect.h"

#include <string>

#include "app/GlobalState.h"
#include "audio/CGameMusic.h"
#include "audio/MusicSetting.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/scene/label_atlas.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/page_view.h"
#include "levels/CLevelTask.h"
#include "levels/GameHint.h"
#include "play/CGameMain.h"
#include "records/PlayerData.h"
#include "screens/CGameSelect.h"
#include "screens/EndScreenParts.h"
#include "screens/PopupParts.h"
#include "screens/ScreenLayout.h"
#include "screens/ThisTouch.h"

namespace {

// Where the stars stand on a level button, from its centre: side by side, 30 points apart,
// below the number.
const eng::Vec2 kStarPlaces[3] = {{-30.f, -35.f}, {0.f, -35.f}, {30.f, -35.f}};

constexpr int kDigitWidth = 17;  // glyph cell of "fonts/GameScore.png", points
constexpr int kDigitHeight = 29;

// A sprite menu item alone in a menu at (0, 0), fading out and in for as long as it exists.
eng::Menu* BlinkingArrow(eng::MenuItemSprite* arrow) {
    if (!arrow) return nullptr;
    arrow->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::FadeOut::create(CLevelSelect::kArrowBlinkTime),
                              eng::FadeIn::create(CLevelSelect::kArrowBlinkTime))));
    eng::Menu* menu = eng::Menu::create(arrow, nullptr);
    if (menu) menu->setPosition(0.f, 0.f);
    return menu;
}

}  // namespace

// --- Numbering and layout ---

int CLevelSelect::LevelAt(int page, int column, int row) {
    // Levels count from 1, across the columns first, then down the rows, then on to the next page.
    // Page 0, column 0, row 0 is level 1, column 1 beside it is 2, and row 1 of column 0 is
    // kColumns + 1; page 1 starts at kColumns * kRows + 1. This number becomes the button's tag,
    // so a change here changes which level a button starts.
    return kColumns * kRows * page + column + kColumns * row + 1;
}

// Repeats as a sum the margins that ButtonMgr gives to columns and buttons, so the two must change
// together. With W = 630 the column step is 90 and the inset 70: column 0 has its buttons at 160,
// column 1 at 250.
float CLevelSelect::ButtonLeftEdge(int column, float W) {
    // Each column box has no width: it starts W/7 after the previous one, and its buttons W/9
    // inside it.
    return float(column + 1) * W / 7.f + W / 9.f;
}

float CLevelSelect::ButtonWidth(float W) {
    // The grid runs from the first button's left edge to the last one's right edge; it is
    // centred on W/2 when the button is as wide as the margins leave over on the right.
    const float left = ButtonLeftEdge(0, W);
    const float lastLeft = ButtonLeftEdge(kColumns - 1, W);
    return W - left - lastLeft;
}

// Both the build, for the picture, and touchEvent, for the press, ask here, so a button's look and
// its answer follow one rule. A level equal to passLevel is open: with passLevel 3, levels 1 to 3
// are open if they have a task, and 4 is shut.
bool CLevelSelect::IsLocked(int level, int passLevel) {
    // A level the table has no task for cannot be played: it stays shut like a locked one.
    return level > passLevel || !CLevelTask::getInstance()->getCurTask(level);
}

// --- Build ---

CLevelSelect* CLevelSelect::CreateLevelSelect() {
    return eng::createWith<CLevelSelect>();
}

bool CLevelSelect::init() {
    if (!Scene::init()) return false;
    // The corner buttons are built before the level pages and apart from them, so they stay usable
    // when ButtonMgr stops early.
    PictureMgr();
    ButtonMgr();
    return true;
}

void CLevelSelect::PictureMgr() {
    eng::Director* director = eng::Director::getInstance();
    const eng::Size win = director->getVisibleSize();
    const eng::Vec2 origin = director->getVisibleOrigin();
    popup_parts::AddPicture(this, "LevelSelect/LevelSelect.png",
                            {origin.x + win.width / 2.f, origin.y + win.height / 2.f},
                            layout::WidthScale(win), 0);

    ThisTouch* touch = ThisTouch::getInstance();
    eng::MenuItemSprite* back =
        touch->createFrameMenu("GameMenu/GameExit.png", "GameMenu/GameExit.png", 1.2f);
    eng::MenuItemSprite* settings =
        touch->createFrameMenu("GameMenu/Settle.png", "GameMenu/Settle.png", 1.2f);
    if (!back || !settings) return;
    back->setCallback([this](eng::Ref* sender) { GameReturn(sender); });
    // Escape in a window goes back, unless a popup over the screen takes the key first.
    back->setClosesPopup(true);
    back->setPosition(origin.x + 46.f, origin.y + win.height - 46.f);
    settings->setCallback([this](eng::Ref* sender) { GameSettle(sender); });
    settings->setPosition(origin.x + win.width - 46.f, origin.y + win.height - 46.f);
    if (eng::Menu* menu = eng::Menu::create(back, settings, nullptr)) {
        menu->setPosition(0.f, 0.f);
        addChild(menu, layout::kMenuZ);
    }
}

void CLevelSelect::ButtonMgr() {
    const int pass = PlayerData::getInstance()->getPassLevel();
    ENG_LOG("buttonShow");
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float W = win.width;
    const float H = win.height;

    // Under the corner buttons, above the background.
    eng::Layer* holder = eng::Layer::create();
    if (!holder) return;
    addChild(holder, 3);

    m_pPages = eng::ui::PageView::create();
    if (!m_pPages) return;
    m_pPages->setContentSize({W, H});
    m_pPages->setPosition(0.f, 0.f);
    m_pPages->setCustomScrollThreshold(kPageThreshold);
    m_pPages->setUsingCustomScrollThreshold(true);
    m_pPages->removeAllPages();

    ThisTouch* touch = ThisTouch::getInstance();
    for (int p = 0; p < kPages; ++p) {
        eng::ui::HBox* page = eng::ui::HBox::create({W, H});
        if (!page) continue;
        eng::Sprite* frame = eng::Sprite::create("LevelSelect/SelectRect.png");

        // Page 0 leads on to page 1; page 1 leads back with the same arrow mirrored.
        eng::MenuItemSprite* arrow =
            p == 0 ? touch->createFrameMenu("LevelSelect/GoNext.png", "LevelSelect/GoNext.png", 1.f)
                   : touch->FileFrameMenu("LevelSelect/GoNext.png", "LevelSelect/GoNext.png");
        if (arrow) {
            arrow->setPosition(p == 0 ? W / 2.f + 420.f : W / 2.f - 420.f, H / 2.f);
            arrow->setTag(p == 0 ? kToSecondPage : kToFirstPage);
            arrow->setCallback([this](eng::Ref* sender) { ToNextPage(sender); });
        }
        if (eng::Menu* menu = BlinkingArrow(arrow)) page->addChild(menu, -1);
        // Added after the arrow at the same z, the frame is drawn over it where they overlap.
        if (frame) {
            frame->setPosition(W / 2.f, H / 2.f);
            page->addChild(frame, -1);
        }

        for (int j = 0; j < kColumns; ++j) {
            eng::ui::VBox* column = eng::ui::VBox::create();
            if (!column) continue;
            for (int r = 0; r < kRows; ++r) {
                const int L = LevelAt(p, j, r);
                const bool locked = IsLocked(L, pass);
                m_pButton = locked ? eng::ui::Button::create("LevelSelect/WaitPlaySelect.png",
                                                             "LevelSelect/WaitPlay.png")
                                   : eng::ui::Button::create("LevelSelect/ToPlaySelect.png",
                                                             "LevelSelect/ToPlay.png");
                if (!m_pButton) continue;
                m_pButton->setTag(L);
                // The boxes lay out the scaled size, so the grid stays centred on the frame.
                const float drawn = m_pButton->getContentSize().width;
                if (drawn > 0.f) m_pButton->setScale(ButtonWidth(W) / drawn);
                if (auto* margin = eng::ui::LinearLayoutParameter::create()) {
                    margin->setMargin({W / 9.f, kButtonTopMargin, 0.f, 0.f});
                    m_pButton->setLayoutParameter(margin);
                }
                m_pButton->addTouchEventListener(
                    [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
                        touchEvent(sender, type);
                    });
                SetStarPos(m_pButton);
                column->addChild(m_pButton, 2);
            }
            if (auto* margin = eng::ui::LinearLayoutParameter::create()) {
                margin->setMargin({W / 7.f, H / 5.f, 0.f, 0.f});
                column->setLayoutParameter(margin);
            }
            page->addChild(column);
        }
        m_pPages->insertPage(page, p);
    }
    m_pButton = nullptr;
    holder->addChild(m_pPages);
}

// --- Level buttons ---

void CLevelSelect::SetStarPos(eng::ui::Button* button) {
    if (!button) return;
    const int L = button->getTag();
    const eng::Size size = button->getContentSize();
    const float cx = size.width / 2.f;
    const float cy = size.height / 2.f;
    const int stars = PlayerData::getInstance()->findStarNum(L);
    // Star i has its own picture and place, and the count is cut off at 3, the length of
    // kStarPlaces. Two stars draw Star_1 at cx - 30 and Star_2 at cx; 0 draws none.
    for (int i = 1; i <= stars && i <= 3; ++i) {
        eng::Sprite* star = eng::Sprite::create("LevelSelect/Star_" + std::to_string(i) + ".png");
        if (!star) continue;
        star->setPosition(cx + kStarPlaces[i - 1].x, cy + kStarPlaces[i - 1].y);
        button->addChild(star, 5);
    }
    // Locked buttons get their number too. The atlas starts at '0', so each digit is one 17 by 29
    // cell: level 12 takes two, 34 points wide.
    if (eng::LabelAtlas* number = eng::LabelAtlas::create(std::to_string(L), "fonts/GameScore.png",
                                                          kDigitWidth, kDigitHeight, '0')) {
        number->setPosition(cx - 10.f, cy - 10.f);
        button->addChild(number, 2);
    }
}

void CLevelSelect::touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    if (type != eng::ui::Widget::TouchEventType::ENDED) return;
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (!button) return;
    const int L = button->getTag();
    const int pass = PlayerData::getInstance()->getPassLevel();
    if (IsLocked(L, pass)) {
        if (pass >= L) ENG_LOG("level %d has no task record; it stays shut", L);
        if (GameHint* hint = GameHint::create()) {
            hint->EndHint();
            addChild(hint, layout::kPopupZ);
        }
        return;
    }
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    g_iLevel = L;
    end_screen::FadeTo(CGameMain::CreateMain());
}

// --- Handlers ---

void CLevelSelect::ToNextPage(eng::Ref* sender) {
    auto* item = dynamic_cast<eng::Node*>(sender);
    // m_pPages is null when the page view could not be made; an arrow then does nothing.
    if (!item || !m_pPages) return;
    if (item->getTag() == kToSecondPage)
        m_pPages->scrollToPage(1);
    else if (item->getTag() == kToFirstPage)
        m_pPages->scrollToPage(0);
}

void CLevelSelect::GameReturn(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    // The new mode select puts g_iLevel back to -1 itself, once it builds its buttons.
    end_screen::FadeTo(CGameSelect::CreateGameSelect());
}

void CLevelSelect::GameSettle(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    if (MusicSetting* settings = MusicSetting::create()) addChild(settings, layout::kPopupZ);
}
