// Layout requests: a frame whose wanted size may have changed tells the parent that
// measured it and is measured again. The frame record runs these at creation and death,
// so nothing here reaches the solver or the fonts.

#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"

using namespace IFrame;

namespace IFrame {

void FrameNotifyParentOfSize(Frame* frame) {
    Frame* parent = FrameGetParentRecord(frame);
    // A parent on its way out has no layout left to redo.
    if (!parent || parent->state.Test(FRAME_STATE_DESTROYING)) return;
    if (frame->style & FRAME_STYLE_MEASURED_REQUEST) FrameRequestLayout(parent->msg.m_id);
    if (!FrameFromIdOrNull(parent->msg.m_id)) return;
    if (frame->style & FRAME_STYLE_MEASURED_NOTIFY) {
        FrameSetState(parent, FRAME_STATE_SIZE_NOTIFY, 0, 0);
        FrameLayoutQueue(parent);
    }
}

}  // namespace IFrame

void FrameRequestLayout(uint32_t frameId) {
    Frame* frame = FrameFromId(frameId);
    FrameNotifyParentOfSize(frame);
    if (FrameFromIdOrNull(frameId) != frame) return;
    IFrame::FrameNotify(frame, FRAME_NOTIFY_LAYOUT_REQUEST, nullptr, nullptr);
    if (FrameFromIdOrNull(frameId) != frame) return;
    // A frame whose size comes from measuring is measured again.
    MathVec2 parent = {0.0f, 0.0f};
    if (const Frame* p = FrameGetParentRecord(frame)) parent = {p->rect.m_client.x1 - p->rect.m_client.x0,
                                                                p->rect.m_client.y1 - p->rect.m_client.y0};
    MathRect pos = FramePositionRect(frame, parent.x, parent.y);
    MathVec2 form;
    FrFormControlSize(&form, frame, {0.0f, 0.0f});
    if ((pos.x1 - pos.x0 == 0.0f && form.x == 0.0f) || (pos.y1 - pos.y0 == 0.0f && form.y == 0.0f))
        FrameLayoutQueue(frame);
}

void FrameInvalidateLayout(uint32_t frameId) {
    Frame* frame = FrameFromId(frameId);
    FrameSetState(frame, FRAME_STATE_SIZE_NOTIFY, 0, 0);
    FrameLayoutQueue(frame);
}
