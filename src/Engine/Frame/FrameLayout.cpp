#include "Engine/Frame/FrameLayout.h"

#include "Engine/Frame/FrameInternal.h"

// Least form of the layout queue: it keeps the queue (a frame leaves it when its rect part
// goes) and empties it at every pass without placing anything.

namespace {

List<IFrame::CRect> s_layoutQueue(LINK_OFFSET(IFrame::CRect, m_queueLink));

}  // namespace

void IFrame::FrameLayoutQueue(Frame* frame) { s_layoutQueue.Link(&frame->rect, LIST_LINK_BEFORE, nullptr); }

void IFrame::FrameLayoutTeardown(Frame* frame) { frame->layout.SetCapacity(0, 0); }

MathVec2 IFrame::FrameLayoutContentSize(Frame*, MathVec2) { return {0.0f, 0.0f}; }

void FrameLayoutRun() { s_layoutQueue.UnlinkAll(); }

void FrameInvalidateTree() {}

void FrameAddLayoutItem(uint32_t frameId, int32_t, uint32_t, int32_t) { IFrame::FrameLayoutQueue(IFrame::FrameFromId(frameId)); }
