// The start record: what the game start reads from the preferences and switches and hands
// to the UI start, which keeps a copy until the UI stops. Its password is a secret: it is
// wiped once handed on and at the stop, and never logged.
#pragma once

#include <cstdint>

// UiStartRecord::flags: the two parameter flags without a switch, handed to the login
// screen as they are; nothing gives either a meaning yet.
constexpr uint32_t UI_START_FLAG_BIT0 = 0x1;  // PARAM_FLAG_LOGIN_BIT0
constexpr uint32_t UI_START_FLAG_BIT1 = 0x2;  // PARAM_FLAG_LOGIN_BIT1

// What the UI root needs to log in and to set up sound and graphics; it copies it whole.
struct UiStartRecord {
    uint32_t flags;  // UI_START_FLAG_*
    uint32_t soundEax;
    uint32_t soundOptimizeStereo;
    char16_t email[256];
    uint32_t modifiersHeld;  // Alt, Ctrl and Shift were all held when the record was filled
    uint32_t postProcess;
    uint32_t soundGlobalFocus;
    uint32_t soundHardware3d;
    uint32_t soundSoftware3d;
    char16_t password[256];
    char16_t characterName[20];
    uint32_t reflections;
    uint32_t shadowQuality;
    uint32_t terrainQuality;
    uint32_t textureLod;
    uint32_t noLod;
    uint32_t volMaster;
    uint32_t volMusic;
    uint32_t volBackground;
    uint32_t volDialog;
    uint32_t volEffect;
    uint32_t volUi;
    uint32_t soundQuality;
};
