// What the driver hands to the input parts of the frame system (keyboard and input method,
// pointer, gamepad, touch) and to the cursor. In this form the events go nowhere: only the
// input method's language is kept, which the driver compares around its event.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Event/Event.h"

struct Frame;

// Key, character and input-method events (3, 16 to 24, 26, 27).
void FrKeyOnEvent(const EventRecord* event, const void* payload);
uint32_t FrKeyGetImeLanguage();
// The key focus: the frame holding it has FRAME_STATE_KEY_FOCUS, no other frame has it; 0
// removes it. In this form the focus moves without messages; a frame that died loses it.
void FrameSetKeyFocus(uint32_t frameId);
uint32_t FrameGetKeyFocus();
// The modifier mask (bit 0 Alt, bit 1 Ctrl, bit 2 Shift) of the last key, character or
// pointer event; pointer events set it too.
uint32_t FrKeyGetModifiers();
void FrKeySetModifiers(uint32_t modifiers);
// A key press and release without an event (the extra pointer buttons); the release skips
// the modifier update.
void FrKeyPressCode(uint32_t key);
void FrKeyReleaseCode(uint32_t key);
// Pointer events (29 to 34), and the per-frame re-check of the frame under the pointer.
void FrMouseOnEvent(const EventRecord* event, const void* payload);
void FrMouseTick();
// Gamepad events (11 to 15) and the gamepad's per-frame work with the tick's milliseconds.
void FrGamepadOnEvent(const EventRecord* event, const void* payload);
void FrGamepadTick(uint32_t ms);
// For the pointer: whether the gamepad drove the pointer a moment ago (mouse events then
// leave the gamepad cursor alone), the end of the gamepad cursor (which gives the pointer
// back to the mouse) and the radius of its search (frame units).
bool FrGamepadIsRecent();
void FrGamepadEndCursorMode();
float FrGamepadGetCursorRadius();
// Touch events (42 to 45).
void FrTouchOnEvent(const EventRecord* event, const void* payload);
// Mouse look by the touch that plays the pointer: its index, -1 when none.
int32_t FrTouchBeginMouseLook(uint32_t touch);
// One show (true) or hide request of the pointer cursor; the window's size changed; the
// per-frame update before drawing; drawing the cursor after the interface.
void FrCursorShowRequest(bool show);
void FrCursorOnScreenSize();
void FrCursorUpdate();
void FrCursorDraw(float elapsed);
// The pointer moved (fractions of the screen); the mouse focus changed (null: none).
void FrCursorOnPointerMove(const MathVec2* pos);
void FrCursorSelect(Frame* focus);
// Closes the floating frame that follows the pointer during a drag, if there is one.
void FrameDestroyDragFrame();
