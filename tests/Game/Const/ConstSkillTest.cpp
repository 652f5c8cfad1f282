/*
 * Checks the skill table and the functions over it: scaling a number by rank, the mask of bar
 * slots a skill conflicts with, and which types count as special. The bar cases draw their skills
 * from the table through FindSkills, by flags and type, so they depend on no fixed ids. Death
 * tests cover a negative scaled number and ids past the table.
 */
#include "Game/Const/ConstSkill.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Const/ConstAgent.h"

namespace {

struct ScaleCase {
    uint32_t rank;
    int32_t atRank0;
    int32_t atRank15;
    int32_t want;
};
const ScaleCase SCALE_CASES[] = {
    {0, 5, 20, 5},
    {15, 5, 20, 20},
    {12, 5, 20, 17},  // 45 x 12 / 15 = 12 exactly
    {1, 10, 5, 10},   // -0.33 rounds to 0
    {14, 10, 5, 5},   // -4.67 rounds to -5
    {8, 0, 1, 1},     // 0.53 rounds up
    {7, 0, 1, 0},     // 0.47 rounds down
    {30, 0, 15, 30},  // past rank 15 the line goes on
};

// Skills of the table with the properties a bar rule looks at; skill 0 (no skill) fills
// the other slots.
struct SkillKind {
    uint32_t must;
    uint32_t mustNot;
    int32_t type;  // -1: any type but 5 and 6
};
constexpr uint32_t KIND_FLAGS = SKILLFLAG_ELITE | SKILLFLAG_LIMITED | SKILLFLAG_REPEATABLE;

std::vector<uint32_t> FindSkills(SkillKind kind, uint32_t count) {
    std::vector<uint32_t> out;
    for (uint32_t s = 1; s < SKILLS && out.size() < count; ++s) {
        const ConstSkill* row = ConstSkillGet(s);
        bool typeOk = kind.type < 0 ? row->type != 5 && row->type != 6 : row->type == (uint32_t)kind.type;
        // The match is exact within KIND_FLAGS: a bit absent from must has to be clear in the row,
        // so a plain skill is neither elite, limited nor repeatable. Other flags of the row are
        // ignored.
        if ((row->flags & KIND_FLAGS) == kind.must && typeOk) out.push_back(s);
    }
    EXPECT_EQ(out.size(), count) << "the table lacks skills of a kind the rules tell apart";
    // Pads a short list with skill 0, so callers that index [0] or [3] stay in bounds after the
    // failure is recorded.
    out.resize(count);
    return out;
}

}  // namespace

TEST(ConstSkill, ScaleInterpolatesByRankAndRoundsHalfAwayFromZero) {
    for (const ScaleCase& c : SCALE_CASES) {
        SCOPED_TRACE(testing::Message() << c.rank << ": " << c.atRank0 << " to " << c.atRank15);
        EXPECT_EQ(ConstSkillScale(c.rank, c.atRank0, c.atRank15), c.want);
    }
}

TEST(ConstSkillDeathTest, NegativeScaledNumberIsFatal) {
    EXPECT_DEATH(ConstSkillScale(15, 10, -5), "Assertion: \\(int\\)result >= 0\n");
}

TEST(ConstSkill, RowsRepeatTheirIds) {
    for (uint32_t s : {0u, 1u, 1717u, SKILLS - 1}) EXPECT_EQ(ConstSkillGet(s)->id, s);
}

TEST(ConstSkill, BarConflicts) {
    uint32_t plain = FindSkills({0, 0, -1}, 1)[0];
    uint32_t repeatable = FindSkills({SKILLFLAG_REPEATABLE, 0, -1}, 1)[0];
    std::vector<uint32_t> elite = FindSkills({SKILLFLAG_ELITE, 0, -1}, 3);
    std::vector<uint32_t> limited = FindSkills({SKILLFLAG_LIMITED, 0, -1}, 4);
    uint32_t type5 = FindSkills({0, 0, 5}, 1)[0];
    uint32_t type6 = FindSkills({0, 0, 6}, 1)[0];

    struct BarCase {
        const char* what;
        uint32_t skill;
        uint32_t slot;
        uint32_t bar[CHAR_SKILL_HOTKEYS];
        // Bit n marks slot n: 0x24 is slots 2 and 5. The slot being filled is left out for elites
        // and limited skills, but not for the same skill or for types 5 and 6, so the replaced
        // slot itself can be in the mask.
        uint32_t want;
    };
    // The limited cases also fix the direction of the scan: slots 7 and 6 use up the two allowed
    // and slot 5 gets the bit, so slots are met from the last to the first.
    const BarCase cases[] = {
        {"an empty bar", plain, 3, {}, 0},
        {"the same skill in slots 2 and 5", plain, 2, {0, 0, plain, 0, 0, plain, 0, 0}, 0x24},
        {"a repeatable skill twice", repeatable, 2, {0, 0, repeatable, 0, 0, repeatable, 0, 0}, 0},
        {"elites: the one replaced does not count", elite[2], 0, {elite[0], 0, 0, elite[1], 0, 0, 0, 0}, 0x08},
        {"three limited skills: the third met conflicts", limited[3], 0,
         {0, 0, 0, 0, 0, limited[2], limited[1], limited[0]}, 0x20},
        {"two limited skills are allowed", limited[3], 0, {0, 0, 0, 0, 0, 0, limited[1], limited[0]}, 0},
        {"the limited skill replaced does not count", limited[3], 5,
         {0, 0, 0, 0, 0, limited[2], limited[1], limited[0]}, 0},
        {"type 5 beside type 6", type5, 0, {0, 0, 0, 0, type6, 0, 0, 0}, 0x10},
        {"type 6 beside type 5", type6, 7, {0, 0, 0, 0, type5, 0, 0, 0}, 0x10},
        {"type 6 replacing type 5", type6, 4, {0, 0, 0, 0, type5, 0, 0, 0}, 0x10},
    };
    for (const BarCase& c : cases) EXPECT_EQ(ConstSkillGetBarConflicts(c.skill, c.slot, c.bar), c.want) << c.what;
}

TEST(ConstSkillDeathTest, BarIdsPastTheTableAreFatal) {
    const uint32_t bar[CHAR_SKILL_HOTKEYS] = {0, 0, 0, SKILLS, 0, 0, 0, 0};
    const uint32_t empty[CHAR_SKILL_HOTKEYS] = {};
    // One bad id per call: SKILLS, the first past the table, sits in bar slot 3 here and is the
    // skill itself below.
    EXPECT_DEATH(ConstSkillGetBarConflicts(0, 0, bar), "Assertion: hotkeySkills\\[hotkey\\] < arrsize\\(s_skill\\)\n");
    EXPECT_DEATH(ConstSkillGetBarConflicts(SKILLS, 0, empty), "Assertion: skill < arrsize\\(s_skill\\)\n");
}

TEST(ConstSkill, SpecialTypes) {
    for (uint32_t type : {3u, 15u, 16u, 20u}) EXPECT_TRUE(ConstSkillIsTypeSpecial(type)) << type;
    for (uint32_t type : {0u, 14u, 17u, 21u}) EXPECT_FALSE(ConstSkillIsTypeSpecial(type)) << type;
}

// Field 21 (0 to 7) is the trail class a type-14 skill's attack draws and gives its
// projectile: every row names a row of the streak class table.
TEST(ConstSkill, EveryTrailClassIsAStreakClass) {
    for (uint32_t s = 0; s < SKILLS; ++s) {
        SCOPED_TRACE(s);
        const ConstSkill* row = ConstSkillGet(s);
        // Checked apart from the table's size, so a larger class table does not let the field
        // outgrow its range.
        EXPECT_LE(row->value21, 7u);
        EXPECT_LT(row->value21, STREAK_CLASSES);
    }
}
