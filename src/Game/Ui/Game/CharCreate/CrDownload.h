// The character-creation panels' content classes: the bordered panel and the banner strip.
// Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void CrPanelBorderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void CrBannerProc(const FrameMsgHdr* hdr, void* p1, void* p2);
