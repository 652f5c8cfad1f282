// The add button: a small game button (base: the game button) labelled "+" that asks for 16
// units more width than its label. Windows create it by procedure, without a create
// parameter. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void UiCtlAddBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr float UI_CTL_ADD_BTN_EXTRA_WIDTH = 16.0f;
