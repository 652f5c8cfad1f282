#include "Engine/Frame/FrameInput.h"

#include "Engine/Frame/Frame.h"

// Least form of the gamepad, touch and cursor parts until they exist: their events are
// dropped, as events without a receiver are.

void FrGamepadOnEvent(const EventRecord*, const void*) {}
void FrGamepadTick(uint32_t) {}
bool FrGamepadOnModifierKey(uint32_t, bool) { return false; }
void FrGamepadOnKeyboard() {}
uint32_t FrameIsGamepadActive() { return 0; }
void FrameSetGamepadFlags(uint32_t, uint32_t, uint32_t) {}
bool FrGamepadIsRecent() { return false; }
void FrGamepadEndCursorMode() {}
float FrGamepadGetCursorRadius() { return 1.0f; }
void FrTouchOnEvent(const EventRecord*, const void*) {}
int32_t FrTouchBeginMouseLook(uint32_t) { return -1; }
void FrCursorShowRequest(bool) {}
void FrCursorOnScreenSize() {}
void FrCursorUpdate() {}
void FrCursorDraw(float) {}
void FrCursorOnPointerMove(const MathVec2*) {}
void FrCursorSelect(Frame*) {}
void FrameDestroyDragFrame() {}
