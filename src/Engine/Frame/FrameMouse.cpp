// The pointer part of the frame system in its least form until pointer dispatch comes:
// pointer events are dropped, as events without a receiver are.

#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameInternal.h"

void FrMouseOnEvent(const EventRecord*, const void*) {}
void FrMouseTick() {}
bool FrMouseOnEscape() { return false; }

namespace IFrame {

void FrameMouseConstruct(Frame*) {}
void FrameMouseInit(Frame*) {}
void FrameMouseStateChanged(Frame*, uint32_t, uint32_t) {}
void FrameMouseTeardown(Frame*) {}
void FrameMouseFree(Frame*) {}

}  // namespace IFrame
