// The starting-equipment colour page of character creation. Created by the creation root
// (child 5) with the creation context as its creation parameter. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void CrItemColorProc(const FrameMsgHdr* hdr, void* p1, void* p2);
