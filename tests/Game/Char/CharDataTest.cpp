/*
 * Checks the rules that turn packed or running totals into character values: the appearance word,
 * attribute point costs, skill points earned from experience, and skill prices. Tables hold the
 * expected bit positions and experience boundaries, and the tests walk them row by row without
 * sharing state. Slots and levels past the end of their tables are fatal, so those calls run as
 * death tests, in a child process.
 */
#include "Game/Char/CharData.h"

#include <gtest/gtest.h>

namespace {

// The packed word's layout, as character messages and summaries carry it.
struct SlotCase {
    uint32_t slot;
    uint32_t shift;
    uint32_t width;
};
constexpr SlotCase SLOT_CASES[] = {
    {0, 15, 5}, {1, 10, 5}, {2, 24, 6}, {3, 20, 4}, {4, 30, 2}, {5, 1, 4}, {6, 0, 1}, {7, 5, 5},
};

struct ExperienceCase {
    uint32_t experience;
    uint32_t points;
    uint32_t requirement;
    uint32_t next;
};
// The rows fit steps that grow by 600 each: 2000, then 2600, up to 14600 for point 22, and a flat
// 15000 from there on. In the 0xFFFFFFFF row the next requirement would be 4294952600 + 15000 =
// 4294967600, which would wrap to 304 in 32 bits.
constexpr ExperienceCase EXPERIENCE_CASES[] = {
    {0, 0, 0, 2000},
    {1999, 0, 0, 2000},
    {2000, 1, 2000, 4600},
    {4599, 1, 2000, 4600},
    {182599, 21, 168000, 182600},  // the last of the quadratic rule
    {182600, 22, 182600, 197600},  // the first of the linear one
    // Near 2^32 the sum and the next requirement leave 32 bits: no wrap, the next
    // requirement saturates.
    {0xFFFFFFFFu, 286340, 4294952600u, 0xFFFFFFFFu},
    {4294952599u, 286339, 4294937600u, 4294952600u},
};

}  // namespace

TEST(CharData, AppearanceSlotsSitAtTheirBits) {
    uint32_t all = 0;
    for (const SlotCase& c : SLOT_CASES) {
        SCOPED_TRACE(c.slot);
        // For slot 2, width 6 and shift 24 give 0x3F000000. Packing all ones must fill exactly
        // this mask, and unpacking its complement must read 0, so neighbouring slots cannot leak
        // into each other.
        uint32_t mask = ((1u << c.width) - 1) << c.shift;
        EXPECT_EQ(CharDataAppearancePack(c.slot, 0xFFFFFFFFu), mask);
        EXPECT_EQ(CharDataAppearanceUnpack(c.slot, mask), (1u << c.width) - 1);
        EXPECT_EQ(CharDataAppearanceUnpack(c.slot, ~mask), 0u);
        EXPECT_EQ(all & mask, 0u) << "slots overlap";
        all |= mask;
    }
    EXPECT_EQ(all, 0xFFFFFFFFu);
}

TEST(CharData, AppearanceKeepsOnlyTheBitsThatFit) {
    EXPECT_EQ(CharDataAppearancePack(4, 0x3F), 3u << 30);
    EXPECT_EQ(CharDataAppearanceUnpack(6, 0x12345679u), 1u);
    EXPECT_EQ(CharDataAppearanceUnpack(6, 0x12345678u), 0u);
    EXPECT_EQ(CharDataAppearanceUnpack(3, CharDataAppearancePack(3, 8) | CharDataAppearancePack(2, 63)), 8u);
}

TEST(CharDataDeathTest, SlotPastTheWordIsFatal) {
    EXPECT_DEATH(CharDataAppearancePack(8, 1), "Assertion: slot < arrsize\\(s_appearanceSlot\\)\n");
    EXPECT_DEATH(CharDataAppearanceUnpack(8, 1), "Assertion: slot < arrsize\\(s_appearanceSlot\\)\n");
}

TEST(CharData, AttributePoints) {
    EXPECT_EQ(CharDataAttribPointsForLevel(0), 0);
    EXPECT_EQ(CharDataAttribPointsForLevel(1), 1);
    EXPECT_EQ(CharDataAttribPointsForLevel(12), 20);
    EXPECT_EQ(CharDataAttribPointsStep(0), 1);
    // The argument is the level being left: 11 gives the price of level 12, and level 12 has no
    // next step, hence -1.
    EXPECT_EQ(CharDataAttribPointsStep(11), 20);
    EXPECT_EQ(CharDataAttribPointsStep(12), -1);
    int32_t total = 0;
    for (uint32_t level = 1; level <= CHAR_ATTRIB_LEVEL_MAX; ++level) total += CharDataAttribPointsForLevel(level);
    EXPECT_EQ(total, 97);  // 1 + 2 + ... + 7 + 9 + 11 + 13 + 16 + 20
}

TEST(CharDataDeathTest, LevelPastTheTopIsFatal) {
    EXPECT_DEATH(CharDataAttribPointsForLevel(13), "Assertion: level < arrsize\\(s_attribPoints\\)\n");
    EXPECT_DEATH(CharDataAttribPointsStep(13), "Assertion: level < arrsize\\(s_attribPoints\\)\n");
}

TEST(CharData, SkillPointsAndTheirRequirements) {
    for (const ExperienceCase& c : EXPERIENCE_CASES) {
        SCOPED_TRACE(c.experience);
        // Both start at 1 so that the requirement of 0 in the first row has to be written by the
        // call.
        uint32_t requirement = 1;
        uint32_t next = 1;
        EXPECT_EQ(CharDataExperienceGetSkillPoints(c.experience, &requirement, &next), c.points);
        EXPECT_EQ(requirement, c.requirement);
        EXPECT_EQ(next, c.next);
    }
}

// The float estimate must land on the right point for every total the quadratic rule
// covers, with the correction steps.
TEST(CharData, SkillPointsBracketEveryExperience) {
    uint32_t last = 0;
    for (uint32_t experience = 0; experience <= 400000; ++experience) {
        uint32_t requirement;
        uint32_t next;
        uint32_t points = CharDataExperienceGetSkillPoints(experience, &requirement, &next);
        ASSERT_LE(requirement, experience) << experience;
        ASSERT_GT(next, experience) << experience;
        // One more experience can earn at most one point, because the smallest gap between
        // requirements is 2000.
        ASSERT_TRUE(points == last || points == last + 1) << experience;
        last = points;
    }
}

TEST(CharData, SkillPrices) {
    struct PriceCase {
        uint32_t index;
        uint32_t reduced;
        uint32_t want;
    };
    // The price levels off at 1000, the same for index 20 and 25.
    constexpr PriceCase CASES[] = {
        {0, 0, 50}, {0, 1, 25}, {14, 0, 475}, {14, 7, 225}, {20, 0, 1000}, {25, 0, 1000}, {25, 1, 500},
    };
    for (const PriceCase& c : CASES) EXPECT_EQ(CharDataGetSkillPrice(c.index, c.reduced), c.want) << c.index;
}
