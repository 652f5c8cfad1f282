/*
 * Ends a dialog's request: drops its event subscription and wait child, then returns true on error
 * 0, only re-enables the dialog on cancel, or shows the error.
 */
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Account/ActAccount.h"
#include "Game/Ui/UiError.h"

bool ActRequestEnded(uint32_t dialog, uint32_t waitCode, uint32_t errorCode, uint32_t kind, uint32_t error) {
    FrameUnsubscribeMsg(dialog, FRAME_MSG_APP_EVENT);
    FrameDestroy(FrameGetChild(dialog, waitCode));
    if (error == 0) return true;
    if (error == NET_ERROR_CANCELLED) {
        FrameEnable(dialog, true);
    } else {
        UiErrorRecord record = {};
        record.code = error;
        UiErrorShow(dialog, errorCode, kind, &record);
    }
    return false;
}
