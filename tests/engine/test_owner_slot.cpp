// Late callbacks carry an OwnerHandle: once the owner has closed its slot, handed over to
// another, or been freed, the callback finds nobody and does nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/owner_slot.h"

namespace {

using eng::OwnerHandle;
using eng::OwnerSlot;

struct Screen {
    int answers = 0;
    OwnerSlot<Screen> self{this};

    // What a load started by this screen delivers when it comes back.
    std::function<void()> completion() {
        return [handle = self.handle()] {
            if (Screen* screen = handle.get()) ++screen->answers;
        };
    }
};

TEST(OwnerSlot, ACallbackAfterItsOwnerHasGoneDoesNothing) {
    // Closed while the owner is still alive (it has left and takes no more answers).
    Screen left;
    const std::function<void()> beforeClose = left.completion();
    beforeClose();
    EXPECT_EQ(left.answers, 1);
    left.self.close();
    const std::function<void()> afterClose = left.completion();
    beforeClose();
    afterClose();
    EXPECT_EQ(left.answers, 1) << "a closed slot must answer null to old and new handles";

    // Freed with answers still on their way: they must not touch it (the sanitizer build sees
    // any read of the freed screen).
    auto freed = std::make_unique<Screen>();
    std::vector<std::function<void()>> late = {freed->completion(), freed->completion()};
    freed.reset();
    for (const std::function<void()>& answer : late) answer();

    EXPECT_EQ(OwnerHandle<Screen>().get(), nullptr);
    EXPECT_EQ(OwnerSlot<Screen>().handle().get(), nullptr);
}

TEST(OwnerSlot, ResetClosesEarlierHandlesAndOpensForTheNewOwner) {
    Screen first;
    Screen second;
    OwnerSlot<Screen> inUse(&first);
    const OwnerHandle<Screen> ofFirst = inUse.handle();
    ASSERT_EQ(ofFirst.get(), &first);

    inUse.reset(&second);
    EXPECT_EQ(ofFirst.get(), nullptr) << "an answer meant for the first owner reached the second";
    EXPECT_EQ(inUse.handle().get(), &second);

    inUse.reset(nullptr);
    EXPECT_EQ(inUse.get(), nullptr);
    EXPECT_EQ(inUse.handle().get(), nullptr);
}

}  // namespace
