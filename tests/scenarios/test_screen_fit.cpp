// Every screen fits every phone shape: one headless run per window size walks the main menu, the
// mode select, the daily reward, the store, both level pages, a level game (behind its offer and
// its hint, paused, ended) and a classic game (playing, ended), with the sound settings from each
// place that opens them, and writes the node tree of each at rest. On those trees:
// - every picture, label and button shown lies inside the visible area (the pictures that cover
//   the whole screen aside, and a level page that is wholly off screen is not shown);
// - every item of a panel lies inside its panel;
// - no two buttons that a touch can reach are drawn over each other;
// - on the usual phone (844 x 390) every such button is at least 44 window points each way.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scenarios/scenario_test.h"

namespace {

namespace fs = std::filesystem;

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double top() const { return y + h; }
    bool empty() const { return w <= 0 || h <= 0; }
};

// Boxes are computed in floats; half a point is far below anything a player sees.
constexpr double kSlack = 0.5;

bool Inside(const Box& inner, const Box& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.right() <= outer.right() + kSlack && inner.top() <= outer.top() + kSlack;
}

bool Overlap(const Box& a, const Box& b) {
    return std::min(a.right(), b.right()) - std::max(a.x, b.x) > kSlack &&
           std::min(a.top(), b.top()) - std::max(a.y, b.y) > kSlack;
}

Box Union(const Box& a, const Box& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    Box u;
    u.x = std::min(a.x, b.x);
    u.y = std::min(a.y, b.y);
    u.w = std::max(a.right(), b.right()) - u.x;
    u.h = std::max(a.top(), b.top()) - u.y;
    return u;
}

std::string Describe(const Box& b) {
    char text[96];
    std::snprintf(text, sizeof text, "{%.1f, %.1f, %.1f x %.1f}", b.x, b.y, b.w, b.h);
    return text;
}

Box BoxOf(const rapidjson::Value& v) {
    return {v["x"].GetDouble(), v["y"].GetDouble(), v["w"].GetDouble(), v["h"].GetDouble()};
}

std::string ImageOf(const rapidjson::Value& node) {
    return node["image"].IsString() ? node["image"].GetString() : "";
}

// Pictures drawn to cover the whole screen: they are meant to run past its edges.
const std::set<std::string> kBackgrounds = {"GameMenu/GameMenuBg.png", "PauseScene/PauseScene.png",
                                            "LevelSelect/LevelSelect.png", "GameMain/GameBg.png"};

// The play field's own layers: what flies there comes from below the screen and leaves it.
const std::set<std::string> kPlayField = {"CFruitManage", "CEffectMgr", "CPlayer"};

const std::set<std::string> kShownClasses = {"eng::Sprite",        "eng::LabelAtlas",
                                             "eng::LabelTTF",      "eng::MenuItemSprite",
                                             "eng::MenuItemImage", "eng::ui::Button"};
const std::set<std::string> kButtonClasses = {"eng::MenuItemSprite", "eng::MenuItemImage",
                                              "eng::ui::Button"};

// A panel: the picture a popup or page lays its items on. Its items are every picture, label
// and button shown in the panel's parent (and on the panel itself), the backgrounds and the
// pictures named in `besides` left out: those stand beside the panel on purpose.
struct Panel {
    std::string image;
    std::set<std::string> besides;
};

// One picture, label or button as the screen shows it.
struct Shown {
    std::string what;  // class and image, for the failure message
    Box box;
    bool button = false;
    Box drawn;  // a button's touch area together with what it draws
};

struct Screen {
    std::string name;
    std::vector<Panel> panels;
};

class TreeWalk {
public:
    explicit TreeWalk(const Box& visible) : m_visible(visible) {}

    // Everything shown under `node` (visible all the way up).
    void collect(const rapidjson::Value& node, bool inPageView, std::vector<Shown>& out) const {
        if (!node["visible"].GetBool()) return;
        const std::string cls = node["class"].GetString();
        if (kPlayField.count(cls)) return;
        const Box box = BoxOf(node["box"]);
        // The page view's pages lie side by side; one that is wholly off screen is not shown.
        if (inPageView && !Overlap(box, m_visible)) return;
        const std::string image = ImageOf(node);
        if (kShownClasses.count(cls) && !box.empty() && !kBackgrounds.count(image)) {
            Shown s{cls + " " + (image.empty() ? "(no image)" : image), box,
                    kButtonClasses.count(cls) > 0, box};
            if (s.button) s.drawn = DrawnBounds(node);
            out.push_back(s);
        }
        for (const auto& child : node["children"].GetArray())
            collect(child, inPageView || cls == "eng::ui::PageView", out);
    }

    // Finds the panels of `screen` in the tree and checks their items.
    void checkPanels(const rapidjson::Value& node, const Screen& screen,
                     std::vector<std::string>& faults) const {
        if (!node["visible"].GetBool()) return;
        if (!Overlap(BoxOf(node["box"]), m_visible) &&
            std::string(node["class"].GetString()) == "eng::ui::HBox")
            return;
        for (const auto& child : node["children"].GetArray()) {
            const std::string image = ImageOf(child);
            for (const Panel& panel : screen.panels) {
                if (image != panel.image || !child["visible"].GetBool()) continue;
                const Box frame = BoxOf(child["box"]);
                std::vector<Shown> items;
                for (const auto& sibling : node["children"].GetArray())
                    if (&sibling != &child) collect(sibling, false, items);
                for (const auto& onPanel : child["children"].GetArray())
                    collect(onPanel, false, items);
                for (const Shown& item : items) {
                    if (item.what.find(panel.image) != std::string::npos) continue;
                    bool beside = false;
                    for (const std::string& b : panel.besides)
                        if (item.what.find(b) != std::string::npos) beside = true;
                    if (!beside && !Inside(item.box, frame))
                        faults.push_back(item.what + " " + Describe(item.box) +
                                         " is not on its panel " + panel.image + " " +
                                         Describe(frame));
                }
            }
            checkPanels(child, screen, faults);
        }
    }

private:
    // A button's touch area with everything it shows (its normal image drawn larger, say).
    static Box DrawnBounds(const rapidjson::Value& node) {
        Box bounds = BoxOf(node["box"]);
        for (const auto& child : node["children"].GetArray())
            if (child["visible"].GetBool()) bounds = Union(bounds, DrawnBounds(child));
        return bounds;
    }

    Box m_visible;
};

struct WindowSize {
    const char* window;
    bool phone;  // the usual phone shape, where touch targets are measured
};

void PrintTo(const WindowSize& size, std::ostream* out) {
    *out << size.window;
}

// Design points per window point follow from the design height, which the dump gives.
constexpr double kMinTouchPoints = 44.0;

// Written once per screen: the tree, then the state line for the visible area and the buttons.
const char* const kLook = "tree\ndump\n";
// An offer grows in 0.3 s; a popup's buttons are at rest after it.
const char* const kCloseOffer = "press BuyScene/Cancel.png\nframes 2\n";
const char* const kCloseBoard = "press SignDay/Cancel.png\nframes 2\n";

struct Walk {
    std::string script;
    std::vector<Screen> screens;
    void look(const std::string& how, Screen screen) {
        script += how;
        script += kLook;
        screens.push_back(std::move(screen));
    }
};

Walk EveryScreen() {
    const Panel board{"LevelSelect/SelectRect.png", {}};
    const Panel sound{"MusicScene/Setting.png", {}};
    Walk w;
    // A day's clock that has never given a reward: the mode select gives day 1.
    w.look("time 1700000000\nwait 2.5\n",
           {"main menu with its offer", {{"BuyScene/Gift_3.png", {}}}});
    w.look(kCloseOffer, {"main menu", {}});
    w.look("press GameMenu/Settle.png\nframes 2\n", {"sound settings on the main menu", {sound}});
    w.look(std::string(kCloseBoard) + "press GameMenu/GameState.png\nframes 3\n", {"loading", {}});
    // The loading screen's pictures decode on worker threads: wait for them, then for the fade
    // and the mode select's buttons.
    w.look("settle\nwait 7\n", {"mode select with its offer", {{"BuyScene/Gift_1.png", {}}}});
    w.look(kCloseOffer, {"daily reward", {board}});
    w.look(kCloseBoard, {"mode select", {}});
    w.look("press GameSelect/Store.png\nframes 2\n", {"store", {board}});
    w.look(std::string(kCloseBoard) + "press GameMenu/Settle.png\nframes 2\n",
           {"sound settings on the mode select", {sound}});
    w.look(std::string(kCloseBoard) + "press GameSelect/Level.png\nwait 1.5\n",
           {"level select, first page", {board}});
    w.look("press GameMenu/Settle.png\nframes 2\n",
           {"sound settings on the level select", {sound}});
    w.look(std::string(kCloseBoard) + "press LevelSelect/GoNext.png\nwait 0.5\n",
           {"level select, second page", {board}});
    w.look("press LevelSelect/GoNext.png\nwait 0.5\npress LevelSelect/ToPlaySelect.png\nwait 1.6\n",
           {"level game with its offer", {{"BuyScene/Gift_3.png", {}}}});
    w.look(kCloseOffer, {"level hint", {}});
    // The clock's first text, before its first count.
    w.look("press GameMain/Hint.png\nframes 2\n", {"level game", {}});
    w.look("press PauseScene/PauseBt.png\nframes 2\n", {"pause screen", {}});
    w.look("press GameMenu/Settle.png\nframes 2\n",
           {"sound settings on the pause screen", {sound}});
    w.look(std::string(kCloseBoard) + "press PauseScene/PauseCancel.png\nwait 61.4\n",
           {"level end screen with its offer", {{"BuyScene/Gift_2.png", {}}}});
    // Next and Replay flank the panel; the lock rides on a closed Next.
    const std::set<std::string> flanking = {"GameEnd/NextLevel.png", "GameEnd/Lock.png",
                                            "GameEnd/ReStare.png", "GameMenu/GameExit.png",
                                            "GameMenu/Settle.png"};
    w.look(kCloseOffer, {"level end screen", {{"GameEnd/LevelEnd.png", flanking}}});
    w.look("start classic\nwait 0.5\n",
           {"classic game with its offer", {{"BuyScene/Gift_3.png", {}}}});
    w.look(kCloseOffer, {"classic game", {}});
    // Nobody slices: three misses end the game.
    w.look("wait 14.4\n", {"classic end screen with its offer", {{"BuyScene/Gift_4.png", {}}}});
    w.look(kCloseOffer, {"classic end screen", {}});
    return w;
}

class ScreenFit : public scenario_test::ScenarioFixture<::testing::TestWithParam<WindowSize>> {
protected:
    ScreenFit() : ScenarioFixture("pelmora-fit") {}
};

TEST_P(ScreenFit, EveryScreenAtRestFitsTheWindow) {
    const WindowSize size = GetParam();
    Walk walk = EveryScreen();
    const scenario_test::Outcome run =
        runAnyExit(walk.script, scenario_test::Launch().in(size.window));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 2 * walk.screens.size()) << run.err;

    std::vector<std::string> faults;
    for (size_t i = 0; i < walk.screens.size(); ++i) {
        const Screen& screen = walk.screens[i];
        const rapidjson::Value& tree = run.lines[2 * i];
        const rapidjson::Value& state = run.lines[2 * i + 1];
        ASSERT_TRUE(tree.IsObject()) << screen.name;
        const Box visible = BoxOf(state["visible"]);
        const double designPerPoint =
            state["design"]["h"].GetDouble() /
            std::stod(std::string(size.window).substr(std::string(size.window).find('x') + 1));
        const std::string where = screen.name + ": ";

        const TreeWalk walker(visible);
        std::vector<Shown> shown;
        walker.collect(tree, false, shown);
        for (const Shown& s : shown)
            if (!Inside(s.box, visible))
                faults.push_back(where + s.what + " " + Describe(s.box) +
                                 " is not inside the visible area " + Describe(visible));

        std::vector<std::string> panelFaults;
        walker.checkPanels(tree, screen, panelFaults);
        for (const std::string& f : panelFaults) faults.push_back(where + f);

        // The buttons a touch reaches now, matched to their nodes by the centre of their area.
        std::vector<const Shown*> pressable;
        for (const auto& b : state["buttons"].GetArray()) {
            const double cx = b["x"].GetDouble(), cy = b["y"].GetDouble();
            for (const Shown& s : shown)
                if (s.button && std::fabs(s.box.x + s.box.w / 2 - cx) < kSlack &&
                    std::fabs(s.box.y + s.box.h / 2 - cy) < kSlack &&
                    std::find(pressable.begin(), pressable.end(), &s) == pressable.end()) {
                    pressable.push_back(&s);
                    break;
                }
            if (size.phone) {
                const double least = kMinTouchPoints * designPerPoint;
                if (b["w"].GetDouble() < least - kSlack || b["h"].GetDouble() < least - kSlack)
                    faults.push_back(where + "button " +
                                     (b["image"].IsString() ? b["image"].GetString() : "?") +
                                     " is " + std::to_string(b["w"].GetDouble() / designPerPoint) +
                                     " x " + std::to_string(b["h"].GetDouble() / designPerPoint) +
                                     " window points, under 44");
            }
        }
        for (size_t a = 0; a < pressable.size(); ++a)
            for (size_t b = a + 1; b < pressable.size(); ++b)
                if (Overlap(pressable[a]->drawn, pressable[b]->drawn))
                    faults.push_back(where + pressable[a]->what + " " +
                                     Describe(pressable[a]->drawn) + " overlaps " +
                                     pressable[b]->what + " " + Describe(pressable[b]->drawn));
    }
    std::ostringstream report;
    for (const std::string& f : faults) report << "\n  " << f;
    EXPECT_TRUE(faults.empty()) << "at " << size.window << ":" << report.str();
}

INSTANTIATE_TEST_SUITE_P(
    PhoneShapes, ScreenFit,
    ::testing::Values(WindowSize{"844x390", true}, WindowSize{"2340x1080", false},
                      WindowSize{"1280x720", false}, WindowSize{"960x640", false},
                      WindowSize{"1024x768", false}, WindowSize{"640x360", false}),
    [](const ::testing::TestParamInfo<WindowSize>& info) {
        std::string name = info.param.window;
        std::replace(name.begin(), name.end(), 'x', '_');
        return "Window" + name;
    });

}  // namespace
