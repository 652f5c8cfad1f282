// The constant tables of the preferences: for every preference its name (the key of the
// local profile, where it has one), its key (the small number the record blocks store it
// under, unique per kind), its location, and per kind a value table, clamp, mapping or
// filter. Constant data: any thread.
#pragma once

#include <cstdint>

#include "Game/Pref/Pref.h"

// Clamps a value of the preference into its range; applied on every store.
typedef uint32_t (*PrClampProc)(uint32_t pref, uint32_t value);
// Filters a string into out (outChars characters with the terminator).
typedef void (*PrStringFilterProc)(const char16_t* text, char16_t* out, uint32_t outChars);

struct PrEnumInfo {
    const char16_t* name;
    uint32_t valueCount;
    const int32_t* values;
    uint32_t key;
    uint32_t location;
};

struct PrFlagInfo {
    const char16_t* name;  // null for server flags
    uint32_t key;
    uint32_t location;
};

constexpr uint32_t PREF_STRING_INFO_CASE = 1;  // compare case-sensitively

struct PrStringInfo {
    const char16_t* name;
    uint32_t flags;
    PrStringFilterProc filter;  // or null
    uint32_t key;
    uint32_t location;
};

constexpr uint32_t PREF_VALUE_INFO_RANGE_CHECK = 1;  // a value the client sets must lie in range

struct PrValueInfo {
    const char16_t* name;
    uint32_t flags;
    uint32_t key;
    uint32_t location;
    PrClampProc clampProc;         // or null
    PrMappingProc getMappingProc;  // or null
};

constexpr uint32_t PREF_WINDOW_INFO_VISIBLE = 1;  // visible by default

struct PrWindowInfo {
    uint32_t reserved;
    uint32_t key;
    uint32_t location;
    uint32_t flags;
};

// Lookups by index; an index out of range is fatal.
const PrEnumInfo& PrConstGetEnumInfo(uint32_t pref);
const PrFlagInfo& PrConstGetFlagInfo(uint32_t pref);
const PrStringInfo& PrConstGetStringInfo(uint32_t pref);
const PrValueInfo& PrConstGetValueInfo(uint32_t pref);
const PrWindowInfo& PrConstGetWindowInfo(uint32_t pref);

// Lookups by key: the preference's index and info, false when no preference has the key.
bool PrConstFindFlagByKey(uint32_t key, uint32_t* index, const PrFlagInfo** info);
bool PrConstFindValueByKey(uint32_t key, uint32_t* index, const PrValueInfo** info);
bool PrConstFindWindowByKey(uint32_t key, uint32_t* index, const PrWindowInfo** info);

// Walks one location: the next preference at or after *index in that location; the caller
// advances *index past each one found. False at the end.
bool PrConstNextEnum(uint32_t location, uint32_t* index, const PrEnumInfo** info);
bool PrConstNextFlag(uint32_t location, uint32_t* index, const PrFlagInfo** info);
bool PrConstNextString(uint32_t location, uint32_t* index, const PrStringInfo** info);
bool PrConstNextValue(uint32_t location, uint32_t* index, const PrValueInfo** info);
bool PrConstNextWindow(uint32_t location, uint32_t* index, const PrWindowInfo** info);

// The defaults, each stored without scheduling a write (flags and enumerations post their
// UI notifications). The window defaults come first, then account, character and local.
void PrConstApplyWindowDefaults();
void PrConstApplyAccountDefaults();
void PrConstApplyCharacterDefaults();
void PrConstApplyLocalDefaults();
