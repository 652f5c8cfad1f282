// The skill table: one row per skill id (SKILLS, which as an id means no skill), the energy
// costs, the scaling of a skill's numbers by attribute rank and the two skill-bar rules
// computed here. Read only; any thread.
#pragma once

#include <cstdint>

struct ConstSkill;

constexpr uint32_t SKILLS = 3436;
constexpr uint32_t SKILL_ENERGY_COSTS = 19;
constexpr uint32_t CHAR_SKILL_HOTKEYS = 8;  // slots of a skill bar

// The row of a skill; SKILLS or more fails "index < arrsize(s_skill)".
const ConstSkill* ConstSkillGet(uint32_t skill);
// The energy a cost index stands for; 19 or more fails "index < arrsize(s_energyTable)".
const uint32_t* ConstSkillGetEnergyCost(uint32_t index);
// A number at an attribute rank, interpolated (and past 15 extrapolated) between the
// values at ranks 0 and 15 and rounded half away from zero; a negative result fails
// "(int)result >= 0".
int32_t ConstSkillScale(uint32_t rank, int32_t valueAtRank0, int32_t valueAtRank15);
// The slots of a bar (bit i for slot i) that conflict with putting the skill into `slot`;
// 0 when it may go there. Every id must be below SKILLS.
uint32_t ConstSkillGetBarConflicts(uint32_t skill, uint32_t slot, const uint32_t hotkeySkills[CHAR_SKILL_HOTKEYS]);
// Types 3, 15, 16 and 20: using one does not stop the character.
bool ConstSkillIsTypeSpecial(uint32_t type);

// Skill flags.
constexpr uint32_t SKILLFLAG_SHOW_STAT = 0x1;  // the card shows `stat`
constexpr uint32_t SKILLFLAG_TOUCH = 0x2;
constexpr uint32_t SKILLFLAG_ELITE = 0x4;
constexpr uint32_t SKILLFLAG_HALF_RANGE = 0x8;    // never with SKILLFLAG_TOUCH
constexpr uint32_t SKILLFLAG_REPEATABLE = 0x10;   // may stand more than once on a bar
constexpr uint32_t SKILLFLAG_UPGRADE_A = 0x10000;  // the two kinds of item upgrade line
constexpr uint32_t SKILLFLAG_UPGRADE_B = 0x20000;
constexpr uint32_t SKILLFLAG_LIMITED = 0x80000;    // at most three on a bar
constexpr uint32_t SKILLFLAG_LINKED = 0x400000;    // `linkedSkill` stands in for it in sealed decks
constexpr uint32_t SKILLFLAG_ALT_TYPE_TEXT = 0x800000;
constexpr uint32_t SKILLFLAG_RESTRICTED = 0x2000000;  // barred, like LIMITED, in missions flagged 0x40000

constexpr uint32_t SKILL_STIPULATIONS_WEAPON_TYPES = 0x1F;  // the required weapon type
constexpr uint32_t SKILL_ENERGY_UPKEEP = 0x20000;           // in third[0]: the skill has an upkeep
constexpr uint32_t SKILL_RECHARGE_NONE = 0x7FFFFFFF;        // as is 0
constexpr uint32_t SKILL_STAT_NONE = 99;

// One skill, fields in the table's order. The three numbers (`first`, `second`, `third`) are
// given at ranks 0 and 15 (ConstSkillScale); the descriptions show them as their string
// parameters 1 to 3.
struct ConstSkill {
    uint32_t id;            // the row's own index
    uint32_t presentation;  // handed to the skill windows' frames
    uint32_t chapter;       // 0 (the core set) to 5
    uint32_t type;          // 0 to 29
    uint32_t flags;         // SKILLFLAG_*
    uint32_t stipulations;
    uint32_t bits[3];
    uint32_t typeParam;  // 0 to 255, read with `state` for type 14
    uint8_t profession;  // 0 (none) to 10
    uint8_t attribute;   // 0 to 50, 51 none
    uint8_t title;       // 0 to 47, 48 none
    uint32_t linkedSkill;  // SKILLS: none
    uint8_t state;         // 0 to 3
    uint8_t target;        // target requirement 0 to 16
    uint8_t animVariant;   // 0 to 7; 0 counts as 2
    uint8_t availability;  // 1: players may equip it
    uint8_t stat;          // SKILL_STAT_NONE or 5, 10, 15, 20
    uint8_t energyCost;    // index of ConstSkillGetEnergyCost
    uint8_t healthSacrifice;
    uint16_t adrenaline;  // never with an energy cost
    float activation;     // seconds, 0 instant
    float secondTime;
    uint32_t third[2];  // SKILL_ENERGY_UPKEEP in third[0]: an upkeep, never with a sacrifice
    uint32_t recharge;  // seconds; 0 or SKILL_RECHARGE_NONE: none
    uint32_t animations[2];
    uint32_t value21;  // 0 to 7
    uint32_t first[2];
    uint32_t second[2];
    float floats[2];
    uint32_t effects[6];  // effect ids, EFFECTS: none
    uint32_t icon;
    uint32_t iconHd;   // 0: none
    uint32_t iconAlt;  // 0: none
    uint32_t nameText;
    uint32_t conciseText;
    uint32_t descriptionText;
};
