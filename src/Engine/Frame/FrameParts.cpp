// The parts of the frame record that later work fills (drawing, content, cursors,
// gamepad, keys, pointer, tooltips, title bars, touch), in their least form: they keep
// nothing and react to nothing yet.

#include "Engine/Frame/FrameInternal.h"

namespace IFrame {

void FrameDrawConstruct(Frame*) {}
void FrameDrawStateChanged(Frame*, uint32_t, uint32_t) {}
void FrameDrawTeardown(Frame*) {}
void FrameContentConstruct(Frame*) {}
void FrameContentInit(Frame*) {}
void FrameContentStateChanged(Frame*, uint32_t, uint32_t) {}
void FrameContentTeardown(Frame*) {}
void FrameContentOnLayout(Frame*, uint32_t, uint32_t) {}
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
