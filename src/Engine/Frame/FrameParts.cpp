// The parts of the frame record that later work fills (cursors, gamepad, keys, pointer,
// tooltips, title bars, touch), in their least form: they keep nothing and react to
// nothing yet.

#include "Engine/Frame/FrameInternal.h"

namespace IFrame {

void FrameCursorConstruct(Frame*) {}
void FrameCursorTeardown(Frame*) {}
void FrameGamepadConstruct(Frame*) {}
void FrameGamepadInit(Frame*) {}
void FrameGamepadStateChanged(Frame*, uint32_t, uint32_t) {}
void FrameGamepadTeardown(Frame*) {}
void FrameGamepadFree(Frame*) {}
void FrameKeyConstruct(Frame*) {}
void FrameKeyInit(Frame*) {}
void FrameKeyStateChanged(Frame*, uint32_t, uint32_t) {}
void FrameKeyTeardown(Frame*) {}
void FrameKeyFree(Frame*) {}
void FrameMouseConstruct(Frame*) {}
void FrameMouseInit(Frame*) {}
void FrameMouseStateChanged(Frame*, uint32_t, uint32_t) {}
void FrameMouseTeardown(Frame*) {}
void FrameMouseFree(Frame*) {}

void FrameTipTeardown(Frame*) {}
void FrameTitleBarTeardown(Frame*) {}
void FrameTouchConstruct(Frame*) {}
void FrameTouchTeardown(Frame*) {}
void FrameTouchFree(Frame*) {}

}  // namespace IFrame
