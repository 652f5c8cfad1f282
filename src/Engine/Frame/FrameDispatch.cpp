// Message dispatch: a message goes to the most derived dispatchable class, and each class
// hands what it does not handle down the stack with FrameDefProc.

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"

namespace IFrame {

void FrameDispatch(Frame* frame, uint32_t msgId, void* p1, void* p2) {
    // The stack is read afresh for every message: handlers push, replace and pop classes.
    Array<FrameClassEntry>& classes = frame->msg.m_classes;
    for (uint32_t i = classes.Count(); i-- > 0;) {
        FrameClassEntry& entry = classes[i];
        if (!entry.proc || !(entry.flags & CLASS_FLAG_DISPATCHABLE)) continue;
        FrameMsgHdr hdr = {frame->msg.m_id, msgId, &entry.param, frame->style, entry.flags, i};
        entry.proc(&hdr, p1, p2);
        return;
    }
}

void FrameSendRecord(Frame* frame, uint32_t msgId, void* p1, void* p2) {
    ASSERT_TEXT(msgId != FRAME_MSG_CREATE, "msgId != FRAME_MSG_CREATE");
    ASSERT_TEXT(msgId != FRAME_MSG_DESTROY, "msgId != FRAME_MSG_DESTROY");
    FrameDispatch(frame, msgId, p1, p2);
}

}  // namespace IFrame

using namespace IFrame;

void FrameSendMsg(uint32_t frameId, uint32_t msgId, void* p1, void* p2) {
    Frame* frame = FrameFromId(frameId);
    ASSERT_TEXT(msgId >= FRAME_MSG_EX, "msgId >= FRAME_MSG_EX");
    FrameDispatch(frame, msgId, p1, p2);
}

void FrameDefProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Frame* frame = FrameFromIdOrNull(hdr->frameId);
    if (!frame || hdr->msgId == FRAME_MSG_CREATE || hdr->msgId == FRAME_MSG_DESTROY) return;
    Array<FrameClassEntry>& classes = frame->msg.m_classes;
    ASSERT_TEXT(hdr->reserved < classes.Count(), "hdr.reserved < frame->msg.m_classes.Count()");
    for (uint32_t i = hdr->reserved; i-- > 0;) {
        FrameClassEntry& entry = classes[i];
        if (!entry.proc) continue;
        FrameMsgHdr lower = *hdr;
        lower.param = &entry.param;
        lower.classFlags = entry.flags;
        lower.reserved = i;
        entry.proc(&lower, p1, p2);
        return;
    }
}
