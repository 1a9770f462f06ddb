// Timers and actions started from any kind of callback count time from the next frame: a one-shot
// of 0.1 s fires 6 frames after the frame it was scheduled in, whether a frame update, a timer,
// an action's call-back, a touch handler, a menu item, a button, a notification observer or an
// HTTP or image completion scheduled it. Callers that run before the frame's timer step (input,
// completions) used to be charged that frame's time, so their one-shots ended a frame early.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/main_thread_queue.h"
#include "engine/net/http_client.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/menu.h"
#include "engine/services/notification_center.h"
#include "engine/ui/button.h"
#include "test_input_fixture.h"

namespace {

// A node whose frame update runs a hook.
class HookNode : public eng::Node {
public:
    static HookNode* create() { return eng::createWith<HookNode>(); }
    void update(float) override {
        if (m_hook) m_hook();
    }
    std::function<void()> m_hook;
};

eng::Node* box(float w, float h) {
    eng::Node* node = eng::Node::create();
    node->setContentSize({w, h});
    return node;
}

using Start = std::function<void()>;

class FrameTimingTest : public pelmora_test::SceneTest {
public:
    // Fingers put down (and lifted) at `at` by the next frame's input step, as a real finger's.
    void tapInNextFrame(eng::Vec2 at, bool lift) {
        m_director->setInputHook([this, at, lift] {
            FrameTimingTest* self = this;  // the hook (and what it holds) ends on the next line
            const eng::Vec2 point = at;
            const bool andLift = lift;
            self->m_director->setInputHook(nullptr);
            self->down(point.x, point.y);
            if (andLift) self->up(point.x, point.y);
        });
    }
    eng::Scene* scene() const { return m_scene; }
    eng::Director* director() const { return m_director; }

protected:
    void SetUp() override {
        SceneTest::SetUp();
        m_owner = eng::Node::create();
        m_moved = eng::Node::create();
        m_scene->addChild(m_owner);
        m_scene->addChild(m_moved);
    }
    void TearDown() override {
        eng::MainThreadQueue::getInstance().waitIdle();
        eng::MainThreadQueue::getInstance().drain();
        SceneTest::TearDown();
    }

    // Runs a frame, numbered from 1 from the start of the test.
    void numberedFrame() {
        ++m_frameNo;
        frame();
        if (m_startFrame > 0) m_positions.push_back(m_moved->getPositionX());
    }

    // What every caller starts: a 0.1 s one-shot, a 0.05 s repeating timer and a 0.1 s move of
    // 60 points (10 points a frame).
    void start() {
        ASSERT_EQ(m_startFrame, 0) << "started twice";
        m_startFrame = m_frameNo;
        m_owner->scheduleOnce([this](float) { m_oneShot.push_back(m_frameNo - m_startFrame); },
                              0.1f, "once");
        m_owner->schedule([this](float) { m_repeats.push_back(m_frameNo - m_startFrame); }, 0.05f,
                          "repeat");
        m_moved->runAction(eng::MoveBy::create(0.1f, {60.f, 0.f}));
    }

    eng::Node* m_owner = nullptr;
    eng::Node* m_moved = nullptr;
    int m_frameNo = 0;
    int m_startFrame = 0;  // the frame in which start() ran
    std::vector<int> m_oneShot;
    std::vector<int> m_repeats;
    std::vector<float> m_positions;  // the moved node's x after the start frame and each one after
};

// Each case arranges for `start` to run from its kind of callback during the next frame.
struct Caller {
    const char* name;
    std::function<void(FrameTimingTest&, Start)> arrange;
};
void PrintTo(const Caller& c, std::ostream* os) {
    *os << c.name;
}

class FrameTimingCallers : public FrameTimingTest, public testing::WithParamInterface<Caller> {};

TEST_P(FrameTimingCallers, OneShotsRepeatsAndActionsCountFromTheNextFrame) {
    numberedFrame();  // some frames in, so the start frame is not the first one
    GetParam().arrange(*this, [this] { start(); });
    numberedFrame();
    ASSERT_EQ(m_startFrame, 2) << "the caller ran in another frame";
    for (int i = 0; i < 8; ++i) numberedFrame();

    EXPECT_EQ(m_oneShot, (std::vector<int>{6}));
    EXPECT_EQ(m_repeats, (std::vector<int>{3, 6}));
    EXPECT_THAT(m_positions,
                testing::Pointwise(testing::FloatNear(1e-3f),
                                   std::vector<float>{0, 10, 20, 30, 40, 50, 60, 60, 60}));
}

const Caller kCallers[] = {
    {"FrameUpdate",
     [](FrameTimingTest& t, Start start) {
         HookNode* node = HookNode::create();
         node->m_hook = [node, start] {
             Start once = start;  // the hook ends on the next line
             node->m_hook = nullptr;
             once();
         };
         t.scene()->addChild(node);
         node->scheduleUpdate();
     }},
    {"TimerCallback",
     [](FrameTimingTest& t, Start start) {
         t.scene()->scheduleOnce([start](float) { start(); }, 0.f, "caller");
     }},
    {"ActionCallBack",
     [](FrameTimingTest& t, Start start) { t.scene()->runAction(eng::CallFunc::create(start)); }},
    {"TouchBegan",
     [](FrameTimingTest& t, Start start) {
         auto* listener = eng::EventListenerTouchOneByOne::create();
         listener->onTouchBegan = [start](eng::Touch*, eng::Event*) {
             start();
             return false;
         };
         t.director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                    t.scene());
         t.tapInNextFrame({100, 100}, false);
     }},
    // A combo closed by lifting the finger opens its banner from here.
    {"TouchEnded",
     [](FrameTimingTest& t, Start start) {
         auto* listener = eng::EventListenerTouchOneByOne::create();
         listener->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
         listener->onTouchEnded = [start](eng::Touch*, eng::Event*) { start(); };
         t.director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                    t.scene());
         t.tapInNextFrame({100, 100}, true);
     }},
    {"MenuItem",
     [](FrameTimingTest& t, Start start) {
         auto* item = eng::MenuItemSprite::create(box(100, 60), box(100, 60),
                                                  [start](eng::Ref*) { start(); });
         item->setPosition({300, 300});
         t.scene()->addChild(eng::Menu::create(item, nullptr));
         t.tapInNextFrame({300, 300}, true);
     }},
    {"Button",
     [](FrameTimingTest& t, Start start) {
         eng::ui::Button* button = eng::ui::Button::createWithImages(box(120, 100), box(120, 100));
         button->addClickEventListener([start](eng::Ref*) { start(); });
         button->setPosition({300, 300});
         t.scene()->addChild(button);
         t.tapInNextFrame({300, 300}, true);
     }},
    {"NotificationObserver",
     [](FrameTimingTest& t, Start start) {
         eng::NotificationCenter::getInstance()->addObserver(t.scene(), "GameMain",
                                                             [start](eng::Ref*) { start(); });
         t.director()->setInputHook([director = t.director()] {
             director->setInputHook(nullptr);  // only a pointer copied to the stack is used after
             eng::NotificationCenter::getInstance()->postNotification("GameMain");
         });
     }},
    // Nothing listens on port 1: the exchange fails at once, and its completion still comes.
    {"HttpCompletion",
     [](FrameTimingTest&, Start start) {
         setenv("no_proxy", "127.0.0.1", 1);
         eng::HttpRequest* request = eng::HttpRequest::create();
         request->setUrl("http://127.0.0.1:1/time.php");
         request->setRequestType(eng::HttpRequest::Type::Get);
         request->setResponseCallback([start](eng::HttpResponse*) { start(); });
         eng::HttpClient::getInstance()->send(request);
         eng::MainThreadQueue::getInstance().waitIdle();
     }},
    {"ImageCompletion",
     [](FrameTimingTest&, Start start) {
         eng::TextureCache::getInstance()->addImageAsync("Missing/Picture.png",
                                                         [start](eng::Texture2D*) { start(); });
         eng::MainThreadQueue::getInstance().waitIdle();
     }},
};

INSTANTIATE_TEST_SUITE_P(Callers, FrameTimingCallers, testing::ValuesIn(kCallers),
                         [](const testing::TestParamInfo<Caller>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
