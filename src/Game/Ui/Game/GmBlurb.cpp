#include "Game/Ui/Game/GmBlurb.h"

#include "Game/Ui/UiFrameQueue.h"

// With nothing to show, the entry gives its turn back at once: its queue shares one group with
// the notify texts and the unlock blurbs, which would wait behind it for ever.
void GmBlurbProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_FRAME_QUEUE_MSG_ACTIVATED) {
        FrameNotifyParent(hdr->frameId, UI_FRAME_QUEUE_NOTIFY_LEAVE, nullptr, nullptr);
        return;
    }
    FrameDefProc(hdr, p1, p2);
}
