// Tooltips in their least form until they come: tips are never shown.

#include "Engine/Frame/FrameTip.h"

#include "Engine/Frame/FrameInternal.h"

void FrameSetTip(uint32_t frameId, uint32_t, FrameProc, const void*, uint32_t) { IFrame::FrameFromId(frameId); }
void FrameSetTipPlacement(uint32_t frameId, uint32_t, uint32_t, const MathVec2*) { IFrame::FrameFromId(frameId); }
void FrameClearTip(uint32_t frameId) { IFrame::FrameFromId(frameId); }
bool FrameIsTipActive(uint32_t frameId) { return IFrame::FrameFromId(frameId)->tip.m_tip != nullptr; }
void FrTipHover(Frame*) {}

namespace IFrame {

void FrameTipTeardown(Frame*) {}

}  // namespace IFrame
