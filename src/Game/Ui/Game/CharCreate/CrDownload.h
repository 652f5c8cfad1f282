// The step bar's content class: the banner strip over the bar's width, no insets (the panels
// are the shared UiPanelProc). Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void CrBannerProc(const FrameMsgHdr* hdr, void* p1, void* p2);
