#include "Game/Ui/Ui.h"
#include "Game/Ui/UiScreens.h"

// The pre-game frame before its screens: it stands for the pre-game state and takes the
// automatic login without keeping anything of it.

void UiPregameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case UI_PREGAME_MSG_GET_STATE: *(uint32_t*)p2 = UI_STATE_PREGAME; return;
        case UI_PREGAME_MSG_AUTO_LOGIN: return;
    }
    FrameDefProc(hdr, p1, p2);
}
