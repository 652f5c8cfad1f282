// The skill table's accessors, the scaling of skill numbers by rank and the skill-bar rules.
#include "Game/Const/ConstSkill.h"

#include <cmath>

#include "Game/Const/ConstInternal.h"

using namespace IConst;

namespace {

// Skill types that exclude each other on a bar.
constexpr uint32_t SKILL_TYPE_BAR_A = 5;
constexpr uint32_t SKILL_TYPE_BAR_B = 6;
// The limited skills a bar may hold.
constexpr uint32_t SKILL_LIMITED_PER_BAR = 3;

}  // namespace

const ConstSkill* ConstSkillGet(uint32_t skill) { return CONST_ROW(s_skill, skill); }

const uint32_t* ConstSkillGetEnergyCost(uint32_t index) { return CONST_ROW(s_energyTable, index); }

int32_t ConstSkillScale(uint32_t rank, int32_t valueAtRank0, int32_t valueAtRank15) {
    // In 64 bits: no table value can overflow the difference or the product.
    int64_t difference = (int64_t)valueAtRank15 - valueAtRank0;
    float scaled = (float)(difference * rank) / 15.0f;
    int64_t result = valueAtRank0 + (int64_t)std::lroundf(scaled);
    ASSERT_TEXT(result >= 0 && result <= INT32_MAX, "(int)result >= 0");
    return (int32_t)result;
}

uint32_t ConstSkillGetBarConflicts(uint32_t skill, uint32_t slot, const uint32_t hotkeySkills[CHAR_SKILL_HOTKEYS]) {
    ASSERT(skill < arrsize(s_skill));
    const ConstSkill& placed = s_skill[skill];
    uint32_t conflicts = 0;
    uint32_t limited = 0;
    for (uint32_t hotkey = CHAR_SKILL_HOTKEYS; hotkey-- > 0;) {
        ASSERT(hotkeySkills[hotkey] < arrsize(s_skill));
        const ConstSkill& other = s_skill[hotkeySkills[hotkey]];
        bool conflict;
        if (hotkeySkills[hotkey] == skill && !(placed.flags & SKILLFLAG_REPEATABLE)) {
            conflict = true;  // also in the slot itself: the bar holds the skill already
        } else if ((placed.flags & other.flags & SKILLFLAG_ELITE) && hotkey != slot) {
            conflict = true;
        } else if ((placed.flags & other.flags & SKILLFLAG_LIMITED) && hotkey != slot) {
            conflict = ++limited >= SKILL_LIMITED_PER_BAR;
        } else {
            conflict = (placed.type == SKILL_TYPE_BAR_A && other.type == SKILL_TYPE_BAR_B) ||
                       (placed.type == SKILL_TYPE_BAR_B && other.type == SKILL_TYPE_BAR_A);
        }
        if (conflict) conflicts |= 1u << hotkey;
    }
    return conflicts;
}

bool ConstSkillIsTypeSpecial(uint32_t type) { return type == 3 || type == 15 || type == 16 || type == 20; }
