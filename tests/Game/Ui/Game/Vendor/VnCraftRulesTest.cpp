/*
 * Runs the crafting and collecting rules as plain calls, with no page or frame, on stacks
 * described in g_fakeVn. The craft tests fill the fake through Carry, which then creates the
 * element cache, and they vary the formula between calls. The collecting test passes its stack ids
 * directly and creates no cache. The fake is global, so it is reset around each test.
 */
#include "Game/Ui/Game/Vendor/VnCraftRules.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Const/ConstItem.h"
#include "Game/Ui/Game/Vendor/VnElementCache.h"
#include "support/fakes/FakeVnReads.h"

// How many crafts are allowed, which stacks a craft and an exchange hand over.

namespace {

constexpr uint32_t ELEMENT = 38;

class VnCraftRulesTest : public testing::Test {
protected:
    void SetUp() override { FakeVnReset(); }
    // A test may end with the cache still open or with none, so this loops until none exists, and
    // does so before the stacks under it are reset.
    void TearDown() override {
        while (VnElementCacheExists()) VnElementCacheDestroy();
        FakeVnReset();
    }
    // Carried stacks of one element, item ids from 1.
    static void Carry(const std::vector<uint32_t>& quantities) {
        for (uint32_t i = 0; i < quantities.size(); ++i) {
            g_fakeVn.items[i + 1] = FakeVnItem{quantities[i], true, ELEMENT, true};
            g_fakeVn.carried.push_back(i + 1);
        }
        // Created once the stacks are in place. Carry appends to the carried list, so a second
        // call in one test needs the cache destroyed and the fake reset first.
        VnElementCacheCreate();
    }
    ConstItemMaterial m_material{ELEMENT, 1, 0.0f, 0.0f};
    // Holds a pointer to m_material, so setting m_material.count changes what this formula needs.
    ConstItemFormula m_formula{0.0f, 0, 0, 1, &m_material};
};

}  // namespace

TEST_F(VnCraftRulesTest, StacksAreGivenSmallestFirstUntilTheNeedIsCovered) {
    // Stacks go whole: a need of 100 takes 3, 10 and then 250, as 13 is too few, while a need of
    // 13 stops after two.
    struct Case {
        std::vector<uint32_t> stacks;
        uint32_t need;
        bool sent;
        std::vector<uint32_t> given;  // item ids
    } cases[] = {
        {{250, 3, 10}, 100, true, {2, 3, 1}},
        {{250, 3, 10}, 13, true, {2, 3}},
        {{250, 3, 10}, 1000, true, {2, 3, 1}},  // short: all there is (the server refuses)
        {std::vector<uint32_t>(17, 1), 17, false, {}},
        {std::vector<uint32_t>(17, 1), 16, true, std::vector<uint32_t>{}},
    };
    for (uint32_t i = 1; i <= 16; ++i) cases[4].given.push_back(i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.need);
        Carry(c.stacks);
        m_material.count = c.need;
        // Starting at 99 shows that the call sets the count itself, to 0 when it refuses.
        uint32_t ids[VN_CRAFT_STACKS_MAX], count = 99;
        EXPECT_EQ(VnCraftGather(m_formula, 1, 1, ids, &count), c.sent);
        EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), c.given);
        VnElementCacheDestroy();
        FakeVnReset();
    }
}

TEST_F(VnCraftRulesTest, MaximumByGoldPointsMaterialsAndFlags) {
    Carry({250, 3, 10});  // 263 of the element
    m_material.count = 2;
    m_formula.gold = 100;
    // The smallest limit wins: 550 gold at 100 a craft gives 5, and 7 skill points at 3 a craft
    // give 2. A formula costing 0 points is not limited by them.
    struct Case {
        uint32_t m, gold, skillPoints, formulaPoints, flags, max;
    } cases[] = {
        {1, 100000, 0, 0, 0, 10},                             // the cap of a plain item
        {1, 100000, 0, 0, VN_CRAFT_ITEM_FLAG_STACKING, 131},  // materials: 263 / 2
        {1, 550, 0, 0, VN_CRAFT_ITEM_FLAG_STACKING, 5},       // gold
        {1, 100000, 7, 3, VN_CRAFT_ITEM_FLAG_STACKING, 2},    // skill points
        {1, 100000, 0, 0, VN_CRAFT_ITEM_FLAG_SINGLE | VN_CRAFT_ITEM_FLAG_STACKING, 1},
        {1, 99, 0, 0, VN_CRAFT_ITEM_FLAG_SINGLE, 1},     // single: once, whatever the purse
        {200, 100000, 0, 0, VN_CRAFT_ITEM_FLAG_SINGLE, 1},  // and whatever the materials
        {0, 100000, 0, 0, 0, 0},                      // no formula quantity: nothing
        {200, 100000, 0, 0, 0, 0},                    // 400 a craft
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.m) + "/" + std::to_string(c.gold) + "/" + std::to_string(c.flags));
        m_formula.skillPoints = c.formulaPoints;
        EXPECT_EQ(VnCraftMaximum(m_formula, c.m, c.gold, c.skillPoints, c.flags), c.max);
    }
    EXPECT_EQ(VnElementImage(38), 40u);
    EXPECT_EQ(VnElementImage(40), 38u);
    EXPECT_EQ(VnElementImage(39), 39u);
}

TEST_F(VnCraftRulesTest, TrophiesAreGivenFromTheSmallestStacks) {
    g_fakeVn.items[1] = FakeVnItem{3};
    g_fakeVn.items[2] = FakeVnItem{1};
    g_fakeVn.items[3] = FakeVnItem{4};
    const uint32_t stacks[] = {1, 2, 3};
    uint32_t ids[3], amounts[3], count = 0;
    ASSERT_TRUE(VnCollectGive(stacks, 3, 5, ids, amounts, &count));
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), (std::vector<uint32_t>{2, 1, 3}));
    EXPECT_EQ(std::vector<uint32_t>(amounts, amounts + count), (std::vector<uint32_t>{1, 3, 1}));
    // The stacks hold 3 + 1 + 4 = 8, one short of 9.
    EXPECT_FALSE(VnCollectGive(stacks, 3, 9, ids, amounts, &count));
    g_fakeVn.items[3].quantity = 5;  // the stack grew
    EXPECT_TRUE(VnCollectGive(stacks, 3, 9, ids, amounts, &count));
}
