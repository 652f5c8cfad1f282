// Input-method composition of the window stand-in: SDL's text-editing events (the input
// method daemon's pre-edit text) and the text it commits, turned into the Windows
// composition messages a window expects: WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION with
// WINDOW_IME_COMP_STRING (the pre-edit changed) or WINDOW_IME_RESULT_STRING (text was
// committed), and WM_IME_ENDCOMPOSITION. The strings are read with WindowImeGetString while
// the message is handled, as an input method's are.
// SDL has one text-input state for the whole program, so one window composes at a time.
// Until WindowImeSetComposing switches compositions on for a window, editing events are
// dropped and committed text arrives as WM_CHAR, as it always does for plain typing.
// The window thread only.
#pragma once

#include <cstdint>

#include "Platform/Window/Window.h"

// lParam flags of WM_IME_COMPOSITION (the values Windows gives them).
constexpr intptr_t WINDOW_IME_COMP_STRING = 0x0008;
constexpr intptr_t WINDOW_IME_CURSOR_POS = 0x0080;
constexpr intptr_t WINDOW_IME_RESULT_STRING = 0x0800;

// Longest composition or result string kept, in UTF-16 units; longer ones are cut.
constexpr uint32_t WINDOW_IME_MAX_CHARS = 255;

// Whether the window's compositions become composition messages. Switching off (or to
// another window) drops a running pre-edit: the daemon is told to forget it.
void WindowImeSetComposing(HWindow window, bool composing);
// Where the caret is, in client pixels, so the daemon can place its own windows near it.
void WindowImeSetRect(HWindow window, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Makes the daemon forget its pre-edit without committing it. The composition record kept
// here is cleared too; nothing is posted.
void WindowImeReset(HWindow window);
// The current pre-edit (WINDOW_IME_COMP_STRING) or the last committed text
// (WINDOW_IME_RESULT_STRING) in UTF-16, cut to max units; returns the units written (no
// terminator). 0 for another window or another flag.
uint32_t WindowImeGetString(HWindow window, intptr_t which, char16_t* dst, uint32_t max);
// The caret inside the pre-edit, in UTF-16 units.
uint32_t WindowImeGetCursor(HWindow window);
// Whether a pre-edit is showing for the window.
bool WindowImeIsComposing(HWindow window);
