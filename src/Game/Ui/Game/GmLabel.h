// Screen labels: the large titles over the middle of the world view, the map's name on
// arrival among them. Until they are built these are least bodies: a label frame with
// nothing of its own, and an arrival that shows none. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The map-arrival label under `parent` (the game view).
void GmLabelShowMap(uint32_t parent);
