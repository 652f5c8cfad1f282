// The height page of character creation: the slider that sets the figure's height. Created by
// the creation root (child 1) with the creation context as its creation parameter. Interactive
// thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void CrBodyScaleProc(const FrameMsgHdr* hdr, void* p1, void* p2);
