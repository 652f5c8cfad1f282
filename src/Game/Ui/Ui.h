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
// Clamps fps (0 = 400) by the frame-limit setting into 15 to 400; the "fps" switch
// overrides. The result goes to the event loop.
void UiApplyFpsLimit(uint32_t fps);
