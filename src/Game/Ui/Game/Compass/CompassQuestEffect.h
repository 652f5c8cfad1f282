// The glow the compass and the score boxes lay over something that just changed (create
// parameter: its size). Until the effect is built this is its least body: a frame with nothing
// of its own. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void CompassQuestEffectProc(const FrameMsgHdr* hdr, void* p1, void* p2);
