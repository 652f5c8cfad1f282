// The equipment rules every composite shares, on a composite without a model: which links
// show an item, dyes, costumes that override the pieces of other slots, and the pending list.
// Item data and the server's named values come from fakes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fakes/FakeCpsNeighbours.h"
#include "Game/Composite/CpsBase.h"

namespace {

// A composite of a profession that records the slot operations the rules call.
class CRecordingComposite : public CIComposite {
public:
    explicit CRecordingComposite(uint32_t profession = CPS_PROFESSION_NONE) : m_profession(profession) {}
    void ApplyItem(uint32_t slot) override {
        m_calls += "A" + std::to_string(slot) + " ";
        CIComposite::ApplyItem(slot);
    }
    void RefreshItem(uint32_t slot) override {
        m_calls += "F" + std::to_string(slot) + " ";
        CIComposite::RefreshItem(slot);
    }
    void RemoveItem(uint32_t slot) override {
        m_calls += "R" + std::to_string(slot) + " ";
        CIComposite::RemoveItem(slot);
    }
    bool Update() override {
        ++m_updates;
        CIComposite::Update();
        return m_updatesLeft ? --m_updatesLeft == 0 : true;
    }
    uint32_t GetProfession() override { return m_profession; }

    uint32_t m_profession;
    std::string m_calls;
    uint32_t m_updates = 0;
    uint32_t m_updatesLeft = 0;  // 0: done on the first update
};

// Costume body set 1 and hat set 1 of the costume tables: the costume items, and the pieces
// they impose on profession 2.
constexpr uint32_t COSTUME_BODY = 12291, COSTUME_HAT = 20480;
constexpr uint32_t PIECE_SLOT2 = 12295, PIECE_SLOT3 = 12293, PIECE_SLOT5 = 12292, PIECE_SLOT6 = 12294;
constexpr uint32_t HAT_PIECE = 20481;

class CpsBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_fakeCpsNeighbours = {};
        // item id -> file, type, material, colour, value, flags
        Item(1, 0x1001, 1);   // a one-handed weapon: link 1
        Item(2, 0x1002, 32);  // two-handed: links 0 and 1
        Item(3, 0x1003, 16);  // link 2
        Item(4, 0x1004, 24);  // link 3
        Item(5, 0x1005, 5);   // link 0
        Item(6, 0x1006, 0);   // no link
        Item(7, 0, 1);        // no file (server data): no link
        for (uint32_t slot : {2u, 3u, 4u, 5u, 6u}) Item(20 + slot, 0x2000 + slot, 0, 7, 0x100 + slot);
        Item(30, COSTUME_BODY, 0, 9, 0x330);
        Item(31, COSTUME_HAT, 0, 11, 0x331);
    }
    static void Item(uint32_t id, uint32_t fileId, uint8_t type, uint8_t material = 0, uint16_t color = 0) {
        g_fakeCpsNeighbours.items[id] = {fileId, type, material, color, 0, ITEM_FLAG_COMPOSITE, 0};
    }
    static void Dress(CIComposite& composite) {
        for (uint32_t slot : {2u, 3u, 4u, 5u, 6u}) composite.SetSlotItem(slot, 20 + slot, 0);
    }
};

TEST_F(CpsBaseTest, ItemTypeChoosesTheLinksThatShowTheSlot) {
    struct Case {
        uint32_t item;
        uint8_t links[CPS_LINKS];
    } cases[] = {
        {1, {9, 0, 9, 9}}, {2, {0, 0, 9, 9}}, {3, {9, 9, 0, 9}}, {4, {9, 9, 9, 0}},
        {5, {0, 9, 9, 9}}, {6, {9, 9, 9, 9}}, {7, {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        CRecordingComposite composite;
        composite.SetSlotItem(0, c.item, 0);
        for (uint32_t link = 0; link < CPS_LINKS; ++link)
            EXPECT_EQ(composite.m_linkSlot[link], c.links[link]) << "item " << c.item << " link " << link;
        EXPECT_EQ(CpsBaseIsPending(&composite),
                  c.links[0] == 0 || c.links[1] == 0 || c.links[2] == 0 || c.links[3] == 0)
            << "item " << c.item;
        EXPECT_EQ(composite.GetItemClassFlags(0), 0u);  // no link model without a model

        // Taking it off frees the links again.
        composite.SetSlotItem(0, 0, 0);
        for (uint32_t link = 0; link < CPS_LINKS; ++link) EXPECT_EQ(composite.m_linkSlot[link], CPS_SLOT_NONE);
        EXPECT_EQ(composite.m_slotItemId[0], 0u);
        EXPECT_EQ(composite.GetSlotItemData(0).fileId, 0u);
    }
}

TEST_F(CpsBaseTest, SameItemAndDyeIsNothingAndANewDyeOnlyRefreshes) {
    CRecordingComposite composite;
    composite.SetSlotItem(0, 1, 0);
    EXPECT_EQ(composite.m_calls, "A0 ");
    composite.SetSlotItem(0, 1, 0);
    EXPECT_EQ(composite.m_calls, "A0 ");

    composite.SetSlotItem(0, 1, 0x12345);  // the dye's low 16 bits
    EXPECT_EQ(composite.m_calls, "A0 F0 ");
    EXPECT_EQ(composite.GetSlotItemData(0).color, 0x2345);
    EXPECT_EQ(composite.GetSlotItemData(0).flags, ITEM_FLAG_COMPOSITE | CPS_ITEM_FLAG_COLOR);
    composite.SetSlotItem(0, 1, 0x12345);
    EXPECT_EQ(composite.m_calls, "A0 F0 ");

    // Back to the item's own colour is a change too.
    composite.SetSlotItem(0, 1, 0);
    EXPECT_EQ(composite.m_calls, "A0 F0 F0 ");
    EXPECT_EQ(composite.GetSlotItemData(0).flags, ITEM_FLAG_COMPOSITE);

    // Another item: the old one comes off first.
    composite.SetSlotItem(0, 5, 0);
    EXPECT_EQ(composite.m_calls, "A0 F0 F0 R0 A0 ");
    EXPECT_EQ(composite.m_linkSlot[1], CPS_SLOT_NONE);
    EXPECT_EQ(composite.m_linkSlot[0], 0);
}

TEST_F(CpsBaseTest, EmptyingAnEmptySlotDoesNothing) {
    CRecordingComposite composite(2);
    composite.SetSlotItem(3, 0, 0);
    EXPECT_EQ(composite.m_calls, "");
    EXPECT_FALSE(CpsBaseIsPending(&composite));
}

TEST_F(CpsBaseTest, BodyCostumeOverridesThePiecesOfFourSlotsUntilItComesOff) {
    for (uint32_t fix : {1u, 0u}) {
        g_fakeCpsNeighbours.costumeRefreshFix = fix;
        CRecordingComposite composite(2);
        Dress(composite);
        composite.m_calls.clear();

        composite.SetSlotItem(7, 30, 0);
        // Slots 5, 3, 6, 2 are put on again with the costume's pieces; slot 4 is re-set with the
        // fix too, but has no override, so its item stays as it was.
        EXPECT_EQ(composite.m_calls, "A7 R5 A5 R3 A3 R6 A6 R2 A2 ") << "fix " << fix;
        const uint32_t pieces[ITEM_EQUIP_SLOTS] = {
            0, 0, PIECE_SLOT2, PIECE_SLOT3, 0x2004, PIECE_SLOT5, PIECE_SLOT6, COSTUME_BODY, 0};
        for (uint32_t slot : {2u, 3u, 4u, 5u, 6u, 7u}) {
            const ItemCliData& data = composite.GetSlotItemData(slot);
            EXPECT_EQ(data.fileId, pieces[slot]) << "slot " << slot;
            if (slot == 4) continue;
            EXPECT_EQ(data.flags, ITEM_FLAG_COMPOSITE | CPS_ITEM_FLAG_COSTUME) << "slot " << slot;
            EXPECT_EQ(data.color, 0x330) << "slot " << slot;  // the costume's colours
            EXPECT_EQ(data.material, 9) << "slot " << slot;
            EXPECT_EQ(composite.m_slotItemId[slot], slot == 7 ? 30u : 20 + slot);  // still worn
        }

        // Off again: every slot shows its own item.
        composite.m_calls.clear();
        composite.SetSlotItem(7, 0, 0);
        EXPECT_EQ(composite.m_calls, "R7 R5 A5 R3 A3 R6 A6 R2 A2 ");
        for (uint32_t slot : {2u, 3u, 4u, 5u, 6u}) {
            EXPECT_EQ(composite.GetSlotItemData(slot).fileId, 0x2000 + slot);
            EXPECT_EQ(composite.GetSlotItemData(slot).color, 0x100 + slot);
            EXPECT_EQ(composite.GetSlotItemData(slot).flags, ITEM_FLAG_COMPOSITE);
        }
        EXPECT_EQ(composite.m_slotItemId[7], 0u);
    }
}

TEST_F(CpsBaseTest, HatCostumeOverridesSlotFourAndTheFixReappliesItAfterABodyCostume) {
    CRecordingComposite composite(2);
    Dress(composite);
    composite.SetSlotItem(8, 31, 0x4444);
    const ItemCliData& hat = composite.GetSlotItemData(4);
    EXPECT_EQ(hat.fileId, HAT_PIECE);
    EXPECT_EQ(hat.color, 0x4444);  // slot 8's colours, its dye included
    EXPECT_EQ(hat.material, 11);

    // A body costume re-sets slot 4 with the fix: the hat's piece is put on again.
    composite.m_calls.clear();
    composite.SetSlotItem(7, 30, 0);
    EXPECT_EQ(composite.m_calls, "A7 R5 A5 R3 A3 R6 A6 R2 A2 R4 A4 ");
    EXPECT_EQ(composite.GetSlotItemData(4).fileId, HAT_PIECE);
}

TEST_F(CpsBaseTest, CostumesNeedAProfession) {
    CRecordingComposite composite;  // no profession: no costume rules
    Dress(composite);
    composite.SetSlotItem(7, 30, 0);
    EXPECT_EQ(composite.GetSlotItemData(2).fileId, 0x2002u);
    EXPECT_EQ(composite.GetSlotItemData(7).fileId, COSTUME_BODY);
    EXPECT_EQ(composite.GetSlotItemData(7).flags, ITEM_FLAG_COMPOSITE);
}

TEST_F(CpsBaseTest, ADyedCostumeRepaintsItsPieces) {
    CRecordingComposite composite(2);
    Dress(composite);
    composite.SetSlotItem(7, 30, 0);
    composite.m_calls.clear();
    g_fakeCpsNeighbours.items[30].color = 0x777;
    composite.RefreshSlotsOfItem(30);
    EXPECT_EQ(composite.m_calls, "F5 F3 F6 F2 F7 ");
    for (uint32_t slot : {2u, 3u, 5u, 6u, 7u}) EXPECT_EQ(composite.GetSlotItemData(slot).color, 0x777) << slot;
    EXPECT_EQ(composite.GetSlotItemData(7).fileId, COSTUME_BODY);
    EXPECT_EQ(composite.GetSlotItemData(5).fileId, PIECE_SLOT5);
}

TEST_F(CpsBaseTest, PendingCompositesAreUpdatedUntilTheyReportDone) {
    CRecordingComposite quick, slow;
    slow.m_updatesLeft = 2;
    slow.SetSlotItem(0, 2, 0);
    quick.SetSlotItem(0, 1, 0);
    EXPECT_EQ(quick.m_linkInvalid, 0x2u);
    EXPECT_EQ(slow.m_linkInvalid, 0x3u);

    CpsBaseUpdatePending();
    EXPECT_EQ(quick.m_updates, 1u);
    EXPECT_EQ(slow.m_updates, 1u);
    EXPECT_EQ(quick.m_linkInvalid, 0u);  // nothing to build without a model, but handled
    EXPECT_FALSE(CpsBaseIsPending(&quick));
    EXPECT_TRUE(CpsBaseIsPending(&slow));

    CpsBaseUpdatePending();
    EXPECT_EQ(quick.m_updates, 1u);
    EXPECT_EQ(slow.m_updates, 2u);
    EXPECT_FALSE(CpsBaseIsPending(&slow));
}

TEST_F(CpsBaseTest, ADestroyedCompositeLeavesBothLists) {
    uint32_t before;
    CpsBaseLive(&before);
    CRecordingComposite* composite = new CRecordingComposite;
    composite->SetSlotItem(0, 1, 0);
    uint32_t count;
    CIComposite* const* live = CpsBaseLive(&count);
    ASSERT_EQ(count, before + 1);
    EXPECT_EQ(live[count - 1], composite);
    delete composite;
    CpsBaseLive(&count);
    EXPECT_EQ(count, before);
    CpsBaseUpdatePending();  // would touch the freed composite if it were still queued
}

}  // namespace
