// Touch dispatch.

#include "Engine/Frame/FrameTouch.h"

#include "Engine/Frame/FrameInput.h"

void FrameSetTouchFlags(uint32_t, uint32_t, uint32_t) {}
uint32_t FrameGetTouchFlags(uint32_t) { return 0; }
void FrameTouchReleasePointer(uint32_t) {}
void FrameSetTouchLookSpeed(float) {}
void FrTouchOnEvent(const EventRecord*, const void*) {}
int32_t FrTouchBeginMouseLook(uint32_t) { return -1; }
