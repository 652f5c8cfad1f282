// The parts of the frame record that later work fills (cursors, gamepad, title bars,
// touch), in their least form: they keep nothing and react to nothing yet.

#include "Engine/Frame/FrameInternal.h"

namespace IFrame {

void FrameGamepadConstruct(Frame*) {}
void FrameGamepadInit(Frame*) {}
void FrameGamepadStateChanged(Frame*, uint32_t, uint32_t) {}
void FrameGamepadTeardown(Frame*) {}
void FrameGamepadFree(Frame*) {}

void FrameTitleBarTeardown(Frame*) {}
void FrameTitleBarEnter(Frame*) {}
void FrameTitleBarLeave() {}
void FrameTitleBarPress(const FramePointerEvt*, int32_t) {}
void FrameTitleBarMove(const FramePointerEvt*, int32_t) {}
void FrameTitleBarRelease(const FramePointerEvt*, int32_t) {}

}  // namespace IFrame
