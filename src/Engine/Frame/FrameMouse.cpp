// The pointer part of the frame system in its least form until pointer dispatch comes:
// pointer events are dropped, as events without a receiver are.

#include "Engine/Frame/FrameMouse.h"

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameInternal.h"

void FrMouseOnEvent(const EventRecord*, const void*) {}
void FrMouseTick() {}

void FrameSetMouseFlags(uint32_t frameId, uint32_t set, uint32_t clear) {
    Frame* frame = IFrame::FrameFromId(frameId);
    frame->mouse.m_flags = set | (frame->mouse.m_flags & ~clear);
}
uint32_t FrameGetMouseFlags(uint32_t frameId) { return IFrame::FrameFromId(frameId)->mouse.m_flags; }
bool FrameHasMouseFocus(uint32_t frameId) {
    return IFrame::FrameFromId(frameId)->state.Test(FRAME_STATE_MOUSE_FOCUS);
}
uint32_t FrameGetMouseFocus() { return 0; }
uint32_t FrameGetInputMode() { return FRAME_INPUT_MOUSE; }
void FrameBeginDrag(uint32_t, uint32_t, uint32_t, uint32_t, const void*, uint32_t) {}
void FrameCancelDrag() {}
uint32_t FrameGetDragSource() { return 0; }
uint32_t FrameGetDragTarget() { return 0; }
int32_t FrameBeginMouseLook(uint32_t) { return 0; }
void FrMouseSetInputMode(uint32_t) {}
void FrMouseMove(const MathVec2*) {}
void FrMousePress(const MathVec2*, uint32_t, bool) {}
void FrMouseRelease(const MathVec2*, uint32_t) {}
void FrMouseReleaseNoSearch(uint32_t) {}
void FrMouseRelativeMove(const MathVec2*) {}
void FrMouseScroll(float, float) {}
void FrMouseSetParked(bool) {}
bool FrMouseOnEscape() { return false; }

namespace IFrame {

CMouse::CMouse() : m_captures(LINK_OFFSET(FrameCaptureNode, frameLink)) {}

Frame* FrameFindUnderPoint(const MathVec2*, uint32_t, int32_t* element) {
    *element = 0;
    return nullptr;
}
Frame* FrameFindNearPoint(const MathVec2*, float, uint32_t, int32_t* element) {
    *element = 0;
    return nullptr;
}

void FrameMouseConstruct(Frame*) {}
void FrameMouseInit(Frame*) {}
void FrameMouseStateChanged(Frame*, uint32_t, uint32_t) {}
void FrameMouseTeardown(Frame*) {}
void FrameMouseFree(Frame*) {}

}  // namespace IFrame
