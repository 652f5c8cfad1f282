// The title-bar part of the frame record, in its least form until title bars exist: it
// keeps nothing and reacts to nothing yet.

#include "Engine/Frame/FrameInternal.h"

namespace IFrame {

void FrameTitleBarTeardown(Frame*) {}
void FrameTitleBarEnter(Frame*) {}
void FrameTitleBarLeave() {}
void FrameTitleBarPress(const FramePointerEvt*, int32_t) {}
void FrameTitleBarMove(const FramePointerEvt*, int32_t) {}
void FrameTitleBarRelease(const FramePointerEvt*, int32_t) {}

}  // namespace IFrame
