// The character views' model file table (AvCharProps.h). The ids are this client's own
// choice of archive files.
#include "Game/AgentView/AvCharProps.h"

namespace {

constexpr uint32_t COSTUME_PROPS[6] = {0x1E3A1, 0x1E3A3, 0x1E3A5, 0x1E3A7, 0x1E3A9, 0x1E3AB};
constexpr uint32_t COSTUME_DEFAULT_MAIN = 0x1E3AD;

// AvCharWeaponProp takes the first row whose kind matches, so a second row of the same kind would
// never be reached.
struct WeaponProp {
    uint8_t kind;
    uint8_t linkType;
    uint32_t file;
};
constexpr WeaponProp WEAPON_PROPS[] = {{2, 9, 0x1E3C1},  {5, 8, 0x1E3C3},  {15, 8, 0x1E3C5},
                                       {22, 9, 0x1E3C7}, {26, 9, 0x1E3C9}, {27, 9, 0x1E3CB},
                                       {32, 7, 0x1E3CD}, {35, 8, 0x1E3CF}, {36, 9, 0x1E3D1}};

constexpr uint32_t MISSION_MARKER = 0x1E3E1;
constexpr uint32_t STATUS_PROP = 0x1E3E3;

// By profession 0 to 10: 0 and 3 take the default prop.
constexpr uint32_t EMOTE_PROP_DEFAULT = 0x1E401;
constexpr uint32_t EMOTE_PROPS[11] = {0,       0x1E403, 0x1E405, 0,       0x1E407, 0x1E409,
                                      0x1E40B, 0x1E40D, 0x1E40F, 0x1E411, 0x1E413};
constexpr uint32_t DANCE_PROPS[2] = {0x1E421, 0x1E423};  // professions 9, 10
constexpr uint32_t DANCERS[2][2] = {{0x1E431, 0x1E433}, {0x1E435, 0x1E437}};  // [profession 7, 8][kind]
constexpr uint32_t CELEBRATION_GHOSTS[2] = {0x1E441, 0x1E443};  // the server's choice 1, 2
constexpr uint32_t IMPACT_GHOSTS[3] = {0x1E451, 0x1E453, 0x1E455};  // blow, result, critical
constexpr uint32_t STAT_GHOSTS[2] = {0x1E461, 0x1E463};             // A (heal, energy), B (hurt)
constexpr uint32_t LEVEL_GHOST = 0x1E465;
constexpr uint32_t SKILL_CANCEL_GHOST = 0x1E467;
constexpr uint32_t SKILL_END_GHOST = 0x1E469;
constexpr uint32_t MAGNITUDE_GHOSTS_A[5] = {0x1E471, 0x1E473, 0x1E475, 0x1E477, 0x1E479};
constexpr uint32_t MAGNITUDE_GHOSTS_B[12] = {0x1E481, 0x1E483, 0x1E485, 0x1E487, 0x1E489, 0x1E48B,
                                             0x1E48D, 0x1E48F, 0x1E491, 0x1E493, 0x1E495, 0x1E497};

}  // namespace

// An index of 6 or more gives 0, which stands for no file in the lookups that can fail.
uint32_t AvCharCostumePropFile(uint32_t index) { return index < 6 ? COSTUME_PROPS[index] : 0; }
uint32_t AvCharCostumeDefaultMainFile() { return COSTUME_DEFAULT_MAIN; }

// On false neither output is written, so the result must be tested before they are read. Kind 5
// gives file 0x1E3C3 with link type 8; kind 3 runs through the whole table and gives false.
bool AvCharWeaponProp(uint32_t mainKind, uint32_t* file, uint32_t* linkType) {
    for (const WeaponProp& prop : WEAPON_PROPS) {
        if (prop.kind != mainKind) continue;
        *file = prop.file;
        *linkType = prop.linkType;
        return true;
    }
    return false;
}

uint32_t AvCharMissionMarkerFile() { return MISSION_MARKER; }
uint32_t AvCharStatusPropFile() { return STATUS_PROP; }

uint32_t AvCharEmotePropFile(uint32_t profession) {
    // Out-of-range professions and zero entries meet in the same value, so one test covers both: 3
    // reads 0 and 12 is not looked up, and both end with 0x1E401, while 4 gives 0x1E407.
    uint32_t file = profession < 11 ? EMOTE_PROPS[profession] : 0;
    return file ? file : EMOTE_PROP_DEFAULT;
}

uint32_t AvCharDancePropFile(uint32_t profession) {
    // The range test comes before the subtraction, which would wrap for professions below 9.
    return profession == 9 || profession == 10 ? DANCE_PROPS[profession - 9] : 0;
}

uint32_t AvCharDancerFile(uint32_t profession, uint32_t kind) {
    if (profession != 7 && profession != 8) return 0;
    // Every kind but 1 takes the first column: profession 8 gives 0x1E437 for kind 1 and 0x1E435
    // for kind 0.
    return DANCERS[profession - 7][kind == 1 ? 1 : 0];
}

uint32_t AvCharCelebrationGhostFile(uint32_t choice) {
    // Choices count from 1, so choice 2 reads entry 1, 0x1E443.
    return choice == 1 || choice == 2 ? CELEBRATION_GHOSTS[choice - 1] : 0;
}

uint32_t AvCharImpactGhostFile(uint32_t kind) { return kind < 3 ? IMPACT_GHOSTS[kind] : 0; }
uint32_t AvCharStatGhostFile(bool hurt) { return STAT_GHOSTS[hurt ? 1 : 0]; }
uint32_t AvCharLevelGhostFile() { return LEVEL_GHOST; }
uint32_t AvCharSkillCancelGhostFile() { return SKILL_CANCEL_GHOST; }
uint32_t AvCharSkillEndGhostFile() { return SKILL_END_GHOST; }

uint32_t AvCharMagnitudeGhostFile(uint32_t table, uint32_t number) {
    // Table 0 counts from 0 and any other table from 1. Number 0 therefore gives 0x1E471 in table
    // 0 and no file in table 1, where number 12 reads the last entry, 0x1E497.
    if (table == 0) return number < 5 ? MAGNITUDE_GHOSTS_A[number] : 0;
    return number >= 1 && number <= 12 ? MAGNITUDE_GHOSTS_B[number - 1] : 0;
}
