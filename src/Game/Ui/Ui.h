// The UI root: the user interface's start, screens, end and frame-rate cap. Game thread.
#pragma once

#include <cstdint>

struct LogQueue;
struct MainCliLoginParams;

// Starts the UI root with the shell's log reader and a copy of the login parameters; it
// creates the graphics device and the game window. On failure it reports the failure,
// ends the context and returns false.
bool UiStart(LogQueue** logQueue, const MainCliLoginParams* loginParams);
void UiStartScreens();
void UiStop();
// Clamps fps (0 = 400) by the "FpsLimit" preference (1: 30, 2: 60, 3: the display refresh
// rate, 60 when unknown) into 15 to 400; 0 (no pacing) when the device's vertical sync
// paces at or below the result; the "fps" switch overrides. The result goes to the event
// loop. Needs the preferences loaded.
void UiApplyFpsLimit(uint32_t fps);

// A row of a mapped value preference's table: the value the game uses and the code under
// which it is stored.
struct UiPrefMapping {
    uint32_t value;
    uint32_t code;
};
// The mapping table of value preferences 0, 16, 17, 18, 42 and 43; null and 0 rows for any
// other preference.
void UiGetPrefMapping(uint32_t pref, const UiPrefMapping** table, uint32_t* rows);
