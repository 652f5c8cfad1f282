/*
 * Skins the engine message box by answering class creation and the button-class query itself and
 * leaving the rest to the base.
 */
#include "Game/Ui/Controls/UiCtlMsgBox.h"

#include "Engine/Dialog/DlgMsg.h"
#include "Game/Ui/Controls/UiCtlBtn.h"

void UiCtlMsgBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = DlgMsgProc; return;
        case DLG_MSG_QUERY_CLASSES: ((DlgMsgClasses*)p2)->buttonProc = UiCtlBtnProc; return;
    }
    FrameDefProc(hdr, p1, p2);
}
