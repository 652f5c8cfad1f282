// What the driver hands to the input parts of the frame system (keyboard and input method,
// pointer, gamepad, touch) and to the cursor. In this form the events go nowhere: only the
// input method's language is kept, which the driver compares around its event.
#pragma once

#include <cstdint>

#include "Engine/Event/Event.h"

// Key, character and input-method events (3, 16 to 24, 26, 27).
void FrKeyOnEvent(const EventRecord* event, const void* payload);
uint32_t FrKeyGetImeLanguage();
// The key focus: the frame holding it has FRAME_STATE_KEY_FOCUS, no other frame has it; 0
// removes it. In this form the focus moves without messages; a frame that died loses it.
void FrameSetKeyFocus(uint32_t frameId);
uint32_t FrameGetKeyFocus();
// Pointer events (29 to 34), and the per-frame re-check of the frame under the pointer.
void FrMouseOnEvent(const EventRecord* event, const void* payload);
void FrMouseTick();
// Gamepad events (11 to 15) and the gamepad's per-frame work with the tick's milliseconds.
void FrGamepadOnEvent(const EventRecord* event, const void* payload);
void FrGamepadTick(uint32_t ms);
// The frame's gamepad navigation flags: flags = (old | set) & ~clear. Ignored while gamepad
// support is off, as it is in this form.
void FrameSetGamepadFlags(uint32_t frameId, uint32_t set, uint32_t clear);
// Touch events (42 to 45).
void FrTouchOnEvent(const EventRecord* event, const void* payload);
// One show (true) or hide request of the pointer cursor; the window's size changed; the
// per-frame update before drawing; drawing the cursor after the interface.
void FrCursorShowRequest(bool show);
void FrCursorOnScreenSize();
void FrCursorUpdate();
void FrCursorDraw(float elapsed);
