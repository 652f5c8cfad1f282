// The notice a screen puts up while it waits for the servers: the game's message box with
// one button, hidden for its first three seconds so that a quick answer never flashes it.
// The creator decides what the button does and destroys the notice when the wait ends.
#include "Base/Rtl/Err.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/UiScreens.h"

namespace {

// Hidden at first; the box stays open after its button, which only tells the creator.
constexpr uint32_t NET_CANCEL_STYLE = FRAME_STYLE_HIDDEN | DLG_MSG_STYLE_BTN_CANCEL | DLG_MSG_STYLE_KEEP_OPEN;
constexpr uint32_t NET_CANCEL_TEXT_MESSAGE = 342, NET_CANCEL_TEXT_BUTTON = 24;
constexpr uint32_t NET_CANCEL_TIMER = 0;
constexpr float NET_CANCEL_DELAY = 3.0f;  // seconds a wait may last unseen

}  // namespace

void DlgNetCancelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* msg = (FrameClassCreateMsg*)p1;
            *msg->style |= NET_CANCEL_STYLE;
            *msg->baseProc = UiCtlMsgBoxProc;
            break;
        }
        case FRAME_MSG_CREATE: {
            // The box below made its text and button already (classes are created from the base).
            const uint32_t frame = hdr->frameId;
            FrameSendMsg(frame, DLG_MSG_SET_CANCEL_TEXT, (void*)TextCode(NET_CANCEL_TEXT_BUTTON), nullptr);
            FrameSendMsg(frame, DLG_MSG_SET_TEXT, (void*)TextCode(NET_CANCEL_TEXT_MESSAGE), nullptr);
            FrameSetTimer(frame, NET_CANCEL_TIMER, NET_CANCEL_DELAY);
            FramePushClass(frame, UiCtlDlgProc, 0);  // no close button, no close keys
            break;
        }
        case FRAME_MSG_TIMER:
            ASSERT_TEXT(((const FrameTimerMsg*)p1)->timerId == NET_CANCEL_TIMER,
                        "((FrameMsgTimer const *)msg)->code == 0");
            FrameShow(hdr->frameId, true);
            FrameSetKeyFocus(hdr->frameId);
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
