/*
 * Forwards each message to FrameDefProc with its parameters untouched.
 */
#include "Game/Ui/Controls/UiCtlSmallBtnSkin.h"

void UiCtlSmallBtnSkinProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
