#include "Game/Item/ItemName.h"

#include <gtest/gtest.h>

namespace {

struct TypeCase {
    uint32_t type;
    ItemNameType row;
};

const TypeCase TYPES[] = {
    {3, {9, 100298, 0, 0}},  // the types the table does not list
    {14, {9, 100298, 0, 0}},     {23, {9, 100298, 0, 0}},    {0, {2, 37284, 0x2, 0}},
    {25, {2, 100298, 0, 0x400}}, {45, {8, 89032, 0x2, 0x2}},
};

TEST(ItemName, TypeRowsReadAsListedAndUnlistedOnesAsNotEquippedWithoutAName) {
    for (const TypeCase& c : TYPES) {
        SCOPED_TRACE(c.type);
        const ItemNameType* row = ItemNameGetType(c.type);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->slot, c.row.slot);
        EXPECT_EQ(row->nameText, c.row.nameText);
        EXPECT_EQ(row->flags, c.row.flags);
        EXPECT_EQ(row->upgradeFit, c.row.upgradeFit);
    }
}

TEST(ItemName, SlotQueriesAnswerNotEquippedPastTheTable) {
    EXPECT_EQ(ItemNameGetType(46), nullptr);
    EXPECT_EQ(ItemNameGetSlotKind(46), ITEM_NAME_SLOT_NONE);
    EXPECT_EQ(ItemNameGetSlotBit(46), 0u);
    EXPECT_EQ(ItemNameGetTypeName(46), ITEM_NAME_NO_TEXT);
    EXPECT_EQ(ItemNameGetSlotBit(4), 1u << 5);
    EXPECT_EQ(ItemNameGetSlotBit(8), 0u);  // slot 9: not equipped
}

}  // namespace
