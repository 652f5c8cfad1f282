// The PvP equipment an inventory asks the server for, and the PvP item request, decoded by the fake
// game server's own decoder.
#include "Game/Item/Cli/ItemCliFixture.h"
#include "Game/Item/Cli/ItemCliPvp.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/ItemName.h"
#include "support/FrameHarnessText.h"

namespace {

using ItemCliPvp = ItemCliFixture;

FakeGameFields SpecEntry(uint32_t slot, uint32_t item, std::vector<uint32_t> unlocks, uint32_t color) {
    FakeGameFields entry = {slot, item, (uint32_t)unlocks.size()};
    unlocks.resize(3, 0);
    for (uint32_t u : unlocks) entry.push_back(u);
    entry.push_back(color);
    return entry;
}

TEST_F(ItemCliPvp, ThePvpEquipmentIsZeroUntilTheAskedAnswerArrives) {
    ASSERT_TRUE(Inventory(1));
    ASSERT_TRUE(Inventory(2));
    // Unasked: ignored, nothing posted.
    ASSERT_TRUE(Recv(0x15c, {1u, FakeGameItems({SpecEntry(0, 5, {}, 0)})}));
    ASSERT_TRUE(Recv(0x15c, {77u, FakeGameItems({})}));
    EXPECT_EQ(Posts(), Lines{});
    EXPECT_FALSE(ItemCliIsEquipSpecValid(1));

    ItemCliRequestEquipSpec(1);
    std::vector<FakeGameMessage> sent = m_conn->Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x85u);
    EXPECT_EQ(FakeGameDescribe(sent[0].fields), FakeGameDescribe({1u}));
    AccountTemplateDataEquip equipment;
    memset(&equipment, 0xAB, sizeof(equipment));
    EXPECT_FALSE(ItemCliGetEquipSpec(1, &equipment));
    EXPECT_EQ(equipment.itemCount, 0u);
    EXPECT_EQ(equipment.items[6].color, 0u);

    ASSERT_TRUE(Recv(0x15c, {1u, FakeGameItems({SpecEntry(3, 12, {7, 389}, 13), SpecEntry(9, 339, {}, 2)})}));
    EXPECT_EQ(Posts(), Lines{"(0x100000fa,[1])"});
    EXPECT_TRUE(ItemCliIsEquipSpecValid(1));
    EXPECT_FALSE(ItemCliIsEquipSpecValid(2));
    ASSERT_TRUE(ItemCliGetEquipSpec(1, &equipment));
    EXPECT_EQ(equipment.itemCount, 2u);
    const AccountTemplateEquipItem& first = equipment.items[0];
    EXPECT_EQ((std::vector<uint32_t>{first.equipSlot, first.pvpItemIndex, first.unlockCount, first.unlockId[0],
                                     first.unlockId[1], first.color}),
              (std::vector<uint32_t>{3, 12, 2, 7, 389, 13}));
    EXPECT_EQ(equipment.items[1].pvpItemIndex, 339u);

    // Asking again makes it not valid until the next answer.
    ItemCliRequestEquipSpec(1);
    EXPECT_FALSE(ItemCliIsEquipSpecValid(1));
}

// The answer feeds the equipment template code, whose writer takes only rows of the tables.
TEST_F(ItemCliPvp, EntriesPastTheTablesAreRefused) {
    const FakeGameFields BAD[] = {
        SpecEntry(10, 1, {}, 0),
        SpecEntry(0, 340, {}, 0),
        SpecEntry(0, 1, {390}, 0),
        SpecEntry(0, 1, {}, 14),
        {0u, 1u, 4u, 0u, 0u, 0u, 0u},
    };
    for (const FakeGameFields& bad : BAD) {
        SCOPED_TRACE(FakeGameDescribe(bad));
        Reconnect();
        ASSERT_TRUE(Inventory(1));
        ItemCliRequestEquipSpec(1);
        EXPECT_FALSE(Recv(0x15c, {1u, FakeGameItems({SpecEntry(0, 1, {}, 0), bad})}));
        EXPECT_FALSE(ItemCliIsEquipSpecValid(1));
        ItemCliReset();
    }
}

TEST_F(ItemCliPvp, CreatingSendsTheUnlocksAsACountedListOfHalves) {
    ASSERT_TRUE(Inventory(1));
    const uint32_t unlocks[] = {5, 389};
    ItemCliCreatePvpItem(1, 339, 2, unlocks, 13, ITEM_CLI_EQUIP_SLOT_NONE, 255);
    std::vector<FakeGameMessage> sent = m_conn->Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x86u);
    EXPECT_EQ(FakeGameDescribe(sent[0].fields),
              FakeGameDescribe({1u, 339u, FakeGameHalves({5, 389}), 13u, 9u, 255u}));
}

}  // namespace

// A PvP item or unlock is named by its row's own name text (not its item type's); rows
// without codes have nothing to qualify it.
TEST_F(ItemCliPvp, NamesComeFromTheRowsOwnNameText) {
    for (uint32_t index : {1u, 339u}) {
        SCOPED_TRACE(index);
        const ConstItemPvpItem* row = ConstItemPvpGetItem(index);
        ASSERT_EQ(row->modifierCount, 0u);
        const char16_t *name = nullptr, *description = u"x";
        ItemCliGetPvpItemName(index, 0, &name, &description);
        EXPECT_EQ(FrameTestReadableText(name), std::to_string(row->nameText) + "{}");
        EXPECT_NE(row->nameText, ItemNameGetTypeName(row->itemType));
        EXPECT_EQ(description, nullptr);
    }
    const uint32_t codes[] = {1u << 20 | 5u << 8 | 9u};  // attribute 5, rank 9: a requirement, no name part
    for (uint32_t index : {1u, 389u}) {
        SCOPED_TRACE(index);
        const ConstItemPvpUnlock* row = ConstItemPvpGetUnlock(index);
        const char16_t *name = nullptr, *description = nullptr;
        ItemCliGetPvpUnlockName(index, 0, 0, nullptr, &name, &description);
        EXPECT_EQ(FrameTestReadableText(name), std::to_string(row->nameText) + "{}");
        ItemCliGetPvpUnlockName(index, 0, 1, codes, &name, &description);
        EXPECT_EQ(FrameTestReadableText(name), std::to_string(row->nameText) + "{}");
    }
}

// The attribute requirement of a row: its id-633 code, else the last id-1 code read on the
// way, else none.
TEST_F(ItemCliPvp, TheAttributeRequirementIsTheRowsRequirementCode) {
    const struct {
        uint32_t index;
        bool required;
        uint32_t codeAt;  // the code whose arguments come out; codes past the row's: none
    } cases[] = {{3, true, 1}, {7, false, 0}, {1, false, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const ConstItemPvpItem* row = ConstItemPvpGetItem(c.index);
        uint32_t attribute = 0, value = 99;
        EXPECT_EQ(ItemCliGetPvpItemAttribute(c.index, &attribute, &value), c.required);
        if (c.codeAt < row->modifierCount) {
            const uint32_t code = row->modifiers[c.codeAt];
            EXPECT_EQ(ItemCodeId(code), c.required ? 633u : 1u);
            EXPECT_EQ(attribute, ItemCodeArg(code));
            EXPECT_EQ(value, ItemCodeLow(code));
        } else {
            EXPECT_EQ(attribute, CHAR_ATTRIBS);
            EXPECT_EQ(value, 0u);
        }
    }
}
