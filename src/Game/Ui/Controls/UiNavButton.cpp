/*
 * Puts a thin frame class over the game's push button, naming the base at class creation and
 * passing other messages down.
 */
#include "Game/Ui/Controls/UiNavButton.h"

#include "Engine/Controls/CtlBtn.h"
#include "Game/Ui/Controls/UiCtlBtn.h"

static_assert(UI_NAV_BUTTON_NOTIFY_CLICK == CTL_BTN_NOTIFY_CLICK, "the base's click is the buttons' notification");

void UiNavButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->baseProc = UiCtlBtnProc;
        return;
    }
    FrameDefProc(hdr, p1, p2);
}
