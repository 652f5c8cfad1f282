#include "Game/Ui/Account/ActFrLogin.h"

// The login frame before its fields and buttons: an empty page that keeps nothing of the
// automatic login (the game root wipes the password once it has been handed on).

void UiLoginForward(const FrameMsgHdr* hdr, void* p1, void* p2) { ActFrLoginProc(hdr, p1, p2); }

void ActFrLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == ACT_FR_LOGIN_MSG_AUTO) return;
    FrameDefProc(hdr, p1, p2);
}
