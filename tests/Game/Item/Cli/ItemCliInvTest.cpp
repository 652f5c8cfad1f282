// Inventories, bags, the equipment bag and equip sets through the protocol, and the requests
// the client sends, decoded by the fake game server's own decoder.
#include "Game/Item/Cli/ItemCliFixture.h"

namespace {

class ItemCliInventories : public ItemCliFixture {
protected:
    // The own inventory 1 with an equipment bag 11 of nine slots.
    void Equipment() {
        // The inventory comes first, since the client refuses a bag of an inventory it does not
        // know. A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(Inventory(1));
        ASSERT_TRUE(Bag(1, 2, 0, 11, 9));
    }
    std::vector<std::string> SentText() {
        std::vector<std::string> out;
        for (const FakeGameMessage& m : m_conn->Sent()) {
            char id[8];
            // Each message becomes its id in hex followed by its described fields, so 0x72 reads
            // "0x72" and then the operands. Eight bytes hold the prefix, up to five digits and the
            // terminator.
            snprintf(id, sizeof(id), "%#x", m.id);
            out.push_back(std::string(id) + FakeGameDescribe(m.fields));
        }
        return out;
    }
};

}  // namespace

TEST_F(ItemCliInventories, EquippingWeaponsPostsTheirStatesAndReappliesTheEquipSet) {
    Equipment();
    ASSERT_TRUE(Record(20, 2));   // slot kind 0: the first weapon position
    ASSERT_TRUE(Record(21, 12));  // slot kind 1: the second
    CallLogTake();
    // Post 0xef carries inventory, item, weapon position and state. Post 0xf0 carries the item's
    // equip set mask, here 1 << 0 = 1, and 0xeb the set that changed, here 0.
    ASSERT_TRUE(Place(1, 20, 11, 0));
    EXPECT_EQ(Posts(), (Lines{"(0x100000ef,[1 20 0 1])", "(0x100000f0,[1 20 1])", "(0x100000eb,[1 0])"}));
    ASSERT_TRUE(Place(1, 21, 11, 1));
    // Item 20 did not move, yet its state is posted again after item 21's, because filling one
    // position applies the whole set anew.
    EXPECT_EQ(Posts(), (Lines{"(0x100000ef,[1 21 1 1])", "(0x100000ef,[1 20 0 1])", "(0x100000f0,[1 21 1])",
                              "(0x100000eb,[1 0])"}));
    ASSERT_TRUE(Recv(0x14d, {1u, 20u}));
    // The order is part of the expectation: item 20 loses its weapon state, the remaining item 21
    // is applied again, and only then are the move out of the bag, the emptied mask and the
    // changed set posted. The equipment bag was opened in bag slot 0 but is posted as bag slot 21.
    EXPECT_EQ(Posts(), (Lines{"(0x100000f2,[1 20 0])", "(0x100000ef,[1 21 1 1])", "(0x100000f1,[1 20 21 0])",
                              "(0x100000f0,[1 20 0])", "(0x100000eb,[1 0])"}));
    uint32_t set[2];
    ItemCliGetEquipSetItems(0, set);
    EXPECT_EQ(set[0], 0u);
    EXPECT_EQ(set[1], 21u);
}

TEST_F(ItemCliInventories, ATwoHandedItemHidesTheSecondPosition) {
    Equipment();
    ASSERT_TRUE(Record(21, 12));
    ASSERT_TRUE(Record(22, 2, ITEM_FLAG_TWO_HANDED));
    ASSERT_TRUE(Place(1, 21, 11, 1));
    ASSERT_TRUE(Place(1, 22, 11, 0));
    uint32_t state = 9;
    // Item 21 stays in equipment slot 1 and is still found there, but with state 0. Starting from
    // 9 shows that the call really writes the state. The equip set goes further and reports no
    // item at all for the second position.
    EXPECT_EQ(ItemCliInventoryGetEquipped(1, 1, &state), 21u);
    EXPECT_EQ(state, 0u);
    uint32_t set[2];
    ItemCliGetEquipSetItems(0, set);
    EXPECT_EQ(set[0], 22u);
    EXPECT_EQ(set[1], 0u);
}

TEST_F(ItemCliInventories, AHeldItemTakesTheWeaponsPlace) {
    Equipment();
    ASSERT_TRUE(Record(20, 2));
    ASSERT_TRUE(Record(23, 6));
    ASSERT_TRUE(Place(1, 20, 11, 0));
    CallLogTake();
    // Item 23 lies in no bag; the message alone makes it held. Both posts name position 0, item 20
    // going to state 0 before item 23 takes state 1. Neither a bag move nor an equip set change is
    // posted, because item 20 keeps its slot.
    ASSERT_TRUE(Recv(0x151, {1u, 23u}));
    EXPECT_EQ(Posts(), (Lines{"(0x100000ef,[1 20 0 0])", "(0x100000ef,[1 23 0 1])"}));
}

TEST_F(ItemCliInventories, OtherInventoriesKeepNoEquipSets) {
    ASSERT_TRUE(Inventory(2, 1));
    ASSERT_TRUE(Record(20, 2));
    CallLogTake();
    // Both equip set messages are accepted for inventory 2, so the connection stays open, but they
    // leave no trace: no post, and no bit in the item's mask.
    ASSERT_TRUE(Recv(0x147, {2u, 1u, 20u, 0u}));
    ASSERT_TRUE(Recv(0x148, {2u, 1u}));
    EXPECT_EQ(Posts(), (Lines{}));
    EXPECT_EQ(Item(20)->equipSetMask, 0u);
}

TEST_F(ItemCliInventories, SwappingBasicBagsIntoAnEmptySlot) {
    ASSERT_TRUE(Inventory(1));
    ASSERT_TRUE(Bag(1, 1, 2, 10, 4));
    CallLogTake();
    // The fields are the inventory and the two bag slots. Only slot 2 holds a bag, so bag 10 moves
    // to slot 4 and slot 2 reads 0, the answer also given for the slot number -1.
    ASSERT_TRUE(Recv(0x14c, {1u, 2u, 4u}));
    EXPECT_EQ(Posts(), (Lines{"(0x100000e5,[1 2 4])"}));
    EXPECT_EQ(ItemCliInventoryGetBagId(2), 0u);
    EXPECT_EQ(ItemCliInventoryGetBagId(4), 10u);
    EXPECT_EQ(ItemCliInventoryGetBagId(-1), 0u);
    ASSERT_TRUE(Recv(0x14c, {1u, 3u, 3u}));  // equal slots: nothing
    EXPECT_EQ(Posts(), (Lines{}));
}

TEST_F(ItemCliInventories, ItemsOfTheBasicBagsThenTheEquipmentUpToTheMaximum) {
    Equipment();
    ASSERT_TRUE(Bag(1, 1, 0, 10, 4));
    ASSERT_TRUE(Bag(1, 1, 1, 12, 4));
    for (uint32_t id = 30; id < 35; ++id) ASSERT_TRUE(Record(id));
    ASSERT_TRUE(Place(1, 30, 12, 0));
    ASSERT_TRUE(Place(1, 31, 10, 3));
    ASSERT_TRUE(Place(1, 32, 10, 1));
    ASSERT_TRUE(Place(1, 33, 12, 2));
    ASSERT_TRUE(Place(1, 34, 10, 0));
    uint32_t ids[8] = {}, count = 0;
    // The order follows bag slot and then slot, not the order of placing: bag 10 gives 34, 32 and
    // 31 from slots 0, 1 and 3. The maximum of 3 is then reached, so bag 12 is not listed.
    ItemCliInventoryGetItems(1, 3, ids, &count);
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), (std::vector<uint32_t>{34, 32, 31}));
    ASSERT_TRUE(Recv(0x14d, {1u, 31u}));
    ASSERT_TRUE(Recv(0x14d, {1u, 32u}));
    ASSERT_TRUE(Recv(0x14d, {1u, 33u}));
    ASSERT_TRUE(Record(40, 4));
    ASSERT_TRUE(Record(41, 7));
    ASSERT_TRUE(Place(1, 40, 11, 5));
    ASSERT_TRUE(Place(1, 41, 11, 2));
    // With three items taken out, the basic bags give only 34 and 30. One place is left for the
    // equipment, and item 41 in slot 2 comes before item 40 in slot 5.
    ItemCliInventoryGetItems(1, 3, ids, &count);
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), (std::vector<uint32_t>{34, 30, 41}));
}

TEST_F(ItemCliInventories, GoldWrapsAndIsPosted) {
    ASSERT_TRUE(Inventory(1));
    CallLogTake();
    ASSERT_TRUE(Recv(0x140, {1u, 50u}));
    // The post carries the new total, not the change: 50 - 70 is -20, which as an unsigned 32-bit
    // number is 4294967296 - 20 = 4294967276.
    ASSERT_TRUE(Recv(0x14f, {1u, 70u}));
    ASSERT_TRUE(Recv(0x141, {1u, 9u}));
    EXPECT_EQ(Posts(), (Lines{"(0x100000ec,[1 50])", "(0x100000ec,[1 4294967276])", "(0x100000ed,[1 9])"}));
}

TEST_F(ItemCliInventories, StackMovesNameTheServersBagIdsOrSendNothing) {
    ASSERT_TRUE(Inventory(1));
    ASSERT_TRUE(Bag(1, 1, 0, 10, 1));  // the backpack, full below
    ASSERT_TRUE(Bag(1, 1, 1, 12, 2));
    ASSERT_TRUE(Full(30, 2, 0, {}, 5));
    ASSERT_TRUE(Place(1, 30, 10, 0));
    m_conn->Sent();
    // Bag slot -1 lets the client choose. The one slot of bag 10 is filled by the stack itself, so
    // the request names bag 12, by the server's id and not by its bag slot.
    EXPECT_TRUE(ItemCliMoveStack(30, -1, 1));
    EXPECT_FALSE(ItemCliMoveStack(30, 0, 0));      // its own place
    EXPECT_FALSE(ItemCliMoveStack(30, 3, 0));      // an empty bag slot
    EXPECT_FALSE(ItemCliSplitStack(30, 6, 1, 0));  // more than the stack
    // Splitting off the whole stack of 5 is still allowed; 6 is the first amount refused.
    EXPECT_TRUE(ItemCliSplitStack(30, 5, 1, 1));
    ItemCliMoveItem(30, 2, 21, -1);  // wherever there is room
    ItemCliMoveItem(30, 2, 3, 0);    // an empty bag slot: nothing
    ASSERT_TRUE(Record(31, 3));
    // The bag slot goes out one higher than it was passed, so 3 is sent as 4.
    ItemCliEquipBag(31, 3);
    EXPECT_EQ(SentText(),
              (Lines{"0x72" + FakeGameDescribe({30u, 12u, 1u}), "0x75" + FakeGameDescribe({30u, 5u, 12u, 1u}),
                     "0x67" + FakeGameDescribe({30u, 2u, 0u, 255u}), "0x6b" + FakeGameDescribe({31u, 4u})}));
}

// The book window's three requests, as the server reads them: the book action (101), a page
// item placed into its book at a page (102), and a page taken out to wherever there is room
// (103).
TEST_F(ItemCliInventories, BookRequestsSendTheirOperands) {
    ASSERT_TRUE(Inventory(1));
    ASSERT_TRUE(Bag(1, 1, 0, 10, 4));
    ASSERT_TRUE(Record(40, 9));
    ASSERT_TRUE(Record(41));
    ASSERT_TRUE(Place(1, 41, 10, 0));
    m_conn->Sent();
    ItemCliBookAction(40);
    ItemCliBookPlaceItem(40, 41, 3);
    // No bag and no slot, both -1 here, are sent as bag 0 and slot 255.
    ItemCliMoveItem(40, 3, -1, -1);
    EXPECT_EQ(SentText(), (Lines{"0x65" + FakeGameDescribe({40u}), "0x66" + FakeGameDescribe({40u, 41u, 3u}),
                                 "0x67" + FakeGameDescribe({40u, 3u, 0u, 255u})}));
}

TEST_F(ItemCliInventories, DyeMixSendsTheCountedIds) {
    for (uint32_t id : {1u, 2u, 3u}) ASSERT_TRUE(Record(id));
    const uint32_t dyes[] = {2, 3};
    // The two ids travel as eight bytes, each a little-endian 32-bit word. The expected string is
    // given its length because it contains zero bytes.
    ItemCliMixDyes(1, 2, dyes);
    EXPECT_EQ(SentText(),
              (Lines{"0x6a" + FakeGameDescribe({1u, FakeGameBytes(std::string("\x02\0\0\0\x03\0\0\0", 8))})}));
}

TEST_F(ItemCliInventories, ShrinkingOrReplacingABagLeavesNoLinkToWhatIsGone) {
    ASSERT_TRUE(Inventory(1));
    ASSERT_TRUE(Bag(1, 1, 0, 10, 4));
    ASSERT_TRUE(Record(30));
    ASSERT_TRUE(Record(31));
    ASSERT_TRUE(Place(1, 30, 10, 3));
    ASSERT_TRUE(Place(1, 31, 10, 0));
    // The bag shrinks from four slots to two. Item 30 in slot 3 loses its place, while item 31 in
    // slot 0 keeps its own.
    ASSERT_TRUE(Recv(0x149, {1u, 10u, 2u}));  // slot 3 is cut off
    EXPECT_FALSE(Item(30)->holdingBag);
    EXPECT_FALSE(ItemCliIsInInventory(30));
    EXPECT_EQ(ItemCliGetBagSlotValue(0), 1u);
    // Bag id 10 can stand in only one bag slot, so opening it again empties slot 0 and unlinks
    // item 31. The last placement shows that the new bag accepts the item.
    ASSERT_TRUE(Bag(1, 1, 1, 10, 4));  // the same id again, in bag slot 1
    EXPECT_EQ(ItemCliInventoryGetBagId(0), 0u);
    EXPECT_EQ(ItemCliInventoryGetBagId(1), 10u);
    EXPECT_FALSE(Item(31)->holdingBag);
    ASSERT_TRUE(Place(1, 31, 10, 0));
}

TEST_F(ItemCliInventories, ABagItemOpensABasicSlotAndGoesBackIntoABag) {
    ASSERT_TRUE(Inventory(1));
    ASSERT_TRUE(Bag(1, 1, 0, 10, 4));
    ASSERT_TRUE(Record(50, 3));
    ASSERT_TRUE(Record(51));
    ASSERT_TRUE(Place(1, 50, 10, 1));
    CallLogTake();
    // Item 50 leaves slot 1 of bag slot 0 before it opens bag slot 1 as bag 20 with three slots.
    // It then lies in no bag but still counts as being in the inventory.
    ASSERT_TRUE(Recv(0x146, {1u, 1u, 20u, 3u, 50u}));
    EXPECT_EQ(Posts(), (Lines{"(0x100000f1,[1 50 0 1])", "(0x100000e3,[1 1 50])"}));
    uint32_t bagSlot = 0, count = 9;
    ItemCliGetBagItems(50, &bagSlot, &count);
    EXPECT_EQ(bagSlot, 1u);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(ItemCliIsInInventory(50));
    ASSERT_TRUE(Place(1, 51, 20, 0));
    CallLogTake();
    // The way back runs in reverse: item 51 falls out of the bag, bag slot 1 closes, and only then
    // does item 50 enter slot 2 of bag 10. The content is not carried along, so item 51 ends
    // outside the inventory.
    ASSERT_TRUE(Recv(0x153, {1u, 50u, 10u, 2u}));
    EXPECT_EQ(Posts(), (Lines{"(0x100000f1,[1 51 1 0])", "(0x100000e6,[1 1])", "(0x100000ee,[1 50 0 2])"}));
    EXPECT_EQ(ItemCliInventoryGetBagId(1), 0u);
    EXPECT_FALSE(ItemCliIsInInventory(51));
    ItemCliGetBagItems(50, &bagSlot, &count);
    EXPECT_EQ(bagSlot, ITEM_CLI_BAG_SLOT_NONE);
}

TEST_F(ItemCliInventories, AnItemMovedIntoStorageLeavesItsEquipSets) {
    ASSERT_TRUE(Inventory(1));
    ASSERT_TRUE(Bag(1, 1, 0, 10, 4));
    ASSERT_TRUE(Bag(1, 4, 7, 30, 4));
    ASSERT_TRUE(Record(20, 2));
    ASSERT_TRUE(Place(1, 20, 10, 0));
    ASSERT_TRUE(Recv(0x147, {1u, 1u, 20u, 0u}));
    // Each equip set has one bit in the mask, so set 1 gives 1 << 1 = 2.
    EXPECT_EQ(Item(20)->equipSetMask, 0x2u);
    CallLogTake();
    // The move is posted as leaving bag slot 0 and entering bag slot 7, and after that the mask is
    // cleared and set 1 is posted as changed.
    ASSERT_TRUE(Recv(0x14b, {1u, 20u, 30u, 3u}));
    EXPECT_EQ(Posts(), (Lines{"(0x100000f1,[1 20 0 0])", "(0x100000ee,[1 20 7 3])", "(0x100000f0,[1 20 0])",
                              "(0x100000eb,[1 1])"}));
    EXPECT_EQ(ItemCliGetStorageBagCount(), 1u);
}
