// Small fixed rules about characters that the game server and several client modules
// compute alike: the packed appearance word, the attribute point costs, skill points from
// experience and the skill trainer's prices. Pure functions over fixed tables; any thread.
#pragma once

#include <cstdint>

// --- Appearance --------------------------------------------------------------------------
// The packed appearance word holds CHAR_APPEARANCES slots at fixed bit positions (slot 3 is
// the primary profession). A slot of 8 or more fails "slot < arrsize(s_appearanceSlot)".

// The value's low bits that fit the slot, moved to the slot's place.
uint32_t CharDataAppearancePack(uint32_t slot, uint32_t value);
uint32_t CharDataAppearanceUnpack(uint32_t slot, uint32_t packed);

// --- Attribute points --------------------------------------------------------------------
// Levels run from 0 to CHAR_ATTRIB_LEVEL_MAX; 13 or more fails
// "level < arrsize(s_attribPoints)".

// The cost of the step that reached `level` (0 for level 0).
int32_t CharDataAttribPointsForLevel(uint32_t level);
// The cost of the next step; -1 at the highest level.
int32_t CharDataAttribPointsStep(uint32_t level);

// --- Skill points ------------------------------------------------------------------------

// The experience that n skill points need, saturating at 0xFFFFFFFF where it would not fit
// 32 bits.
uint32_t CharDataExperienceGetSkillRequirement(uint32_t n);
// The skill points an experience total has earned, giving through the out values the
// requirement of those points and of one more (either may be null). Returns the points.
uint32_t CharDataExperienceGetSkillPoints(uint32_t experience, uint32_t* requirement, uint32_t* nextRequirement);

// The price of learning a skill at a trainer: the reduced table when `reduced` is not 0;
// an index past CHAR_SKILL_PRICE_MAX reads the last entry.
uint32_t CharDataGetSkillPrice(uint32_t index, uint32_t reduced);

constexpr uint32_t CHAR_ATTRIB_LEVEL_MAX = 12;
constexpr uint32_t CHAR_SKILL_PRICE_MAX = 20;
