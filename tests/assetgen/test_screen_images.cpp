// The generated pictures of the end screens, the gift offers, the level hint and the item bar, as
// the game places them: every one is there and decodes; the digit atlases have whole cells of the
// glyph size the labels cut them by, each with a glyph in it; the full-screen pictures span the
// design width they are scaled from; the gift pictures reach under their buttons; the dimming
// backdrop lets the game show through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/image.h"

namespace {

eng::Image load(const std::string& name) {
    eng::Image image;
    std::string error;
    EXPECT_TRUE(eng::loadImageFile(std::string(PELMORA_TEST_RESOURCES) + "/" + name, image, &error))
        << name << ": " << error;
    return image;
}

uint8_t alphaAt(const eng::Image& image, int x, int y) {
    return image.pixels[(size_t(y) * image.width + x) * 4 + 3];
}

TEST(ScreenImagesTest, EveryPictureTheScreensLoadIsGenerated) {
    const std::vector<std::string> names = {
        "PauseScene/PauseScene.png",  "GameEnd/LevelEnd.png",
        "GameEnd/ClassianEnd.png",    "GameEnd/EndTitle.png",
        "GameEnd/StarPos.png",        "GameEnd/Star.png",
        "GameEnd/NextLevel.png",      "GameEnd/ReStare.png",
        "GameEnd/Home.png",           "GameMenu/GameExit.png",
        "GameMenu/Settle.png",        "BuyScene/Buy.png",
        "BuyScene/Cancel.png",        "BuyScene/Gift_1.png",
        "BuyScene/Gift_2.png",        "BuyScene/Gift_3.png",
        "BuyScene/Gift_4.png",        "GameMain/Hint.png",
        "GameItem/Item_1.png",        "GameItem/Item_2.png",
        "GameItem/Item_3.png",        "GameItem/Item_4.png",
        "GameItem/Item_5.png",        "GameItem/Item_6.png",
        "GameItem/Add.png",           "LevelSelect/LevelSelect.png",
        "LevelSelect/SelectRect.png", "LevelSelect/GoNext.png",
        "LevelSelect/ToPlay.png",     "LevelSelect/ToPlaySelect.png",
        "LevelSelect/WaitPlay.png",   "LevelSelect/WaitPlaySelect.png",
        "LevelSelect/Star_1.png",     "LevelSelect/Star_2.png",
        "LevelSelect/Star_3.png",     "GameMenu/GameMenuBg.png",
        "GameMenu/MenuTitle.png",     "GameMenu/GameState.png",
        "GameSelect/Level.png",       "GameSelect/LevelTitle.png",
        "GameSelect/Classian.png",    "GameSelect/ClassTitle.png",
        "GameSelect/WaitTo.png",      "GameSelect/Comingsoon.png",
        "GameSelect/Store.png",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(load(name).empty());
    }
}

// A label cuts glyph n at x = n * cell width; a map of another width shifts every digit after
// the first, and an empty cell is a digit that never shows.
TEST(ScreenImagesTest, DigitAtlasesHoldOneInkedCellPerGlyph) {
    struct Atlas {
        const char* name;
        int cellW, cellH, glyphs;
    };
    const Atlas atlases[] = {
        {"fonts/Score.png", 20, 25, 10},
        {"fonts/PropNum.png", 36, 46, 10},
        {"fonts/GameScore.png", 17, 29, 11},  // '0'..'9' and ':'
    };
    for (const Atlas& a : atlases) {
        SCOPED_TRACE(a.name);
        const eng::Image image = load(a.name);
        ASSERT_EQ(image.width, a.cellW * a.glyphs);
        ASSERT_EQ(image.height, a.cellH);
        for (int g = 0; g < a.glyphs; ++g) {
            int inked = 0;
            for (int y = 0; y < a.cellH; ++y)
                for (int x = g * a.cellW; x < (g + 1) * a.cellW; ++x)
                    inked += alphaAt(image, x, y) > 128;
            EXPECT_GT(inked, a.cellW * a.cellH / 10) << "glyph " << g;
        }
    }
}

TEST(ScreenImagesTest, PicturesSpanWhatTheyAreScaledAndPlacedBy) {
    // Scaled by the visible width / 960 to cover the screen; 640 covers the design height.
    for (const char* name : {"PauseScene/PauseScene.png", "GameMain/Hint.png",
                             "LevelSelect/LevelSelect.png", "GameMenu/GameMenuBg.png"}) {
        SCOPED_TRACE(name);
        const eng::Image image = load(name);
        EXPECT_EQ(image.width, 960);
        EXPECT_GE(image.height, 640);
    }
    // The close button sits 370 points left of the picture's centre, the accept button 320
    // right of it: both on the picture.
    for (int gift = 1; gift <= 4; ++gift) {
        SCOPED_TRACE(gift);
        const eng::Image image = load("BuyScene/Gift_" + std::to_string(gift) + ".png");
        EXPECT_GE(image.width, 2 * 370);
        EXPECT_LE(image.width, 960);
    }
}

TEST(ScreenImagesTest, LevelButtonsFitTheirColumnsAndTheFrameHoldsThem) {
    // The columns of the level select start W/7 apart (137 points at the narrowest design
    // width, 960); the rows' tops lie 70 points below the button above, and the stars stand
    // 30 points apart, their centres 35 points below the button's centre.
    const double W = 960, H = 640;
    for (const char* name : {"LevelSelect/ToPlay.png", "LevelSelect/ToPlaySelect.png",
                             "LevelSelect/WaitPlay.png", "LevelSelect/WaitPlaySelect.png"}) {
        SCOPED_TRACE(name);
        const eng::Image image = load(name);
        EXPECT_LT(image.width, W / 7);
        EXPECT_GE(image.height, 2 * 35);
        EXPECT_EQ(image.width, load("LevelSelect/ToPlaySelect.png").width) << "one size for all";
    }
    const eng::Image button = load("LevelSelect/ToPlaySelect.png");
    const eng::Image frame = load("LevelSelect/SelectRect.png");
    // The frame is centred on the page; the buttons span from column 0's left edge to column
    // 3's right edge and from the top row's top to the bottom row's bottom.
    const double left = W / 7 + W / 9, right = 4 * W / 7 + W / 9 + button.width;
    const double top = 0.8 * H - 70, bottom = top - 2 * button.height - 70;
    EXPECT_LE(W / 2 - frame.width / 2.0, left);
    EXPECT_GE(W / 2 + frame.width / 2.0, right);
    EXPECT_GE(H / 2 + frame.height / 2.0, top);
    EXPECT_LE(H / 2 - frame.height / 2.0, bottom);
    // The arrows stand 420 points either side of the centre, under the frame, which holds them
    // and shows them through a socket cut where each one lies.
    EXPECT_GE(frame.width / 2.0, 420 + load("LevelSelect/GoNext.png").width / 2.0);
    for (const int side : {-1, 1})
        EXPECT_EQ(alphaAt(frame, static_cast<int>(frame.width / 2 + side * 420), frame.height / 2),
                  0)
            << side;
    for (int i = 1; i <= 3; ++i)
        EXPECT_LE(load("LevelSelect/Star_" + std::to_string(i) + ".png").width, 36);
}

// The sign-in screen's day pictures stand 193 points apart on rows 160 apart; the store's items
// and their buy buttons (drawn at 0.6) 200 apart, each button 80 points below its picture; both
// titles stand 250 points above the centre, on a screen at least 640 points high.
TEST(ScreenImagesTest, SignInAndStorePicturesFitTheirPlaces) {
    for (int day = 1; day <= 7; ++day) {
        SCOPED_TRACE(day);
        const eng::Image card = load("SignDay/Day_" + std::to_string(day) + ".png");
        EXPECT_LE(card.width, 193);
        EXPECT_LE(card.height, 160);
    }
    const eng::Image mark = load("SignDay/GetProp.png");
    EXPECT_LE(mark.width, load("SignDay/Day_1.png").width) << "a mark stays on its day";
    EXPECT_LE(mark.height, load("SignDay/Day_1.png").height);
    const eng::Image buy = load("GameStore/Buy.png");
    EXPECT_LE(buy.width * 0.6, 200);
    for (int item = 1; item <= 6; ++item) {
        SCOPED_TRACE(item);
        const eng::Image prop = load("GameStore/Prop_" + std::to_string(item) + ".png");
        EXPECT_LE(prop.width, 200);
        // The button covers the picture's lower edge, not the next row's picture.
        EXPECT_GE(prop.height / 2.0, 80 - buy.height * 0.6 / 2);
        EXPECT_LE(80 + buy.height * 0.6 / 2, 200 - prop.height / 2.0);
    }
    for (const char* title : {"SignDay/Sign.png", "GameStore/Store.png"}) {
        SCOPED_TRACE(title);
        EXPECT_LE(load(title).height / 2.0, 640 / 2.0 - 250);
    }
}

TEST(ScreenImagesTest, TheBackdropDimsWithoutHidingTheGame) {
    const eng::Image image = load("PauseScene/PauseScene.png");
    ASSERT_FALSE(image.empty());
    for (const auto& [x, y] : {std::pair{image.width / 2, image.height / 2}, std::pair{0, 0}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_GT(alphaAt(image, x, y), 255 * 3 / 10);
        EXPECT_LT(alphaAt(image, x, y), 255 * 9 / 10);
    }
}

}  // namespace
