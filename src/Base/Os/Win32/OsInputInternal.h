// Internal steps of the OS input layer, shared by its files and its tests.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/OsInputTypes.h"

namespace IOs {

// --- Key table (OsInputKeyMap.cpp) ---
// Bit 31 of a table virtual key: the extended-key form (lParam bit 24 of a key message).
constexpr uint32_t VK_EXTENDED = 0x80000000;
constexpr uint32_t KEY_MAP_PAIRS = 111;
// The key id of a virtual key (with VK_EXTENDED for the extended form); OS_INPUT_KEY_UNKNOWN
// when the table has none.
uint32_t OsInputKeyFromVirtualKey(uint32_t vk);
// A virtual key (with VK_EXTENDED) the table gives a key id; 0 when the id has none.
uint32_t OsInputVirtualKeyFromKey(uint32_t key);

// --- Keys (OsInputKeys.cpp) ---
// A key message into a key event; false when the message gives none.
bool OsInputTranslateKey(const OsInputMsg& input, OsInputEvent* event);

// --- Mouse and touch (OsInputMouse.cpp) ---
// WM_INPUT into a raw-motion record (message 0x800B, lParam dy << 16 | dx); false when it
// holds no mouse record.
bool OsInputRawToMotion(OsInputMsg* record);
// WM_TOUCH into touch records on the queue; 1 when the point was read.
uint32_t OsInputHandleTouch(HWindow window, uintptr_t wParam, intptr_t lParam);
bool OsInputIsCaptured();
void OsInputSetScreenSize(int32_t width, int32_t height);
// Button bits with the capture that goes with them: the first button down captures the
// mouse to its window, the last one up releases it.
void OsInputButtonDown(HWindow window, uint32_t button);
void OsInputButtonUp(uint32_t button);
// Clears every button bit; false when none was set.
bool OsInputClearButtons();
// Mouse-leave tracking: armed once by a move, disarmed by the leave.
void OsInputArmLeave(HWindow window);
void OsInputDisarmLeave();

}  // namespace IOs
