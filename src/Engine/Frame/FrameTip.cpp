// Each frame's tooltip part: its record, freed with the frame, and the shown tip, which
// goes with its owner.

#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTipInternal.h"

namespace {

IFrame::FrameTipState s_tip;

}  // namespace

namespace IFrame {

FrameTipState& FrameTipGetState() { return s_tip; }

Frame* FrTipFrame() {
    return s_tip.tipFrame && FrameFromIdOrNull(s_tip.tipFrameId) == s_tip.tipFrame ? s_tip.tipFrame : nullptr;
}

void FrTipFreeFrame() {
    Frame* tip = FrTipFrame();
    s_tip.tipFrame = nullptr;
    s_tip.tipFrameId = 0;
    if (tip && tip->state.Test(FRAME_STATE_CREATED)) FrameFree(tip);
}

void FrameTipTeardown(Frame* frame) {
    if (frame == s_tip.active) {
        FrTipFreeFrame();
        s_tip.active = nullptr;
    }
    if (frame == s_tip.tipFrame) {
        s_tip.tipFrame = nullptr;
        s_tip.tipFrameId = 0;
    }
    delete frame->tip.m_tip;
    frame->tip.m_tip = nullptr;
}

}  // namespace IFrame
