#include "Game/Ui/Controls/UiCtlHideUi.h"

#include "Engine/Controls/CtlBtn.h"
#include "Game/Ui/Controls/UiCtlBtn.h"

// The toggle without its hover panel: a game check button and nothing more.

void UiCtlHideUiProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        FrameClassCreateMsg* msg = (FrameClassCreateMsg*)p1;
        *msg->style |= CTL_BTN_STYLE_TOGGLE;
        *msg->baseProc = UiCtlBtnProc;
        return;
    }
    FrameDefProc(hdr, p1, p2);
}
