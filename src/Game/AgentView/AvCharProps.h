// The character views' own model files: the props that stand in for costume weapons and for
// weapons shown as fixed props, the mission marker and the status prop, the emote props and
// the dancers' ghosts by profession. Archive file ids; read only.
#pragma once

#include <cstdint>

// Costume props A to F (index 0 to 5) and the default main-hand costume prop.
uint32_t AvCharCostumePropFile(uint32_t index);
uint32_t AvCharCostumeDefaultMainFile();
// The fixed prop of a main-hand item kind and the link type it hangs as; false for a kind
// that shows none.
bool AvCharWeaponProp(uint32_t mainKind, uint32_t* file, uint32_t* linkType);
// The marker of players in maps of mission kinds 3 and 19 (link type 2), the prop of status
// bit 0x200 (link type 6).
uint32_t AvCharMissionMarkerFile();
uint32_t AvCharStatusPropFile();
// The emote prop of a profession (two models, link type 5; professions outside 1, 2 and 4 to
// 10 share the default one) and the dance prop of professions 9 and 10 (link type 1, 0 for
// others).
uint32_t AvCharEmotePropFile(uint32_t profession);
uint32_t AvCharDancePropFile(uint32_t profession);
// The dancer ghost of professions 7 and 8 by the appearance kind (0 or 1); 0 for others.
uint32_t AvCharDancerFile(uint32_t profession, uint32_t kind);
// The ghost a celebration raises when the server chooses one (1 or 2; 0 for others).
uint32_t AvCharCelebrationGhostFile(uint32_t choice);
// The ghosts of the character effects: an impact of kind 0 (a blow), 1 (an attack's result)
// or 2 (a critical blow), 0 for other kinds; ghost A (heals, energy) or B (hurts) of a stat
// change; a level gained; a skill cancelled or ended.
uint32_t AvCharImpactGhostFile(uint32_t kind);
uint32_t AvCharStatGhostFile(bool hurt);
uint32_t AvCharLevelGhostFile();
uint32_t AvCharSkillCancelGhostFile();
uint32_t AvCharSkillEndGhostFile();
// The magnitude ghosts of actions 7 (table 0: numbers 0 to 4) and 8 (table 1: 1 to 12); 0
// outside them.
uint32_t AvCharMagnitudeGhostFile(uint32_t table, uint32_t number);
