// Gamepad navigation: settings and per-frame state.

#include "Engine/Frame/FramePad.h"

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInput.h"

void FrameGamepadEnableSupport() {}
void FrameSetGamepadFlags(uint32_t, uint32_t, uint32_t) {}
uint32_t FrameGetGamepadFlags(uint32_t) { return 0; }
void FrameGamepadEnable(uint32_t) {}
void FrameGamepadDisable(uint32_t) {}
uint32_t FrameIsGamepadActive() { return 0; }
int32_t FrameGetActiveGamepad() { return -1; }
void FrameSetGamepadActive(bool, int32_t) {}
bool FrameGamepadIsCursorMode() { return false; }
void FrameGamepadSetBindingPage(uint32_t, uint32_t, const FrameGamepadBinding*, uint32_t, const uint32_t*) {}
uint32_t FrameGamepadFindBinding(uint32_t, FrameGamepadBindingPos* pos) {
    pos->key = 0;
    return 0;
}
void FrameGamepadSetModifierKeys(uint32_t, const uint32_t*) {}
uint32_t FrameGamepadGetModifierKey(uint32_t) { return 0; }
uint32_t FrameGamepadIsModifierActive(uint32_t index) { return index == 0; }
void FrameGamepadSetModifierLatch(bool) {}
void FrameGamepadToggleCursor() {}
void FrameSetGamepadBindings(uint32_t, uint32_t, const FrameGamepadOverride*) {}
void FrameSetGamepadMargin(uint32_t, float) {}
void FrameGamepadBringToFront(uint32_t) {}
void FrameGamepadSetFlickParams(float, float, float) {}
void FrameGamepadSetCursorSpeed(float, float) {}
void FrameGamepadSetDeadzones(const MathVec2*) {}
void FrameGamepadSetCursorPos(const MathVec2*) {}
void FrameGamepadSetCursorArt(const char16_t*, const MathVec2*, const MathVec2*, float) {}

void FrGamepadOnEvent(const EventRecord*, const void*) {}
void FrGamepadTick(uint32_t) {}
bool FrGamepadOnModifierKey(uint32_t, bool) { return false; }
void FrGamepadOnKeyboard() {}
bool FrGamepadIsRecent() { return false; }
void FrGamepadEndCursorMode() {}
float FrGamepadGetCursorRadius() { return 1.0f; }
void FrGamepadShowFrameCursor(HGrTexture) {}
