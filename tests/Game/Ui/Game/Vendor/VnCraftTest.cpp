#include "Game/Ui/Game/Vendor/VnCraft.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstItem.h"
#include "Game/Ui/Game/Vendor/VnCraftItem.h"
#include "Game/Ui/Game/Vendor/VnElementCache.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnPlayerInventory.h"
#include "Game/Ui/Game/Vendor/VnQuantity.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "VnTestKit.h"

// The crafter's page over knobs for the carried materials and the purse, with a formula of the
// constant tables that takes one material and gold: what can be crafted as materials come and
// go, the stacks a craft hands over, and its round trip.

namespace {

constexpr uint32_t OWNER = 1, RECIPE = 60, DEAR = 61, NO_FORMULA = 62;

// The first formula of one material (two or more a craft), some gold and no skill points.
uint32_t PlainFormula() {
    for (uint32_t i = 0; i < ITEM_FORMULAS; ++i) {
        const ConstItemFormula* f = ConstItemGetFormula(i);
        if (f && f->materialCount == 1 && f->gold && !f->skillPoints && f->materials[0].count >= 2) return i;
    }
    return ITEM_FORMULAS;
}

class VnCraftTest : public testing::Test {
protected:
    void SetUp() override {
        m_formula = PlainFormula();
        ASSERT_LT(m_formula, ITEM_FORMULAS);
        const ConstItemFormula& f = *ConstItemGetFormula(m_formula);
        m_element = f.materials[0].element;
        m_count = f.materials[0].count;
        m_gold = f.gold;
        g_fakeVn.owner = OWNER;
        g_fakeVn.gold = 3 * m_gold;
        g_fakeVn.items[RECIPE] = {.formula = m_formula, .formulaQuantity = 1};
        g_fakeVn.items[DEAR] = {.formula = m_formula, .formulaQuantity = 255};
        g_fakeVn.items[NO_FORMULA] = {};
    }
    void TearDown() override {
        if (m_page) FrameDestroy(m_page);
        EXPECT_FALSE(VnElementCacheExists());
    }
    void Carry(uint32_t id, uint32_t quantity) {
        g_fakeVn.items[id] = {.quantity = quantity, .material = true, .element = m_element, .type = 11};
        g_fakeVn.carried.push_back(id);
    }
    void Open() {
        m_offer = {CHAR_TRANSACTION_CRAFT, 9, 0, 1, {0, 3}, m_goods, nullptr, 0};
        m_page = FrameCreate(0, 0, 4, VnCraftProc, &m_offer, nullptr);
        CallLogTake();
    }
    static std::string Sent() { return CallLogText(CallLogTake()); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    void Select(uint32_t id) { CtlFrameListSelect(CtlViewGetPage(Child(VN_CRAFT_CHILD_LIST)), id); }
    bool CanCraft() const { return FrameIsEnabled(Child(VN_CRAFT_CHILD_CRAFT)); }
    void Craft() { FrameNotifyParent(Child(VN_CRAFT_CHILD_CRAFT), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr); }
    static void Broadcast(uint32_t msg, std::vector<uint32_t> words) { FrameBroadcastMsg(msg, words.data(), nullptr); }

    VnTestKit m_k;
    const uint32_t m_goods[3] = {RECIPE, DEAR, NO_FORMULA};
    CharCliNoteCombat m_offer{};
    uint32_t m_page = 0;
    uint32_t m_formula = 0, m_element = 0, m_count = 0, m_gold = 0;
};

}  // namespace

// One craft of the recipe takes whole stacks, smallest first; the dear one (255 times the
// materials) and the item without a formula are never craftable.
TEST_F(VnCraftTest, ACraftHandsOverWholeStacksAndIsSettledByTheServer) {
    Carry(100, 250 * m_count);
    Carry(101, 1);
    Open();
    Select(RECIPE);
    ASSERT_TRUE(CanCraft());
    Craft();
    EXPECT_EQ(Sent(), "Transaction(3,gold:" + std::to_string(m_gold) + ",give:[101,100],gold:0,recv:[60x1])\n");
    EXPECT_FALSE(CanCraft());  // until the answer
    Broadcast(UI_MSG_VENDOR_TRANSACTION_FAILED, {CHAR_TRANSACTION_CRAFT, 5});
    EXPECT_EQ(Sent().rfind("ErrorBox(" + std::to_string(m_page) + ",7,", 0), 0u);
    EXPECT_TRUE(CanCraft());
    Craft();
    CallLogTake();
    Broadcast(UI_MSG_VENDOR_TRANSACTION_DONE, {CHAR_TRANSACTION_CRAFT});
    EXPECT_EQ(Sent(), "Sound(144760)\n");

    Select(DEAR);
    EXPECT_FALSE(CanCraft());
    Select(NO_FORMULA);
    EXPECT_FALSE(CanCraft());
    Craft();
    EXPECT_EQ(Sent(), "");
}

// Picking up a material makes the recipe craftable; dropping it takes that back.
TEST_F(VnCraftTest, MaterialsComingAndGoingChangeWhatCanBeCrafted) {
    Open();
    Select(RECIPE);
    EXPECT_FALSE(CanCraft());
    Carry(100, m_count);
    Broadcast(UI_MSG_VENDOR_BAG_ITEM_ADDED, {OWNER, 100, 1});
    EXPECT_TRUE(CanCraft());
    const uint32_t slot =
        FrameGetChild(FrameGetChild(CtlFrameListGetItemFrameId(CtlViewGetPage(Child(VN_CRAFT_CHILD_LIST)), RECIPE),
                                    VN_CRAFT_ITEM_CHILD_FORMULA),
                      0);
    EXPECT_EQ(VnTextColor(FrameGetChild(slot, VN_CRAFT_SLOT_CHILD_COUNT)), VN_CRAFT_COLOR_ENOUGH);
    Broadcast(UI_MSG_VENDOR_BAG_ITEM_REMOVED, {OWNER, 100, 1});
    EXPECT_FALSE(CanCraft());
    EXPECT_EQ(VnTextColor(FrameGetChild(slot, VN_CRAFT_SLOT_CHILD_COUNT)), VN_CRAFT_COLOR_SHORT);
    g_fakeVn.gold = 0;  // a purse too small
    Carry(100, m_count);
    Broadcast(UI_MSG_VENDOR_BAG_ITEM_ADDED, {OWNER, 100, 1});
    EXPECT_FALSE(CanCraft());
    g_fakeVn.gold = m_gold;
    Broadcast(UI_MSG_VENDOR_GOLD_CHANGED, {OWNER, m_gold});
    EXPECT_TRUE(CanCraft());
}

// One transaction carries at most 16 stacks: 17 crafts from 17 stacks of one craft each show
// text 976 and send nothing.
TEST_F(VnCraftTest, SeventeenStacksAreRefused) {
    g_fakeVn.items[RECIPE].dataFlags = 0x80000;  // stacking: up to 250 crafts
    g_fakeVn.gold = 17 * m_gold;
    for (uint32_t i = 0; i < 17; ++i) Carry(100 + i, m_count);
    Open();
    Select(RECIPE);
    const uint32_t quantity = FrameGetChild(Child(VN_CRAFT_CHILD_DETAIL), VN_CRAFT_ITEM_CHILD_QUANTITY);
    FrameSendMsg(quantity, VN_QUANTITY_MSG_SET_VALUE, (void*)17, nullptr);
    FrameNotifyParent(quantity, VN_QUANTITY_NOTIFY_VALUE, (void*)17, nullptr);
    ASSERT_EQ(VnItemGetQuantity(Child(VN_CRAFT_CHILD_DETAIL)), 17u);
    ASSERT_TRUE(CanCraft());
    Craft();
    EXPECT_EQ(Sent(), "ErrorBox(" + std::to_string(m_page) + ",7,976{},modeless)\n");
    EXPECT_TRUE(CanCraft());
}

// A second crafter page shares the element cache; it stays until the last one closes.
TEST_F(VnCraftTest, TwoPagesShareTheElementCache) {
    Open();
    const uint32_t second = FrameCreate(0, 0, 5, VnCraftProc, &m_offer, nullptr);
    FrameDestroy(m_page);
    m_page = second;
    EXPECT_TRUE(VnElementCacheExists());
}

// A recipe that also costs skill points shows them and waits for the character to have them.
TEST_F(VnCraftTest, SkillPointsAreACost) {
    uint32_t formula = ITEM_FORMULAS;
    for (uint32_t i = 0; i < ITEM_FORMULAS && formula == ITEM_FORMULAS; ++i)
        if (const ConstItemFormula* f = ConstItemGetFormula(i); f && f->skillPoints && f->materialCount == 1)
            formula = i;
    ASSERT_LT(formula, ITEM_FORMULAS);
    const ConstItemFormula& f = *ConstItemGetFormula(formula);
    m_element = f.materials[0].element;
    g_fakeVn.items[RECIPE] = {.formula = formula, .formulaQuantity = 1};
    g_fakeVn.gold = f.gold;
    Carry(100, f.materials[0].count);
    Open();
    Select(RECIPE);
    const uint32_t points = FrameGetChild(Child(VN_CRAFT_CHILD_DETAIL), VN_CRAFT_ITEM_CHILD_SKILL_POINTS);
    EXPECT_TRUE(FrameIsShown(points));
    // The number with the skill point icon beside it.
    const uint32_t number = FrameGetChild(points, VN_CRAFT_SKILL_POINTS_CHILD_TEXT);
    Array<char16_t> coded;
    FrameSendMsg(number, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
    ASSERT_GT(coded.Count(), 0u);
    EXPECT_EQ(FrameTestReadableText(coded.Ptr()), "4{" + std::to_string(f.skillPoints) + "}");
    EXPECT_NE(FrameGetChild(points, VN_CRAFT_SKILL_POINTS_CHILD_ICON), 0u);
    EXPECT_FALSE(CanCraft());
    g_fakeVn.stats[IVnReads::VN_STAT_SKILL_POINTS] = f.skillPoints;
    FrameBroadcastMsg(UI_MSG_CHAR_STAT_CHANGED, (void*)(uintptr_t)IVnReads::VN_STAT_SKILL_POINTS, nullptr);
    EXPECT_TRUE(CanCraft());
}
