// The hide-interface toggle the login and game screens carry: for now a plain game check
// button; its creator sets it checked from AutoHideUi and hears CTL_BTN_NOTIFY_CHECKED and
// CTL_BTN_NOTIFY_UNCHECKED. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

// Base: the game button, as a toggle; create parameter unused.
void UiCtlHideUiProc(const FrameMsgHdr* hdr, void* p1, void* p2);
