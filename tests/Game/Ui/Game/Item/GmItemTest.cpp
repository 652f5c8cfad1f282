// The item operations over the real item client: the requests they send are decoded by the
// fake game server's own decoder, the character protocol's equip senders and the sounds are
// logged by support/fakes/FakeGmItemNeighbours.h.
#include "Game/Item/Cli/ItemCliFixture.h"
#include "Game/Ui/Game/Item/GmItem.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmItemNeighbours.h"

namespace {

constexpr uint32_t OWN = 1, HERO_INV = 2;
constexpr uint32_t PLAYER = 100, HERO = 200;
constexpr uint32_t BACKPACK = 10, POUCH = 12, EQUIP_BAG = 11, HERO_EQUIP_BAG = 41;
constexpr uint32_t BAG_TYPE_PLAIN = 1, BAG_TYPE_EQUIP = 2, BAG_ITEM_TYPE = 3;

class GmItemMoves : public ItemCliFixture {
protected:
    void SetUp() override {
        ItemCliFixture::SetUp();
        g_fakeGmItem = {PLAYER, {{7, HERO, HERO_INV}}};
        ASSERT_TRUE(Inventory(OWN));
        ASSERT_TRUE(Inventory(HERO_INV, 1));
        ASSERT_TRUE(Bag(OWN, BAG_TYPE_PLAIN, 0, BACKPACK, 10));
        ASSERT_TRUE(Bag(OWN, BAG_TYPE_PLAIN, 1, POUCH, 10));
        ASSERT_TRUE(Bag(OWN, BAG_TYPE_EQUIP, 0, EQUIP_BAG, 9));
        ASSERT_TRUE(Bag(HERO_INV, BAG_TYPE_EQUIP, 0, HERO_EQUIP_BAG, 9));
        m_conn->Sent();
        CallLogTake();
    }
    void TearDown() override {
        g_fakeGmItem = {};
        ItemCliFixture::TearDown();
    }
    // The item requests since the last look, and then the rest of the call log.
    Lines Sent() {
        Lines out;
        for (const FakeGameMessage& m : m_conn->Sent()) {
            char id[8];
            snprintf(id, sizeof(id), "%#x", m.id);
            out.push_back(std::string(id) + FakeGameDescribe(m.fields));
        }
        for (const std::string& call : CallLogTake())
            if (call.rfind("FrameBroadcastMsg", 0) != 0) out.push_back(call);
        return out;
    }
};

}  // namespace

TEST(GmItemMasks, WeaponsAreTheFirstTwoSlotsAndArmourTheRest) {
    struct Case {
        uint32_t mask;
        bool weapon, armor;
    } cases[] = {{0x0, false, false}, {0x1, true, false}, {0x2, true, false}, {0x4, false, true},
                 {0x100, false, true}, {0x103, true, true}, {0x1FF, true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(GmItemIsWeaponSlotMask(c.mask), c.weapon) << c.mask;
        EXPECT_EQ(GmItemIsArmorSlotMask(c.mask), c.armor) << c.mask;
    }
    EXPECT_DEATH(GmItemIsWeaponSlotMask(0x200), "equipMask == \\(equipMask & EQUIP_MASK_ALL\\)");
}

TEST_F(GmItemMoves, PartOfAStackSplitsAndTheWholeStackMoves) {
    ASSERT_TRUE(Full(30, 2, 0, {}, 10));
    ASSERT_TRUE(Place(OWN, 30, BACKPACK, 0));
    m_conn->Sent();
    CallLogTake();
    GmItemMove(30, 3, 1, 4);
    GmItemMove(30, 10, 1, 255);
    EXPECT_EQ(Sent(), (Lines{"0x75" + FakeGameDescribe({30u, 3u, POUCH, 4u}),
                             "0x72" + FakeGameDescribe({30u, POUCH, 255u})}));
    EXPECT_DEATH(GmItemMove(30, 0, 1, 0), "quantity");
    EXPECT_DEATH(GmItemMove(30, 1, GM_ITEM_BAG_SLOTS, 0), "targetBag < ITEM_BAG_SLOTS");
    EXPECT_DEATH(GmItemMove(99, 1, 1, 0), "ItemCliValidate\\(sourceItemId\\)");
}

TEST_F(GmItemMoves, ABagInUseMovesAsABagUnlessItHoldsItems) {
    ASSERT_TRUE(Record(50, BAG_ITEM_TYPE));
    ASSERT_TRUE(Place(OWN, 50, BACKPACK, 1));
    ASSERT_TRUE(Recv(0x146, {OWN, 2u, 20u, 3u, 50u}));  // opened as bag slot 2, three places
    m_conn->Sent();
    CallLogTake();
    GmItemMove(50, 1, 1, 2);
    EXPECT_EQ(Sent(), (Lines{"0x7d" + FakeGameDescribe({50u, POUCH, 3u})}));
    ASSERT_TRUE(Record(51));
    ASSERT_TRUE(Place(OWN, 51, 20, 0));
    m_conn->Sent();
    CallLogTake();
    GmItemMove(50, 1, 1, 2);
    EXPECT_EQ(Sent(), Lines{});
}

TEST_F(GmItemMoves, AnEquippedItemUnequipsIntoTheTargetWithTheSound) {
    ASSERT_TRUE(Full(60, 2, 0, {}, 1));
    ASSERT_TRUE(Place(OWN, 60, EQUIP_BAG, 0));
    ASSERT_TRUE(Full(61, 2, 0, {}, 1));
    ASSERT_TRUE(Place(HERO_INV, 61, HERO_EQUIP_BAG, 3));
    m_conn->Sent();
    CallLogTake();
    GmItemMove(60, 1, 1, 5);
    GmItemMove(61, 1, 0, 2);
    EXPECT_EQ(Sent(), (Lines{"Sound(91625)", "CharSend4f(0,12,5)", "Sound(91625)", "CharSend50(200,3,10,2)"}));
}

TEST_F(GmItemMoves, EquipGoesToThePlayerOrTheHero) {
    GmItemEquipOnAgent(30, PLAYER);
    GmItemEquipOnAgent(31, HERO);
    EXPECT_EQ(Sent(), (Lines{"Sound(91608)", "CharSend2f(30)", "Sound(91608)", "CharSend31(200,31)"}));
    EXPECT_DEATH(GmItemEquipOnAgent(30, 555), "targetAgentId");
    EXPECT_DEATH(GmItemUnequip(555, 0, 0, 0), "sourceAgentId");
}

// A use on an agent: equipment goes on the character or the hero; anything else is used by
// the character only. An item gone, an agent that is neither, or a consumable on a hero
// comes from a window's offer the server has overtaken: logged and dropped.
TEST_F(GmItemMoves, UseEquipsEquipmentAndUsesTheRest) {
    constexpr uint32_t WEAPON_TYPE = 2, CONSUMABLE_TYPE = 9;
    ASSERT_TRUE(Full(40, WEAPON_TYPE, 0, {}));
    ASSERT_TRUE(Full(41, CONSUMABLE_TYPE, 0, {}));
    m_conn->Sent();
    CallLogTake();
    GmItemUseOn(40, HERO);
    GmItemUseOn(41, PLAYER);
    EXPECT_EQ(Sent(), (Lines{"0x70" + FakeGameDescribe({41u}), "Sound(91608)", "CharSend31(200,40)"}));
    CLogCapture log;
    GmItemUseOn(41, HERO);
    GmItemUseOn(40, 555);
    GmItemUseOn(99, PLAYER);
    EXPECT_EQ(Sent(), Lines{});
    EXPECT_TRUE(log.Contains("item 41 is no equipment"));
    EXPECT_TRUE(log.Contains("on agent 555, neither"));
    EXPECT_TRUE(log.Contains("item 99, which the item client no longer holds"));
}

TEST_F(GmItemMoves, AHerosInventoryMapsToItsAgentAndBack) {
    EXPECT_EQ(GmItemInventoryAgent(OWN), PLAYER);
    EXPECT_EQ(GmItemInventoryAgent(HERO_INV), HERO);
    EXPECT_EQ(GmItemInventoryAgent(3), 0u);
    EXPECT_EQ(GmItemGetAgentInventory(PLAYER), OWN);
    EXPECT_EQ(GmItemGetAgentInventory(HERO), HERO_INV);
    EXPECT_EQ(GmItemGetAgentInventory(555), 0u);
    // A hero announced with an inventory the server never sent has none, and the windows
    // that read a hero's equipment by it see none.
    g_fakeGmItem.heroes.push_back({8, 300, 3});
    CLogCapture log;
    EXPECT_EQ(GmItemGetAgentInventory(300), 0u);
    EXPECT_TRUE(log.Contains("GmItem: hero agent 300 has inventory 3, which the item client does not hold; none"));
    EXPECT_DEATH(GmItemInventoryAgent(0), "inventoryId");
    EXPECT_DEATH(GmItemGetAgentInventory(0), "agentId");
}
