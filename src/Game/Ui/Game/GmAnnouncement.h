// The announcement dialog (the game view's floating dialog "Announcement"): a scrolling view
// of the text it is made with. The create parameter is the text (terminated 16-bit
// characters, required); it comes from outside, so it is shown exactly as written and never
// read as markup. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmAnnouncementProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GM_ANNOUNCEMENT_CHILD_VIEW = 0;
