// The fading panel class, pushed on a panel frame (class flags 0): the panel rests at opacity
// 0.7 and fades to 1.0 in 0.2 s while the mouse is over it or a frame inside it, and back when
// the mouse leaves. It keeps no state of its own. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void UiCtlFadePanelProc(const FrameMsgHdr* hdr, void* p1, void* p2);
