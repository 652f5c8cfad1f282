// Notifications: a frame reports to itself first, which may consume the report, and then
// to its parent. They never travel further up.

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"

namespace IFrame {

void FrameNotify(Frame* frame, uint32_t notifyId, void* p1, void* p2) {
    if (!FrameGetParentRecord(frame)) return;  // the root has no one to tell
    uint32_t id = frame->msg.m_id;
    FrameNotifyMsg msg = {id, frame->msg.m_childCode, notifyId, p1, p2};
    uint32_t consumed = 0;
    FrameSendRecord(frame, FRAME_MSG_NOTIFY_SELF, &msg, &consumed);
    if (FrameFromIdOrNull(id) != frame || consumed) return;
    FrameSendRecord(FrameGetParentRecord(frame), FRAME_MSG_NOTIFY, &msg, nullptr);
}

}  // namespace IFrame

void FrameNotifyParent(uint32_t childId, uint32_t notifyId, void* p1, void* p2) {
    ASSERT_TEXT(childId, "childId");
    ASSERT_TEXT(notifyId >= FRAME_NOTIFY_EX, "notifyId >= FRAME_NOTIFY_EX");
    IFrame::FrameNotify(IFrame::FrameFromId(childId), notifyId, p1, p2);
}
