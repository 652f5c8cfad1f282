// The cinematic effects of the game view (its child 1): bars, skip button, captions and fades
// while a cinematic plays. Until they are built this is the least body: a frame with nothing
// of its own. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void GmCinematicEffectsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
