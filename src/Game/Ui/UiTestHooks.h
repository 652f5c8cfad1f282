// Test knobs of the UI root.
#pragma once

#include <cstdint>

struct WindowHandle;

// Called on the game thread as soon as UiStart has made the game window, so a test can
// act on the window (ask it to close) from the thread that owns it. Null removes it.
void UiTestSetWindowCreated(void (*proc)(WindowHandle* window));

// Sets the game root's flags (UI_GAME_FLAG_*) as the pre-game's connect request would.
void UiGameTestSetFlags(uint32_t flags);
