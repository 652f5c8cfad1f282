// The UI root: the user interface's start, screens, end and frame-rate cap. Game thread.
#pragma once

#include <cstdint>

#include "Game/Pref/Pref.h"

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

// The mapping table of value preferences 0, 16, 17, 18, 42 and 43; null and 0 rows for any
// other preference. The start-up hands it to the preferences (PrSetMappingProc).
void UiGetPrefMapping(uint32_t pref, const PrMapping** table, uint32_t* rows);
