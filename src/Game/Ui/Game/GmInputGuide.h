// The input guide: the gamepad buttons and what they do, shown while the gamepad drives the
// interface. Until the guide is built this is its least body: a frame with nothing of its
// own, which passes every message to its base class. Create parameter: the group (0, 1 or
// 2). Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmInputGuideProc(const FrameMsgHdr* hdr, void* p1, void* p2);
