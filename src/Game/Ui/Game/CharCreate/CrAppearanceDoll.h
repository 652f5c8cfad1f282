// The preview dressing of character creation: the pre-game's creation figure dressed with the
// starting items. Created by the creation root (child 4) with the creation context as its
// creation parameter. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void CrAppearanceDollProc(const FrameMsgHdr* hdr, void* p1, void* p2);
