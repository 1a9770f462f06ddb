// Widgets: button events and looks, the page view's drag threshold and glide, and the
// horizontal and vertical boxes laid out as the level select builds them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/page_view.h"
#include "test_input_fixture.h"

namespace {

using eng::ui::Button;
using eng::ui::HBox;
using eng::ui::Layout;
using eng::ui::LinearLayoutParameter;
using eng::ui::Margin;
using eng::ui::PageView;
using eng::ui::VBox;
using eng::ui::Widget;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Gravity = LinearLayoutParameter::LinearGravity;
using pelmora_test::SceneTest;
using pelmora_test::TouchLog;

// A bare node with a size and no picture is enough wherever a test needs an image, because the
// checks here read sizes, positions, scale and visibility and load no file.
eng::Node* image(float w, float h) {
    eng::Node* node = eng::Node::create();
    node->setContentSize({w, h});
    return node;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// new event type. A value outside the four comes back as "?" and shows up as a mismatch in the
// expected list.
const char* name(Widget::TouchEventType type) {
    switch (type) {
        case Widget::TouchEventType::BEGAN:
            return "BEGAN";
        case Widget::TouchEventType::MOVED:
            return "MOVED";
        case Widget::TouchEventType::ENDED:
            return "ENDED";
        case Widget::TouchEventType::CANCELED:
            return "CANCELED";
    }
    return "?";
}

// A button that records its events; 120 x 100, images as plain nodes.
Button* recordingButton(std::vector<std::string>& events) {
    Button* button = Button::createWithImages(image(120, 100), image(120, 100));
    // Both listeners keep a reference to the caller's vector, so it must outlive every touch the
    // button can still receive. They share it so that the order of the click relative to ENDED can
    // be checked too.
    button->addTouchEventListener(
        [&events](eng::Ref*, Widget::TouchEventType type) { events.push_back(name(type)); });
    button->addClickEventListener([&events](eng::Ref*) { events.push_back("click"); });
    return button;
}

// Two opposite corners are converted and subtracted, so scale and offset from every ancestor are
// included. The result is the true box only while nothing in the chain is rotated or mirrored.
eng::Rect worldBox(const eng::Node* node) {
    eng::Vec2 lo = node->convertToWorldSpace({0, 0});
    eng::Size s = node->getContentSize();
    eng::Vec2 hi = node->convertToWorldSpace({s.width, s.height});
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Each call builds a new parameter, replacing margin and gravity together. Margins are given as
// left, top, right, bottom.
void setMargin(Widget* widget, Margin margin, Gravity gravity = Gravity::NONE) {
    LinearLayoutParameter* parameter = LinearLayoutParameter::create();
    parameter->setMargin(margin);
    parameter->setGravity(gravity);
    widget->setLayoutParameter(parameter);
}

// --- Button ---

class ButtonTest : public SceneTest {
protected:
    void SetUp() override {
        // The base set-up has to run first: the button is added to m_scene below.
        SceneTest::SetUp();
        button = recordingButton(events);
        button->setPosition(300, 300);  // centred: x 240..360, y 250..350
        m_scene->addChild(button, 5);
    }
    std::vector<std::string> events;
    Button* button = nullptr;
};

TEST_F(ButtonTest, EndedOnlyWhenReleasedOnTheButton) {
    struct Case {
        const char* name;
        std::vector<eng::Vec2> path;  // down, moves..., up
        std::vector<std::string> expected;
    };
    // The button's right edge is at x 360, so 400 is 40 points off it. Leaving does not end the
    // touch: coming back before the release still gives ENDED and a click. A touch that began
    // outside stays silent even when it slides onto the button.
    const Case cases[] = {
        {"tap", {{300, 300}, {300, 300}}, {"BEGAN", "ENDED", "click"}},
        {"wiggle", {{300, 300}, {310, 320}, {310, 320}}, {"BEGAN", "MOVED", "ENDED", "click"}},
        {"released off it", {{300, 300}, {400, 300}, {400, 300}}, {"BEGAN", "MOVED", "CANCELED"}},
        {"off and back",
         {{300, 300}, {400, 300}, {300, 300}, {300, 300}},
         {"BEGAN", "MOVED", "MOVED", "ENDED", "click"}},
        {"began beside it", {{400, 300}, {300, 300}, {300, 300}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        down(c.path.front().x, c.path.front().y);
        // The loop skips the first and last points, which are the press and the release. A
        // two-point path therefore sends no move, which is why "tap" expects no MOVED.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) move(c.path[i].x, c.path[i].y);
        up(c.path.back().x, c.path.back().y);
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(ButtonTest, ACancelledTouchAndADisabledButton) {
    down(300, 300);
    cancel(300, 300);
    button->setEnabled(false);
    tap(300, 300);
    // One list covers both halves: the cancelled touch leaves two entries and no click, and the
    // tap on the disabled button adds nothing.
    EXPECT_THAT(events, ElementsAre("BEGAN", "CANCELED"));
}

// The "blade" listener sees only the second tap. The first, at x 300, is swallowed by the button;
// the second, at x 500, is outside its 240..360 span and passes through.
TEST_F(ButtonTest, SwallowsItsTouchesButNotOthers) {
    TouchLog log;
    log.allAtOnce(m_scene, "blade");
    tap(300, 300);
    tap(500, 300);
    EXPECT_THAT(log.lines, ElementsAre("blade:began:0", "blade:ended:0"));
}

TEST_F(ButtonTest, ThePressedImageShowsWhileTheFingerIsOnIt) {
    auto* normal = image(120, 100);
    auto* pressed = image(120, 100);
    auto* dimmed = image(120, 100);
    button->setImages(normal, pressed, dimmed);
    // One letter is added per visible image, so two images shown at once would read "NP" and no
    // image at all would read as an empty string; either fails the comparison.
    auto shown = [&] {
        return std::string(normal->isVisible() ? "N" : "") + (pressed->isVisible() ? "P" : "") +
               (dimmed->isVisible() ? "D" : "");
    };
    std::vector<std::string> looks{shown()};
    down(300, 300);
    looks.push_back(shown());
    // The finger is still down but has left the button, so the normal image must return here and
    // not wait for the release.
    move(400, 300);
    looks.push_back(shown());
    up(400, 300);
    looks.push_back(shown());
    button->setBright(false);
    looks.push_back(shown());
    button->setBright(true);
    looks.push_back(shown());
    EXPECT_THAT(looks, ElementsAre("N", "P", "N", "N", "D", "N"));
    // The images sit centred in the button's own w x h space, below what the game adds.
    EXPECT_EQ(button->getContentSize(), eng::Size(120, 100));
    // Half of 120 x 100. The z-order check below leaves room for children added at -1 to draw
    // above the button's images.
    EXPECT_EQ(normal->getPosition(), eng::Vec2(60, 50));
    EXPECT_LT(normal->getLocalZOrder(), -1);
}

// With no pressed image to switch to, the normal one must stay visible and carry the zoom itself,
// then return to scale 1 on release.
TEST_F(ButtonTest, ThePressedActionZoomsTheImageWhilePressed) {
    auto* normal = image(120, 100);
    button->setImages(normal, nullptr, nullptr);
    button->setPressedActionEnabled(true);
    down(300, 300);
    EXPECT_FLOAT_EQ(normal->getScale(), 1.1f);
    EXPECT_TRUE(normal->isVisible());
    up(300, 300);
    EXPECT_FLOAT_EQ(normal->getScale(), 1.f);
}

// Centred on x 600, the placeholder spans 568..632, so the second tap at 640 misses by 8 points.
// Only a touch listener is attached, hence no "click" in the list. The fixture's own button shares
// the vector but lies well away from both taps.
TEST_F(ButtonTest, MissingImageFilesGiveAPlaceholderButtonThatTakesItsTouches) {
    Button* missing = Button::create("Missing/Normal.png", "Missing/Pressed.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getContentSize(), eng::Size(64, 64));
    missing->addTouchEventListener(
        [this](eng::Ref*, Widget::TouchEventType type) { events.push_back(name(type)); });
    missing->setPosition(600, 300);
    m_scene->addChild(missing);
    tap(600, 300);
    EXPECT_THAT(events, ElementsAre("BEGAN", "ENDED"));
    events.clear();
    tap(640, 300);  // beside the 64-point square
    EXPECT_THAT(events, IsEmpty());
}

// --- Page view ---

class PageViewTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        view = PageView::create();
        view->setContentSize({960, 640});
        view->setCustomScrollThreshold(30);
        for (int p = 0; p < 3; ++p) {
            Layout* page = Layout::create();  // absolute: the tests place the buttons
            page->setContentSize({960, 640});
            view->addPage(page);
        }
        // The event type is ignored: any event from the view counts as a turning, so an unexpected
        // extra one makes the counts below fail.
        view->addEventListener([this](eng::Ref*, PageView::EventType) { ++turnings; });
        eng::Layer* layer = addLayer(3);
        layer->addChild(view);
    }
    // The pages sit side by side in the inner container, which moves left as the index grows: 0
    // for page 0, -960 for page 1, -1920 for page 2.
    float offset() const { return view->getInnerContainer()->getPositionX(); }
    // The distance is covered in two equal moves and the release is at the last point. A dx of -30
    // from 500 goes through 485 and 470, so a button under the finger gets two chances to see
    // MOVED.
    void drag(float dx, float fromX = 500.f, float y = 320.f) {
        down(fromX, y);
        move(fromX + dx / 2, y);
        move(fromX + dx, y);
        up(fromX + dx, y);
    }
    // Thirty frames are half a second, longer than the 0.3 s glide, so the view is at rest
    // afterwards.
    void settle() { frame(30); }

    PageView* view = nullptr;
    int turnings = 0;
};

TEST_F(PageViewTest, ADragTurnsThePageFromThirtyPointsOnAndNeverPastTheEnds) {
    struct Case {
        int from;
        float dx;
        int to;
    };
    // Negative dx drags left, to the next page. The pairs 29 and 30 pin the threshold as inclusive
    // in both directions, the 40-point drags at pages 0 and 2 try to leave the ends, and -700
    // shows that even a long drag turns a single page.
    const Case cases[] = {
        {0, -29, 0}, {0, -30, 1}, {1, -30, 2}, {2, -40, 2},  {0, 40, 0},
        {1, 29, 1},  {1, 30, 0},  {2, 31, 1},  {0, -700, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.from << " dragged " << c.dx);
        view->setCurrentPageIndex(c.from);
        // Reset after the jump to the starting page, so that only events from the drag are
        // counted.
        turnings = 0;
        drag(c.dx);
        EXPECT_EQ(view->getCurrentPageIndex(), c.to);
        EXPECT_EQ(turnings, c.from != c.to ? 1 : 0);
        settle();
        // For page 0 the product is -0, which compares equal to 0.
        EXPECT_FLOAT_EQ(offset(), -960.f * static_cast<float>(c.to));
    }
}

TEST_F(PageViewTest, ThePagesFollowTheFingerAndGlideToTheirPlace) {
    EXPECT_EQ(view->getPage(1)->getPosition(), eng::Vec2(960, 0));
    down(500, 320);
    move(450, 300);  // only the sideways part counts
    // The container moves by the full 50 points; the threshold is not subtracted from it. Since 50
    // is over 30, the release then goes on to page 1.
    EXPECT_FLOAT_EQ(offset(), -50.f);
    up(450, 300);
    frame(6);  // 0.1 s into the 0.3 s glide
    EXPECT_LT(offset(), -50.f);
    EXPECT_GT(offset(), -960.f);
    settle();
    EXPECT_FLOAT_EQ(offset(), -960.f);
}

TEST_F(PageViewTest, ScrollToPageGlidesAndSetCurrentPageIndexJumps) {
    view->scrollToPage(2);
    // The index and the event change at once, before any frame has moved the container; only the
    // offset takes time.
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
    EXPECT_EQ(turnings, 1);
    frame(6);
    EXPECT_GT(offset(), -1920.f);
    EXPECT_LT(offset(), 0.f);
    frame(13);  // 19 frames > 0.3 s
    EXPECT_FLOAT_EQ(offset(), -1920.f);
    view->setCurrentPageIndex(0);
    EXPECT_FLOAT_EQ(offset(), 0.f);
    view->scrollToPage(9);  // clamped to the last page
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
}

TEST_F(PageViewTest, ADragThatStartsOnAButtonScrollsAndCancelsTheButton) {
    std::vector<std::string> events;
    Button* button = recordingButton(events);
    view->getPage(0)->addChild(button);
    button->setPosition(500, 320);

    // The finger stays on the button, which spans x 440..560, so CANCELED comes from the view
    // taking the touch. No MOVED is expected, so the first step of 15 points must already be
    // enough, while the 6 points of the wiggle below must not be.
    drag(-30);
    EXPECT_THAT(events, ElementsAre("BEGAN", "CANCELED"));
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    settle();

    view->setCurrentPageIndex(0);
    events.clear();
    drag(-6);  // a wiggle stays a tap
    EXPECT_THAT(events, ElementsAre("BEGAN", "MOVED", "MOVED", "ENDED", "click"));
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
}

TEST_F(PageViewTest, WidgetsOutsideTheViewTakeNoTouch) {
    // The new size must also change the page step: page 1 now starts 400 points in, and the
    // button's x is 100 + 400 + 200 = 700. The view covers x 100..500, so that tap falls outside
    // it. Turning to page 1 brings the button to x 300.
    view->setContentSize({400, 300});
    view->setPosition(100, 100);
    std::vector<std::string> events;
    Button* button = recordingButton(events);
    view->getPage(1)->addChild(button);
    button->setPosition(200, 150);  // page 1 lies right of the view: (700, 250) on screen
    tap(700, 250);
    EXPECT_THAT(events, IsEmpty());
    view->setCurrentPageIndex(1);
    tap(300, 250);
    EXPECT_THAT(events, ElementsAre("BEGAN", "ENDED", "click"));
}

// --- Boxes ---

TEST_F(SceneTest, LevelSelectPagesPlaceTheButtonsAsItsArithmeticSays) {
    const float W = 960, H = 640;
    HBox* page = HBox::create({W, H});
    eng::Node* frameImage = image(800, 500);
    frameImage->setPosition(W / 2, H / 2);
    page->addChild(frameImage, -1);
    Button* buttons[4][2];
    for (int j = 0; j < 4; ++j) {
        // Created without a size, the column adds no width to the row, so columns are W/7 apart.
        // Its top lies at 0.8 * H = 512, and the buttons hang below it: the upper one spans y 442
        // down to 342, the lower one starts at 272.
        VBox* column = VBox::create();
        for (int r = 0; r < 2; ++r) {
            Button* button = Button::createWithImages(image(120, 100), image(120, 100));
            setMargin(button, Margin(W / 9, 70, 0, 0));
            column->addChild(button, 2);
            buttons[j][r] = button;
        }
        setMargin(column, Margin(W / 7, H / 5, 0, 0));
        page->addChild(column);
    }
    m_scene->addChild(page);  // laid out on entering the scene

    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(testing::Message() << "column " << j);
        const eng::Rect top = worldBox(buttons[j][0]);
        const eng::Rect bottom = worldBox(buttons[j][1]);
        EXPECT_NEAR(top.getMinX(), (j + 1) * W / 7 + W / 9, 1e-3);
        EXPECT_NEAR(bottom.getMinX(), (j + 1) * W / 7 + W / 9, 1e-3);
        EXPECT_NEAR(top.getMaxY(), 0.8f * H - 70, 1e-3);
        EXPECT_NEAR(bottom.getMaxY(), top.getMinY() - 70, 1e-3);
    }
    EXPECT_EQ(frameImage->getPosition(), eng::Vec2(W / 2, H / 2));  // not a widget: left alone
}

// Boxes alone, outside any scene; what they made is freed with the pool.
class BoxTest : public ::testing::Test {
protected:
    void TearDown() override { eng::AutoreleasePool::getInstance().clear(); }
};

TEST_F(BoxTest, HorizontalBoxMarginsAndGravity) {
    HBox* box = HBox::create({500, 200});
    struct Child {
        eng::Size size;
        float scale;
        Margin margin;
        Gravity gravity;
        eng::Rect expected;  // in the box's space
    };
    // The first child takes 10 + 50 + 20 = 80 of the width, so the second starts at 83, and its
    // scaled width of 140 puts the third at 223. Without gravity a child hangs from the top: 200 -
    // 5 - 40 = 155. Centring gives (200 - 20) / 2 = 90, less the top margin of 10.
    const Child children[] = {
        {{50, 40}, 1, {10, 5, 20, 0}, Gravity::NONE, {10, 155, 50, 40}},
        {{70, 30}, 2, {3, 0, 0, 0}, Gravity::BOTTOM, {83, 0, 140, 60}},
        {{20, 20}, 1, {0, 10, 0, 0}, Gravity::CENTER_VERTICAL, {223, 80, 20, 20}},
    };
    std::vector<Widget*> widgets;
    for (const Child& c : children) {
        Widget* w = Widget::create();
        w->setContentSize(c.size);
        w->setScale(c.scale);
        setMargin(w, c.margin, c.gravity);
        box->addChild(w);
        widgets.push_back(w);
    }
    // Nothing enters a scene here, so the layout has to be asked for before positions are read.
    box->forceDoLayout();
    for (size_t i = 0; i < widgets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(widgets[i]->getBoundingBox(), children[i].expected);
    }
}

TEST_F(BoxTest, VerticalBoxMarginsAndGravity) {
    VBox* box = VBox::create({300, 400});
    struct Child {
        eng::Size size;
        Margin margin;
        Gravity gravity;
        eng::Rect expected;
    };
    // Children stack downwards from y 400: 400 - 5 - 40 = 355, then 355 - 8 - 2 - 30 = 315, then
    // 295. RIGHT gives x 300 - 60 = 240. Centring gives (300 - 40) / 2 = 130, and the left margin
    // of 5 shifts it to 135.
    const Child children[] = {
        {{50, 40}, {10, 5, 0, 8}, Gravity::NONE, {10, 355, 50, 40}},
        {{60, 30}, {0, 2, 0, 0}, Gravity::RIGHT, {240, 315, 60, 30}},
        {{40, 20}, {5, 0, 0, 0}, Gravity::CENTER_HORIZONTAL, {135, 295, 40, 20}},
    };
    std::vector<Widget*> widgets;
    for (const Child& c : children) {
        Widget* w = Widget::create();
        w->setContentSize(c.size);
        setMargin(w, c.margin, c.gravity);
        box->addChild(w);
        widgets.push_back(w);
    }
    box->forceDoLayout();
    for (size_t i = 0; i < widgets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(widgets[i]->getBoundingBox(), children[i].expected);
    }
}

TEST_F(BoxTest, BoxesFollowTheOrderOfAdditionNotTheZOrder) {
    HBox* box = HBox::create({500, 200});
    Widget* first = Widget::create();
    Widget* second = Widget::create();
    for (Widget* w : {first, second}) w->setContentSize({50, 50});
    // The z-orders run against the order of addition: a box that laid out its children by z would
    // put the second at 0 and the first at 50.
    box->addChild(first, 9);
    box->addChild(second, 0);
    box->forceDoLayout();
    EXPECT_FLOAT_EQ(first->getLeftBoundary(), 0.f);
    EXPECT_FLOAT_EQ(second->getLeftBoundary(), 50.f);
}

}  // namespace
