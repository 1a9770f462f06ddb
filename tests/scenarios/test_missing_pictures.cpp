// A button's picture missing from a copy of the resources: the button shows the placeholder
// square, is pressed where it stands (or closed by Escape when it closes a popup), and the game
// plays on past it. Each case removes one picture that a way through the game cannot do without.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scenarios/scenario_test.h"

namespace {

using namespace scenario_test;

// The touch area of the first button showing `image`, or null.
const rapidjson::Value* Button(const rapidjson::Value& dump, const char* image) {
    for (const auto& b : dump["buttons"].GetArray())
        if (b["image"].IsString() && std::strcmp(b["image"].GetString(), image) == 0) return &b;
    return nullptr;
}

// The gift offer that covers each menu, once its picture has grown (0.3 s).
const char* const kOfferUp = "wait 0.4\n";
// Start on the main menu, the loading screen until its pictures are in, its second and the fade.
const char* const kStartToModeSelect = "press GameMenu/GameState.png\nsettle\nwait 4\n";

struct LostPicture {
    const char* name;
    const char* file;   // under the resources, removed
    const char* start;  // --start, or empty for the main menu
    // Every dump line it writes is checked: the first shows the placeholder.
    std::string script;
    std::function<void(const std::vector<rapidjson::Document>&)> check;
};

void PrintTo(const LostPicture& lost, std::ostream* os) {
    *os << lost.name;
}

const LostPicture kLost[] = {
    {"LevelHint", "GameMain/Hint.png", "level:1",
     "frames 2\npost AdvLayer\nframes 1\ndump\n"
     "press GameMain/Hint.png\nautoplay on\nwait 5\ndump\n",
     [](const std::vector<rapidjson::Document>& dumps) {
         const rapidjson::Value& played = dumps.back();
         EXPECT_STREQ(played["scene"].GetString(), "CGameMain");
         EXPECT_FALSE(HasNode(played, "GameHint")) << "the hint was tapped away";
         EXPECT_LT(played["level"]["time_left"].GetDouble(),
                   played["level"]["task"]["time"].GetDouble())
             << "the level clock runs";
         EXPECT_GT(played["play"]["score"].GetInt(), 0) << "nothing was sliced";
     }},
    {"MenuStart", "GameMenu/GameState.png", "",
     std::string("frames 1\n") + kCloseOffer + "dump\n" + kStartToModeSelect + "dump\n",
     [](const std::vector<rapidjson::Document>& dumps) {
         EXPECT_STREQ(dumps.back()["scene"].GetString(), "CGameSelect");
     }},
    // Escape on the main menu's offer, a tap on the mode select's.
    {"OfferClose", "BuyScene/Cancel.png", "",
     std::string("frames 1\n") + kOfferUp + "dump\nkey escape\nframes 1\ndump\n" +
         kStartToModeSelect + kCloseOffer + "dump\n",
     [](const std::vector<rapidjson::Document>& dumps) {
         EXPECT_TRUE(HasNode(dumps[0], "AdvScene"));
         EXPECT_FALSE(HasNode(dumps[1], "AdvScene")) << "Escape closed the offer";
         EXPECT_STREQ(dumps[2]["scene"].GetString(), "CGameSelect");
         EXPECT_FALSE(HasNode(dumps[2], "AdvScene")) << "a tap closed the second offer";
     }},
    // Escape on the sign-in screen and on the store, a tap on the store's close between.
    {"SignAndStoreClose", "SignDay/Cancel.png", "",
     std::string("frames 1\n") + kCloseOffer + kStartToModeSelect + kCloseOffer +
         "dump\nkey escape\nframes 1\ndump\n" + "press GameSelect/Store.png\nframes 1\n" +
         "press SignDay/Cancel.png\nframes 1\ndump\n" +
         "press GameSelect/Store.png\nframes 1\nkey escape\nframes 1\ndump\n" +
         "press GameSelect/Level.png\nwait 1.2\ndump\n",
     [](const std::vector<rapidjson::Document>& dumps) {
         ASSERT_EQ(dumps.size(), 5u);
         EXPECT_TRUE(HasNode(dumps[0], "SignScreen"));
         EXPECT_FALSE(HasNode(dumps[1], "SignScreen")) << "Escape closed the sign-in screen";
         EXPECT_FALSE(HasNode(dumps[2], "GameStore")) << "a tap closed the store";
         EXPECT_FALSE(HasNode(dumps[3], "GameStore")) << "Escape closed the store";
         EXPECT_STREQ(dumps[4]["scene"].GetString(), "CLevelSelect");
     }},
};

class MissingPicture : public ScenarioFixture<testing::TestWithParam<LostPicture>> {
protected:
    MissingPicture() : ScenarioFixture("pelmora-missing-picture") {}
    void SetUp() override {
        ScenarioFixture::SetUp();
        m_resources = m_dir / "resources";
        fs::copy(PELMORA_TEST_RESOURCES, m_resources, fs::copy_options::recursive);
        ASSERT_TRUE(fs::remove(m_resources / GetParam().file));
    }

    fs::path m_resources;
};

TEST_P(MissingPicture, ThePlaceholderIsPressedAndTheGameGoesOn) {
    const LostPicture& lost = GetParam();
    // The last frame is kept as a picture beside the logs: a failed case leaves its folder.
    std::ofstream(m_dir / "script.txt")
        << lost.script << "shot " << (m_dir / "shot.png").string() << "\n";
    std::vector<std::string> args{"--headless",
                                  "--script",
                                  (m_dir / "script.txt").string(),
                                  "--data-dir",
                                  (m_dir / "data").string(),
                                  "--resources",
                                  m_resources.string()};
    if (*lost.start) args.insert(args.end(), {"--start", lost.start});
    const pelmora_process::Run run = pelmora_process::RunPelmora(args, m_dir);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ASSERT_FALSE(run.lines.empty()) << run.err;

    // Shown where the picture would stand as a square of 64 points (times the button's own
    // scale), and still pressable by the picture's name.
    const rapidjson::Value* square = Button(run.lines.front(), lost.file);
    ASSERT_NE(square, nullptr) << "the placeholder can be pressed";
    EXPECT_GT((*square)["w"].GetDouble(), 20.0);
    EXPECT_DOUBLE_EQ((*square)["w"].GetDouble(), (*square)["h"].GetDouble());

    const std::string line =
        std::string("image ") + lost.file + " is shown as a 64 x 64 placeholder";
    const size_t first = run.err.find(line);
    EXPECT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(line, first + 1), std::string::npos) << "logged once\n" << run.err;
    lost.check(run.lines);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MissingPicture, testing::ValuesIn(kLost),
                         [](const testing::TestParamInfo<LostPicture>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
