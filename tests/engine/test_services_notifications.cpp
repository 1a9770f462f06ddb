// NotificationCenter: synchronous delivery in registration order, observers that add or remove
// observers while a notification is being delivered, and observers bound to their node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/services/notification_center.h"
#include "tests/support/test_world.h"

namespace {

using eng::NotificationCenter;

class NotificationCenterTest : public testing::Test {
protected:
    void TearDown() override {
        for (int& owner : m_owners) center()->removeAllObservers(&owner);
    }
    static NotificationCenter* center() { return NotificationCenter::getInstance(); }
    // Registers owner i for `name`, logging "i" into m_calls when called.
    void observe(int i, const std::string& name, std::function<void()> extra = {}) {
        center()->addObserver(&m_owners[i], name, [this, i, extra](eng::Ref*) {
            m_calls.push_back(i);
            if (extra) extra();
        });
    }
    void* owner(int i) { return &m_owners[i]; }

    int m_owners[5] = {};
    std::vector<int> m_calls;
};

TEST_F(NotificationCenterTest, DeliversByNameInRegistrationOrderWithTheObject) {
    struct Payload : eng::Ref {};
    auto* payload = new Payload();
    eng::Ref* seen = nullptr;
    observe(2, "GameMain");
    observe(0, "LevelHint");
    center()->addObserver(owner(1), "GameMain", [&](eng::Ref* object) {
        m_calls.push_back(1);
        seen = object;
    });
    observe(3, "GameMain");

    center()->postNotification("GameMain", payload);
    EXPECT_EQ(m_calls, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(seen, payload);

    m_calls.clear();
    center()->postNotification("AdvLayer");  // nobody listens: nothing happens
    center()->postNotification("LevelHint");
    EXPECT_EQ(m_calls, (std::vector<int>{0}));
    payload->release();
}

TEST_F(NotificationCenterTest, SecondRegistrationOfTheSameOwnerAndNameIsIgnored) {
    observe(0, "GameMain");
    observe(0, "GameMain");
    observe(0, "LevelHint");
    center()->postNotification("GameMain");
    EXPECT_EQ(m_calls, (std::vector<int>{0}));

    center()->removeAllObservers(owner(0));
    center()->postNotification("GameMain");
    center()->postNotification("LevelHint");
    EXPECT_EQ(m_calls, (std::vector<int>{0}));
}

TEST_F(NotificationCenterTest, RemoveObserverTakesOnlyThatOwnersName) {
    observe(0, "GameMain");
    observe(0, "LevelHint");
    observe(1, "GameMain");
    center()->removeObserver(owner(0), "GameMain");
    center()->postNotification("GameMain");
    center()->postNotification("LevelHint");
    EXPECT_EQ(m_calls, (std::vector<int>{1, 0}));
}

// What each observer does to the list while "AdvLayer" is being delivered, and who is called.
struct ChangeDuringPost {
    const char* what;
    std::function<void(NotificationCenter*, void* const* owners)> change;
    std::vector<int> firstPost;
    std::vector<int> secondPost;
};
void PrintTo(const ChangeDuringPost& c, std::ostream* os) {
    *os << c.what;
}

class NotificationCenterChanges : public NotificationCenterTest,
                                  public testing::WithParamInterface<ChangeDuringPost> {};

TEST_P(NotificationCenterChanges, TakeEffectForTheRightPost) {
    // Owners 0, 1, 2 observe in that order; owner 1 runs the change when it is called.
    void* owners[5] = {owner(0), owner(1), owner(2), owner(3), owner(4)};
    observe(0, "AdvLayer");
    observe(1, "AdvLayer", [owners] { GetParam().change(center(), owners); });
    observe(2, "AdvLayer");

    center()->postNotification("AdvLayer");
    EXPECT_EQ(m_calls, GetParam().firstPost) << GetParam().what;
    m_calls.clear();
    center()->postNotification("AdvLayer");
    EXPECT_EQ(m_calls, GetParam().secondPost) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotificationCenterChanges,
    testing::Values(ChangeDuringPost{"removes itself",
                                     [](NotificationCenter* c, void* const* o) {
                                         c->removeObserver(o[1], "AdvLayer");
                                     },
                                     {0, 1, 2},
                                     {0, 2}},
                    ChangeDuringPost{"removes a later observer",
                                     [](NotificationCenter* c, void* const* o) {
                                         c->removeObserver(o[2], "AdvLayer");
                                     },
                                     {0, 1},
                                     {0, 1}},
                    ChangeDuringPost{
                        "removes every observer of a later owner",
                        [](NotificationCenter* c, void* const* o) { c->removeAllObservers(o[2]); },
                        {0, 1},
                        {0, 1}},
                    ChangeDuringPost{"removes an earlier observer",
                                     [](NotificationCenter* c, void* const* o) {
                                         c->removeObserver(o[0], "AdvLayer");
                                     },
                                     {0, 1, 2},
                                     {1, 2}},
                    ChangeDuringPost{"removes a later one and registers it again",
                                     [](NotificationCenter* c, void* const* o) {
                                         c->removeObserver(o[2], "AdvLayer");
                                         c->addObserver(o[2], "AdvLayer", [](eng::Ref*) {});
                                     },
                                     {0, 1},
                                     {0, 1}}));

TEST_F(NotificationCenterTest, ObserverAddedDuringAPostIsCalledFromTheNextPost) {
    bool added = false;
    observe(0, "GameMain", [&] {
        if (added) return;
        added = true;
        observe(1, "GameMain");
    });
    center()->postNotification("GameMain");
    EXPECT_EQ(m_calls, (std::vector<int>{0}));
    center()->postNotification("GameMain");
    EXPECT_EQ(m_calls, (std::vector<int>{0, 0, 1}));
}

// Every gift offer on screen closes on one "AdvLayer": each observer removes itself.
TEST_F(NotificationCenterTest, EveryObserverMayRemoveItselfInOnePost) {
    for (int i = 0; i < 3; ++i) {
        observe(i, "AdvLayer", [this, i] { center()->removeAllObservers(owner(i)); });
    }
    center()->postNotification("AdvLayer");
    EXPECT_EQ(m_calls, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(center()->observerCount("AdvLayer"), 0u);
}

TEST_F(NotificationCenterTest, PostFromInsideAnObserverIsDeliveredBeforeItReturns) {
    observe(0, "GameMain", [this] { center()->postNotification("LevelHint"); });
    observe(1, "LevelHint");
    observe(2, "GameMain");
    center()->postNotification("GameMain");
    EXPECT_EQ(m_calls, (std::vector<int>{0, 1, 2}));
}

TEST_F(NotificationCenterTest, ObjectStaysAliveUntilTheDeliveryEnds) {
    struct Tracked : eng::Ref {
        explicit Tracked(bool* freed) : m_freed(freed) {}
        ~Tracked() override { *m_freed = true; }
        bool* m_freed;
    };
    bool freed = false;
    auto* object = new Tracked(&freed);
    // The first observer drops the only reference; the second still reads the object.
    center()->addObserver(owner(0), "GameMain", [](eng::Ref* o) { o->release(); });
    center()->addObserver(owner(1), "GameMain", [&](eng::Ref* o) {
        EXPECT_FALSE(freed);
        EXPECT_EQ(o->getReferenceCount(), 1u);
    });
    center()->postNotification("GameMain", object);
    EXPECT_TRUE(freed);
}

// --- Observers bound to their node ---

// A node that observes "AdvLayer" and records its calls; it can run a hook from its observer.
class ObservingNode : public eng::Node {
public:
    static ObservingNode* create(std::vector<std::string>* log, std::string name,
                                 bool* freed = nullptr) {
        auto* node = eng::createWith<ObservingNode>();
        node->m_log = log;
        node->m_label = std::move(name);
        node->m_freed = freed;
        NotificationCenter::getInstance()->addObserver(node, "AdvLayer", [node](eng::Ref*) {
            node->m_log->push_back(node->m_label);
            if (node->m_hook) node->m_hook();
            // Touches the node after the hook: under ASan this fails if the hook freed it.
            ++node->m_calls;
        });
        return node;
    }
    ~ObservingNode() override {
        if (m_freed) *m_freed = true;
    }
    std::vector<std::string>* m_log = nullptr;
    std::string m_label;
    bool* m_freed = nullptr;
    std::function<void()> m_hook;
    int m_calls = 0;
};

class BoundObserverTest : public testing::Test {
protected:
    void SetUp() override {
        test_support::ResetWorld();
        m_scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(m_scene);
        frame();
    }
    void TearDown() override { test_support::ResetWorld(); }
    static void frame() { eng::Director::getInstance()->mainLoop(1.f / 60.f); }
    static void post() { NotificationCenter::getInstance()->postNotification("AdvLayer"); }
    static size_t observers() {
        return NotificationCenter::getInstance()->observerCount("AdvLayer");
    }

    eng::Scene* m_scene = nullptr;  // held by the director
    std::vector<std::string> m_log;
};

TEST_F(BoundObserverTest, NodeFreedInsideItsOwnObserverFinishesTheCallAndIsGone) {
    bool freed = false;
    ObservingNode* node = ObservingNode::create(&m_log, "offer", &freed);
    m_scene->addChild(node);
    frame();  // the pool lets go: the scene holds the only reference
    node->m_hook = [node, &freed] {
        node->removeFromParent();
        EXPECT_FALSE(freed) << "freed while its observer still runs";
    };
    post();
    EXPECT_TRUE(freed);
    EXPECT_EQ(observers(), 0u);
    post();
    EXPECT_EQ(m_log, (std::vector<std::string>{"offer"}));
}

// Each gift offer on screen closes itself on one "AdvLayer"; here the first one also takes the
// others away, which must then not be called for a node that is gone.
TEST_F(BoundObserverTest, PostThatFreesOtherObserversCallsOnlyTheLiveOnes) {
    bool freedLater = false;
    bool freedEarlier = false;
    ObservingNode* earlier = ObservingNode::create(&m_log, "earlier", &freedEarlier);
    ObservingNode* closer = ObservingNode::create(&m_log, "closer");
    ObservingNode* later = ObservingNode::create(&m_log, "later", &freedLater);
    for (eng::Node* node : {static_cast<eng::Node*>(earlier), static_cast<eng::Node*>(closer),
                            static_cast<eng::Node*>(later)})
        m_scene->addChild(node);
    frame();
    closer->m_hook = [=] {
        earlier->removeFromParent();
        later->removeFromParent();
    };
    post();
    EXPECT_EQ(m_log, (std::vector<std::string>{"earlier", "closer"}));
    EXPECT_TRUE(freedEarlier);
    EXPECT_TRUE(freedLater);
    EXPECT_EQ(observers(), 1u);
}

// How a node leaves, and whether its observer is still there and called afterwards.
struct Leaving {
    const char* what;
    std::function<void(eng::Scene* scene, eng::Node* parent, eng::Node* node)> leave;
    size_t observersAfter;
    bool calledAfter;
};
void PrintTo(const Leaving& c, std::ostream* os) {
    *os << c.what;
}

class BoundObserverLeaving : public BoundObserverTest,
                             public testing::WithParamInterface<Leaving> {};

TEST_P(BoundObserverLeaving, EndsOrPausesItsObservers) {
    // The node sits under a parent layer, so that removals of the parent reach it too.
    eng::Node* parent = eng::Node::create();
    m_scene->addChild(parent);
    eng::RefPtr<ObservingNode> node = ObservingNode::create(&m_log, "node");
    parent->addChild(node.get());
    GetParam().leave(m_scene, parent, node.get());
    EXPECT_EQ(observers(), GetParam().observersAfter);
    post();
    EXPECT_EQ(node->m_calls, GetParam().calledAfter ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BoundObserverLeaving,
    testing::Values(
        Leaving{"StaysOnScreen", [](eng::Scene*, eng::Node*, eng::Node*) {}, 1, true},
        Leaving{"RemovedWithCleanup",
                [](eng::Scene*, eng::Node*, eng::Node* node) { node->removeFromParent(); }, 0,
                false},
        Leaving{"ParentRemovedWithCleanup",
                [](eng::Scene*, eng::Node* parent, eng::Node*) { parent->removeFromParent(); }, 0,
                false},
        Leaving{"SceneReplaced",
                [](eng::Scene*, eng::Node*, eng::Node*) {
                    eng::Director::getInstance()->replaceScene(eng::Scene::create());
                    eng::Director::getInstance()->mainLoop(1.f / 60.f);
                },
                0, false},
        // Off screen but kept for later: it keeps its observer and is silent until it is back.
        Leaving{"RemovedWithoutCleanup",
                [](eng::Scene*, eng::Node*, eng::Node* node) {
                    node->removeFromParentAndCleanup(false);
                },
                1, false},
        Leaving{"RemovedWithoutCleanupAndAddedBack",
                [](eng::Scene* scene, eng::Node*, eng::Node* node) {
                    node->removeFromParentAndCleanup(false);
                    scene->addChild(node);
                },
                1, true}));

TEST_F(BoundObserverTest, NodeFreedWithoutEverBeingShownLeavesNoObserver) {
    bool freed = false;
    {
        eng::RefPtr<ObservingNode> node = ObservingNode::create(&m_log, "built", &freed);
        frame();  // built, never added: the pool lets go, only `node` holds it
    }
    EXPECT_TRUE(freed);
    EXPECT_EQ(observers(), 0u);
    // A node built later at the same address must not inherit the observer.
    ObservingNode::create(&m_log, "next");
    post();
    EXPECT_EQ(m_log, (std::vector<std::string>{"next"}));
}

}  // namespace
