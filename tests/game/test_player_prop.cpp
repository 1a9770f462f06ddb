// PlayerProp: the six counts, each change stored at once, and entries shared with whoever asks
// for the array.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "records/PlayerProp.h"
#include "tests/game/records_test_fixture.h"

namespace {

using records_test::Pairs;
using records_test::RecordsTest;

// Item_7 and Item_0 are decoys: ids run from 1 to 6, so 7 and 0 must give a count of 0 although
// the store holds 9 and 4 for them.
TEST_F(RecordsTest, TheInventoryLoadsSixCountsFromTheStore) {
    seed({{"Item_3", 5}, {"Item_6", 2}, {"Item_7", 9}, {"Item_0", 4}});
    PlayerProp* props = PlayerProp::getInstance();
    props->ReadProp();
    const int expected[] = {0, 0, 5, 0, 0, 2};
    for (int id = 1; id <= 6; ++id) EXPECT_EQ(props->FindPropNum(id), expected[id - 1]) << id;
    EXPECT_EQ(props->FindPropNum(7), 0);
    EXPECT_EQ(props->FindPropNum(0), 0);
    ASSERT_EQ(props->getPlayerProp().size(), 6u);
    // Item id sits at index id - 1, an order a later test relies on when it takes entries[2] for
    // item 3.
    for (int id = 1; id <= 6; ++id) EXPECT_EQ(props->getPlayerProp()[id - 1]->m_iPropId, id);
}

TEST_F(RecordsTest, AddingAndSpendingStoreTheNewCountAtOnce) {
    seed({{"Item_4", 1}});
    PlayerProp* props = PlayerProp::getInstance();
    props->ReadProp();

    testing::internal::CaptureStderr();
    props->addProp(2, 3);
    // Checked between the two adds, so a count written only later would fail here.
    EXPECT_EQ(onDisk("Item_2"), 3);
    props->addProp(2, 3);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(props->FindPropNum(2), 6);
    EXPECT_EQ(onDisk("Item_2"), 6);
    const size_t first = log.find("get prop2:3\n");
    ASSERT_NE(first, std::string::npos) << log;
    // The search starts at the first match, so the line for 6 must come after the line for 3: each
    // logs the new total, not the amount added.
    EXPECT_NE(log.find("get prop2:6\n", first), std::string::npos) << log;

    props->ReduceProp(4, 1);
    EXPECT_EQ(props->FindPropNum(4), 0);
    EXPECT_EQ(onDisk("Item_4"), 0);
}

TEST_F(RecordsTest, UnknownItemsChangeAndStoreNothing) {
    PlayerProp* props = PlayerProp::getInstance();
    props->ReadProp();
    // Taken after ReadProp, so anything that loading itself writes is not held against the three
    // calls below.
    const Pairs before = onDisk();
    props->addProp(7, 1);
    props->ReduceProp(0, 1);
    props->addProp(-1, 5);
    EXPECT_EQ(props->FindPropNum(9), 0);
    EXPECT_EQ(onDisk(), before);
    EXPECT_EQ(store()->keys(), before);
    for (int id = 1; id <= 6; ++id) EXPECT_EQ(props->FindPropNum(id), 0);
}

TEST_F(RecordsTest, TheArrayHandedOutHoldsTheStocksOwnEntries) {
    PlayerProp* props = PlayerProp::getInstance();
    props->ReadProp();
    std::vector<eng::RefPtr<Prop>> entries = props->getPlayerProp();
    // The copied array holds the same Prop objects, so this write changes item 3 from 0 to 4
    // without addProp.
    entries[2]->m_iPropNum += 4;
    EXPECT_EQ(props->FindPropNum(3), 4);
    entries.clear();  // the copy is a new array: emptying it leaves the stock
    EXPECT_EQ(props->getPlayerProp().size(), 6u);
    EXPECT_EQ(props->FindPropNum(3), 4);
}

TEST_F(RecordsTest, CountsStopAtTheEndsOfTheIntRange) {
    seed({{"Item_1", INT_MAX - 1}, {"Item_2", INT_MIN + 1}});
    PlayerProp* props = PlayerProp::getInstance();
    props->ReadProp();
    testing::internal::CaptureStderr();
    props->addProp(1, 5);
    props->ReduceProp(2, 5);
    // Taking away INT_MIN means adding 2147483648, which does not fit an int. Item 1 already
    // stands at INT_MAX and must stay there.
    props->ReduceProp(1, INT_MIN);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(props->FindPropNum(1), INT_MAX);
    EXPECT_EQ(props->FindPropNum(2), INT_MIN);
    EXPECT_EQ(onDisk("Item_1"), INT_MAX);
}

}  // namespace
