// The Back and Next buttons that the multi-page windows (character creation, the store,
// the account screens) share. Until those windows give them their own look they are the
// game's push button: a click notifies the parent 7. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

// Base UiCtlBtnProc; its create parameter is the button's coded text.
void UiNavButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t UI_NAV_BUTTON_NOTIFY_CLICK = 7;
