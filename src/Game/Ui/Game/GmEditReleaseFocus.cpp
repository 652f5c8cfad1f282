/*
 * Maps each of the three edit notifications to a keep bit and, when the frame's class flags lack
 * that bit, drops the key focus before passing the message on to the base classes.
 */
#include "Game/Ui/Game/GmEditReleaseFocus.h"

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/FrameKey.h"
#include "Game/Ui/Controls/UiCtlEdit.h"

void GmEditReleaseFocusProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlEditProc; return;
        case FRAME_MSG_NOTIFY_SELF: {
            const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
            // A notification from another frame leaves the focus alone, as does an empty one.
            if (!m || m->frameId != hdr->frameId) break;
            uint32_t keep = 0;
            switch (m->notifyId) {
                case CTL_EDIT_NOTIFY_ENTER: keep = GM_EDIT_KEEP_FOCUS_ON_ENTER; break;
                case CTL_EDIT_NOTIFY_ESCAPE: keep = GM_EDIT_KEEP_FOCUS_ON_ESCAPE; break;
                case CTL_EDIT_NOTIFY_TAB: keep = GM_EDIT_KEEP_FOCUS_ON_TAB; break;
                default: break;
            }
            // The notification still goes on to the base classes and the parent.
            if (keep && !(hdr->classFlags & keep)) FrameSetKeyFocus(0);
            break;
        }
    }
    FrameDefProc(hdr, p1, p2);
}
