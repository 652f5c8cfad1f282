// What the driver hands to the input parts of the frame system (keyboard and input method,
// pointer, gamepad, touch) and to the cursor, and what those parts hand to each other.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTouch.h"

struct Frame;

// Key, character and input-method events (3, 16 to 24, 26, 27).
void FrKeyOnEvent(const EventRecord* event, const void* payload);
uint32_t FrKeyGetImeLanguage();
// What the pointer and gamepad parts hand to the key part: a press of key (the extra mouse
// buttons are keys 110 and 111) with its repeat word and the modifiers held, which become
// the current ones; a release of key without a new modifier mask; the modifiers of a
// pointer event. The focus, registrations and the remap table decide as for a key event.
void FrKeyPress(uint32_t key, uint32_t repeat, uint32_t modifiers);
void FrKeyRelease(uint32_t key);
void FrKeySetModifiers(uint32_t modifiers);
uint32_t FrKeyGetModifiers();
// What the key part asks of the pointer part before a press of Escape: true when it took
// the key (it ended a drag or closed the ephemeral frame).
bool FrMouseOnEscape();
// What the key part asks of the gamepad part on every key press and release: true when the
// key is bound to a gamepad modifier and the gamepad part took it. Keyboard use also ends
// the gamepad's hold on the interface once the gamepad has been idle long enough.
bool FrGamepadOnModifierKey(uint32_t key, bool down);
void FrGamepadOnKeyboard();
// Pointer events (29 to 34), and the per-frame re-check of the frame under the pointer.
void FrMouseOnEvent(const EventRecord* event, const void* payload);
void FrMouseTick();
// Gamepad events (11 to 15) and the gamepad's per-frame work with the tick's milliseconds.
void FrGamepadOnEvent(const EventRecord* event, const void* payload);
void FrGamepadTick(uint32_t ms);
// For the pointer: whether the gamepad drove the pointer a moment ago (mouse events then
// leave the gamepad cursor alone), mouse use after that (which ends the gamepad cursor and
// gives the pointer back to the mouse; the pointer part then shows the mouse cursor) and
// the radius of the gamepad cursor's search (frame units).
bool FrGamepadIsRecent();
void FrGamepadEndCursorMode();
float FrGamepadGetCursorRadius();
// The frame system stops: the gamepad cursor's frame is removed while the tree still stands.
void FrGamepadStop();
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
// The title bars pick the shared image shown while no frame owns the cursor.
void FrCursorSetSystemIndex(uint32_t index);
// The shared images get the built-in arrow and the hardware or software form is chosen
// from what the device's interface reports (the frame system's start, once the root exists).
void FrCursorStart(uint32_t interfaceId);
// The gamepad cursor shows the hovered frame's cursor picture beside its own (null: none).
void FrGamepadShowFrameCursor(HGrTexture texture);
