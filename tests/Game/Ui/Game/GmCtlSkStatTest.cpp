/*
 * Checks the numbers shown for a skill's stats and the choice of stats for the card, using
 * hand-made skill rows instead of rows from the skill table. Each case starts from a neutral row
 * without any cost, changes the fields it is about and compares the result with fixed
 * expectations. Describing a stat yields coded text that is read back as a string, so those tests
 * keep a frame harness alive; the card's choice is plain numbers and runs without one.
 */
#include "Game/Ui/Game/GmCtlSkStat.h"

#include <gtest/gtest.h>

#include "Game/Const/ConstSkill.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"

// The numbers a skill's stats show and which stats the card shows.

namespace {

// A row stores its energy cost as an index into the cost table, not as the amount, so the tests
// look up an index whose cost is zero or not. Without a match the result is the table's size.
uint32_t EnergyIndex(bool nonZero) {
    for (uint32_t i = 0; i < SKILL_ENERGY_COSTS; ++i)
        if ((*ConstSkillGetEnergyCost(i) != 0) == nonZero) return i;
    return SKILL_ENERGY_COSTS;
}

ConstSkill Row() {
    ConstSkill row{};
    row.energyCost = (uint8_t)EnergyIndex(false);
    row.stat = SKILL_STAT_NONE;
    return row;
}

}  // namespace

struct AdrenalineCase {
    uint16_t adrenaline;
    bool shown;
    const char* value;
};
// A strike is 25 points: 100 / 25 gives 4, while 101 / 25 is 4.04 and rounds up to 5.
constexpr AdrenalineCase ADRENALINE_CASES[] = {
    {100, true, "4{4}"},
    {101, true, "4{5}"},  // a part of a strike counts as one
    {25, true, "4{1}"},
    {0, false, "4{0}"},
};

TEST(GmCtlSkStat, AdrenalineShowsWholeStrikes) {
    CFrameHarness frames;
    for (const AdrenalineCase& c : ADRENALINE_CASES) {
        SCOPED_TRACE(c.adrenaline);
        ConstSkill row = Row();
        row.adrenaline = c.adrenaline;
        GmCtlSkStatInfo info;
        GmCtlSkStatDescribe(row, GM_CTL_SKILL_STAT_ADRENALINE, &info);
        EXPECT_EQ(info.shown, c.shown);
        EXPECT_EQ(FrameTestReadableText(info.value), c.value);
        EXPECT_EQ(info.icon, 4u);
        EXPECT_EQ(info.tipText, 905u);
    }
}

TEST(GmCtlSkStat, ActivationInQuartersAndEndlessRechargeHidden) {
    CFrameHarness frames;
    ConstSkill row = Row();
    row.activation = 1.75f;
    row.recharge = SKILL_RECHARGE_NONE;
    GmCtlSkStatInfo info;
    GmCtlSkStatDescribe(row, GM_CTL_SKILL_STAT_ACTIVATION, &info);
    EXPECT_TRUE(info.shown);
    // 1.75 splits into the whole number 1 and a three-quarters sign, whose UTF-8 bytes are C2 BE.
    EXPECT_EQ(FrameTestReadableText(info.value), "4{1}+8{\"\xC2\xBE\"}");
    GmCtlSkStatDescribe(row, GM_CTL_SKILL_STAT_RECHARGE, &info);
    EXPECT_FALSE(info.shown);
}

struct CardCase {
    const char* name;
    bool energy;
    uint16_t adrenaline;
    float activation;
    uint32_t recharge, third0;
    uint8_t sacrifice;
    // Slot 0 is the cost (3 energy, 1 adrenaline), slots 1 and 2 activation and recharge, slot 3
    // upkeep (7) or sacrifice (4); 0 leaves a slot empty.
    uint32_t want[4];
};
const CardCase CARD_CASES[] = {
    {"neither energy nor adrenaline: no cost child", false, 0, 0, 0, 0, 0, {0, 0, 0, 0}},
    {"energy", true, 0, 1, 8, 0, 0, {3, 5, 6, 0}},
    {"adrenaline", false, 50, 0, 0, 0, 0, {1, 0, 0, 0}},
    {"endless recharge shows none", false, 0, 0, SKILL_RECHARGE_NONE, 0, 0, {0, 0, 0, 0}},
    {"upkeep", true, 0, 0, 0, SKILL_ENERGY_UPKEEP, 0, {3, 0, 0, 7}},
    {"sacrifice", false, 0, 0, 0, 0, 10, {0, 0, 0, 4}},
};

TEST(GmCtlSkStat, CardShowsCostActivationRechargeAndUpkeep) {
    for (const CardCase& c : CARD_CASES) {
        SCOPED_TRACE(c.name);
        ConstSkill row = Row();
        if (c.energy) row.energyCost = (uint8_t)EnergyIndex(true);
        row.adrenaline = c.adrenaline;
        row.activation = c.activation;
        row.recharge = c.recharge;
        row.third[0] = c.third0;
        row.healthSacrifice = c.sacrifice;
        // Left unset on purpose of the comparison below: slots without a stat must be written as 0
        // too.
        uint32_t stats[4];
        GmCtlSkCardGetStats(row, stats);
        EXPECT_EQ(std::vector<uint32_t>(stats, stats + 4), std::vector<uint32_t>(c.want, c.want + 4));
    }
}
