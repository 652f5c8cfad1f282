// The player's settings: flags, enumerations, strings and values addressed by kind and
// index, loaded at game start and flushed to where they live. Game thread.
#pragma once

#include <cstdint>

constexpr uint32_t PREF_FLAGS = 108;
constexpr uint32_t PREF_ENUMS = 8;
constexpr uint32_t PREF_STRINGS = 3;
constexpr uint32_t PREF_VALUES = 44;

// Indexes of the settings the program shell reads.
enum PrFlag : uint32_t {
    PREF_FLAG_POST_PROCESS = 44,
    PREF_FLAG_SOUND_EAX = 54,
    PREF_FLAG_SOUND_GLOBAL_FOCUS = 55,
    PREF_FLAG_SOUND_HARDWARE_3D = 56,
    PREF_FLAG_SOUND_OPTIMIZE_STEREO = 78,
    PREF_FLAG_NO_LOD = 84,
    PREF_FLAG_SOUND_SOFTWARE_3D = 106,
};
enum PrEnum : uint32_t {
    PREF_ENUM_REFLECTIONS = 2,
    PREF_ENUM_SHADOW_QUALITY = 4,
    PREF_ENUM_TERRAIN_QUALITY = 5,
};
enum PrString : uint32_t {
    PREF_STRING_EMAIL = 0,
    PREF_STRING_SECURITY_CHARACTER_NAME = 2,
};
enum PrValue : uint32_t {
    PREF_VALUE_SOUND_QUALITY = 19,
    PREF_VALUE_TEXTURE_LOD = 21,
    PREF_VALUE_VOL_BACKGROUND = 23,
    PREF_VALUE_VOL_DIALOG = 24,
    PREF_VALUE_VOL_EFFECT = 25,
    PREF_VALUE_VOL_MUSIC = 26,
    PREF_VALUE_VOL_UI = 27,
    PREF_VALUE_VOL_MASTER = 38,
};

void PrInitialize();
// At quit: writes the local settings that wait for their delay.
void PrFlushPending();

uint32_t PrGetFlag(uint32_t pref);
uint32_t PrGetEnum(uint32_t pref);
const char16_t* PrGetString(uint32_t pref);
uint32_t PrGetValue(uint32_t pref);
