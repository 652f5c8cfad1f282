#include "Engine/Frame/FrameLayout.h"

#include "Engine/Frame/FrameRecord.h"

// Least form of the layout queue: it keeps the queue (a frame leaves it when its rect part
// goes) and empties it at every pass without placing anything.

namespace {

List<IFrame::CRect> s_layoutQueue(LINK_OFFSET(IFrame::CRect, m_queueLink));

}  // namespace

void IFrame::FrameLayoutQueue(Frame* frame) { s_layoutQueue.Link(&frame->rect, LIST_LINK_BEFORE, nullptr); }

void FrameLayoutRun() { s_layoutQueue.UnlinkAll(); }

void FrameInvalidateTree() {}
