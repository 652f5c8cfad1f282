// The layout queue and the items' part of the frame record. Kept apart from the pass and
// the solver: the record's lifecycle needs only these, and programs that never lay out
// link without the solver and the fonts it measures gaps with.

#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameLayoutSolver.h"

namespace IFrame {

namespace {

List<CRect> s_layoutQueue(LINK_OFFSET(CRect, m_queueLink));

}  // namespace

List<CRect>& FrameLayoutQueueList() { return s_layoutQueue; }

void FrameLayoutQueue(Frame* frame) { s_layoutQueue.Link(&frame->rect, LIST_LINK_BEFORE, nullptr); }

void FrameLayoutTeardown(Frame* frame) {
    Array<FrameLayoutItem*>& items = frame->layout;
    for (uint32_t i = items.Count(); i-- > 0;) delete items[i];
    items.SetCapacity(0, 0);
}

}  // namespace IFrame
