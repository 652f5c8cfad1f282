// The gamepad part of every frame record: its place in the gamepad list, and what a dying
// frame leaves behind. Kept apart from the pad's event paths.

#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FramePadInternal.h"

using namespace IFrame;

FrameGamepadState& IFrame::FrGamepadState() {
    static FrameGamepadState s_state;
    return s_state;
}

void IFrame::FrameGamepadConstruct(Frame* frame) { frame->gamepad.m_order = ++FrGamepadState().nextOrder; }
void IFrame::FrameGamepadStateChanged(Frame*, uint32_t, uint32_t) {}
void IFrame::FrameGamepadFree(Frame*) {}
