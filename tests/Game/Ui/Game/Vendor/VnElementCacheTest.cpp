/*
 * Feeds items through the fake vendor reads and checks the chains and totals that the cache builds
 * from them. A test fills g_fakeVn, creates the cache and then reads one element at a time. The
 * cache takes no handle: it is one shared table kept alive by paired creates and destroys, so the
 * fixture clears both it and the fake around a test. Add, update and remove return 1 when they
 * changed the table and 0 when they left it alone.
 */
#include "Game/Ui/Game/Vendor/VnElementCache.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fakes/FakeVnReads.h"

// The element cache over material knobs: chains in ascending quantity, totals, node reuse and
// the shared table.

namespace {

class VnElementCacheTest : public testing::Test {
protected:
    void SetUp() override { FakeVnReset(); }
    // A test may end with more than one create outstanding, so one destroy would not be enough to
    // keep its table out of the next test.
    void TearDown() override {
        while (VnElementCacheExists()) VnElementCacheDestroy();
        FakeVnReset();
    }
    static void Material(uint32_t id, uint32_t element, uint32_t quantity) {
        g_fakeVn.items[id] = FakeVnItem{quantity, true, element, true};
    }
    // Walks a chain from cursor 0. Id 0 ends the walk, so no test item may use it, and that last
    // call must leave the cursor at the end mark.
    static std::vector<uint32_t> Chain(uint32_t element) {
        std::vector<uint32_t> ids;
        uint32_t cursor = 0;
        while (const uint32_t id = VnElementCacheNext(element, &cursor)) ids.push_back(id);
        EXPECT_EQ(cursor, VN_ELEMENT_CURSOR_END);
        return ids;
    }
};

}  // namespace

TEST_F(VnElementCacheTest, CarriedMaterialsInAscendingQuantityEqualOnesInOrder) {
    Material(1, 38, 250);
    Material(2, 38, 10);
    Material(3, 38, 10);
    Material(4, 40, 5);
    g_fakeVn.items[5] = FakeVnItem{99, false, 38, true};  // no material
    g_fakeVn.carried = {1, 2, 5, 3, 4};
    VnElementCacheCreate();
    // Stacks 2 and 3 both hold 10 and keep their carried order, and the total is 10 + 10 + 250.
    EXPECT_EQ(Chain(38), (std::vector<uint32_t>{2, 3, 1}));
    EXPECT_EQ(VnElementCacheGetTotal(38), 270u);
    EXPECT_EQ(VnElementCacheGetTotal(40), 5u);
    EXPECT_EQ(VnElementCacheAdd(5), 0u);
    EXPECT_EQ(VnElementCacheUpdate(5), 0u);
    EXPECT_EQ(VnElementCacheRemove(5), 0u);
    EXPECT_EQ(VnElementCacheGetTotal(38), 270u);
}

TEST_F(VnElementCacheTest, RemovingTheOnlyStackLeavesNothingAndItsNodeIsReused) {
    Material(1, 7, 3);
    Material(2, 7, 4);
    VnElementCacheCreate();
    EXPECT_EQ(VnElementCacheAdd(1), 1u);
    EXPECT_EQ(VnElementCacheRemove(1), 1u);
    EXPECT_EQ(VnElementCacheRemove(1), 0u);  // no longer there
    EXPECT_EQ(VnElementCacheGetTotal(7), 0u);
    EXPECT_TRUE(Chain(7).empty());
    EXPECT_EQ(VnElementCacheAdd(2), 1u);
    uint32_t cursor = 0;
    EXPECT_EQ(VnElementCacheNext(7, &cursor), 2u);
    EXPECT_EQ(VnElementCacheGetTotal(7), 4u);
    Material(3, 7, 1);
    VnElementCacheAdd(3);
    cursor = 0;
    VnElementCacheNext(7, &cursor);
    EXPECT_EQ(cursor, 1u);  // stack 3 comes first and leads to node 1: the freed node stack 2 took
}

TEST_F(VnElementCacheTest, UpdateMovesAChangedStackOnly) {
    Material(1, 2, 5);
    Material(2, 2, 8);
    g_fakeVn.carried = {1, 2};
    VnElementCacheCreate();
    EXPECT_EQ(VnElementCacheUpdate(1), 0u);  // unchanged: keeps its place
    // The cache keeps the old quantity until it is told: the update puts 20 behind stack 2's 8,
    // for a total of 28.
    g_fakeVn.items[1].quantity = 20;
    EXPECT_EQ(VnElementCacheUpdate(1), 1u);
    EXPECT_EQ(Chain(2), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(VnElementCacheGetTotal(2), 28u);
    g_fakeVn.items[2].flagged4 = false;  // such a stack is replaced, never changed in place
    g_fakeVn.items[2].quantity = 1;
    EXPECT_EQ(VnElementCacheUpdate(2), 0u);
}

TEST_F(VnElementCacheTest, AnElementPastTheTableIsLeftOut) {
    // Element 40 was accepted in the first test, so 41 is the first one outside the table.
    Material(1, 41, 5);
    VnElementCacheCreate();
    EXPECT_EQ(VnElementCacheAdd(1), 0u);
    EXPECT_EQ(VnElementCacheGetTotal(41), 0u);
}

TEST_F(VnElementCacheTest, ASecondPageSharesTheTable) {
    Material(1, 0, 5);
    g_fakeVn.carried = {1};
    VnElementCacheCreate();
    VnElementCacheCreate();
    EXPECT_EQ(VnElementCacheGetTotal(0), 5u);  // not added twice
    // Drops only one of the two holds, so the table and its total must survive.
    VnElementCacheDestroy();
    ASSERT_TRUE(VnElementCacheExists());
    EXPECT_EQ(VnElementCacheGetTotal(0), 5u);
    VnElementCacheDestroy();
    EXPECT_FALSE(VnElementCacheExists());
    VnElementCacheDestroy();  // none left: nothing happens
}
