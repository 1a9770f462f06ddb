// NotificationCenter: synchronous delivery in registration order, and observers that add or
// remove observers while a notification is being delivered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/services/notification_center.h"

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

}  // namespace
