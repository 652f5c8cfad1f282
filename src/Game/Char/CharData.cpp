// The appearance slots, attribute costs, skill-point requirements and trainer prices.
#include "Game/Char/CharData.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"

namespace {

struct AppearanceSlot {
    uint32_t slot;
    uint32_t shift;
    uint32_t width;
};

// The bit layout of the packed word, which character messages and summaries carry.
constexpr AppearanceSlot s_appearanceSlot[] = {
    {0, 15, 5}, {1, 10, 5}, {2, 24, 6}, {3, 20, 4}, {4, 30, 2}, {5, 1, 4}, {6, 0, 1}, {7, 5, 5},
};

// Entry n: what raising an attribute from level n to n + 1 costs; -1 marks the top level.
constexpr int32_t s_attribPoints[] = {1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20, -1};
static_assert(arrsize(s_attribPoints) == CHAR_ATTRIB_LEVEL_MAX + 1);

constexpr uint32_t s_skillPriceNormal[] = {50,  60,  70,  80,  90,  100, 125, 150, 175, 200, 250,
                                           300, 350, 400, 475, 550, 625, 700, 800, 900, 1000};
constexpr uint32_t s_skillPriceReduced[] = {25,  30,  35,  40,  45,  50,  60,  75,  90,  100, 125,
                                            150, 175, 200, 225, 250, 300, 350, 400, 450, 500};
static_assert(arrsize(s_skillPriceNormal) == CHAR_SKILL_PRICE_MAX + 1);
static_assert(arrsize(s_skillPriceReduced) == CHAR_SKILL_PRICE_MAX + 1);

// The requirement is quadratic up to 21 points and linear from 22 on; 182600 (22 points)
// is where the linear rule takes over.
constexpr uint32_t SKILL_QUADRATIC_MAX = 21;
constexpr uint32_t SKILL_LINEAR_EXPERIENCE = 182600;
constexpr uint64_t SKILL_LINEAR_STEP = 15000;
constexpr uint64_t SKILL_LINEAR_OFFSET = 147400;

const AppearanceSlot& CharDataAppearanceSlot(uint32_t slot) {
    ASSERT(slot < arrsize(s_appearanceSlot));
    const AppearanceSlot& data = s_appearanceSlot[slot];
    ASSERT(data.slot == slot);
    return data;
}

}  // namespace

uint32_t CharDataAppearancePack(uint32_t slot, uint32_t value) {
    const AppearanceSlot& data = CharDataAppearanceSlot(slot);
    return (value & MathBitMaskCreate(data.width)) << data.shift;
}

uint32_t CharDataAppearanceUnpack(uint32_t slot, uint32_t packed) {
    const AppearanceSlot& data = CharDataAppearanceSlot(slot);
    return (packed >> data.shift) & MathBitMaskCreate(data.width);
}

int32_t CharDataAttribPointsForLevel(uint32_t level) {
    ASSERT(level < arrsize(s_attribPoints));
    return level ? s_attribPoints[level - 1] : 0;
}

int32_t CharDataAttribPointsStep(uint32_t level) {
    ASSERT(level < arrsize(s_attribPoints));
    return s_attribPoints[level];
}

uint32_t CharDataExperienceGetSkillRequirement(uint32_t n) {
    // 64 bits: past about 286340 points the linear rule leaves 32 bits, and experience
    // totals near 2^32 ask for the next one.
    uint64_t wide = n;
    uint64_t requirement = n <= SKILL_QUADRATIC_MAX ? (300 * wide + 1700) * wide
                                                    : SKILL_LINEAR_STEP * wide - SKILL_LINEAR_OFFSET;
    return requirement > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)requirement;
}

uint32_t CharDataExperienceGetSkillPoints(uint32_t experience, uint32_t* requirement, uint32_t* nextRequirement) {
    uint32_t skills;
    if (experience >= SKILL_LINEAR_EXPERIENCE) {
        skills = (uint32_t)(((uint64_t)experience + SKILL_LINEAR_OFFSET) / SKILL_LINEAR_STEP);
    } else {
        // The quadratic's root, rounded the way the server rounds it: the difference in
        // double precision, then to single precision, then to the nearest integer.
        double root = std::sqrt(1200.0 * experience + 2890000.0);
        skills = MathRoundToUnsigned((float)(root - 1700.0)) / 600;
        if (experience < CharDataExperienceGetSkillRequirement(skills))
            --skills;
        else if (experience >= CharDataExperienceGetSkillRequirement(skills + 1))
            ++skills;
    }
    ASSERT(experience >= CharDataExperienceGetSkillRequirement(skills));
    if (requirement) *requirement = CharDataExperienceGetSkillRequirement(skills);
    if (nextRequirement) *nextRequirement = CharDataExperienceGetSkillRequirement(skills + 1);
    return skills;
}

uint32_t CharDataGetSkillPrice(uint32_t index, uint32_t reduced) {
    if (index > CHAR_SKILL_PRICE_MAX) index = CHAR_SKILL_PRICE_MAX;
    return reduced ? s_skillPriceReduced[index] : s_skillPriceNormal[index];
}
