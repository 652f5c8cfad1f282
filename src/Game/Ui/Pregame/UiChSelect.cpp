#include "Game/Ui/Pregame/UiChSelect.h"

// The select window before its list and cards: nothing is selected.

void UiChSelect(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case UI_CH_SELECT_MSG_GET_SELECTED:
        case UI_CH_SELECT_MSG_88: return;
    }
    FrameDefProc(hdr, p1, p2);
}
