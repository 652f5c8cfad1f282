// The anchor rule of the game's windows: a frame placed near the closer edges of its parent
// keeps that distance when the parent changes size. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

// The placement flags (FRAME_ANCHOR_*) for a frame at offset with size inside a parent of
// parentSize: per axis the nearer edge (left 2 or right 8; bottom 4 or top 16; the first on
// a tie), or none (centred) when noCentre is false and the centres lie closer than both edges.
uint32_t UiChooseAnchor(const MathVec2* offset, const MathVec2* size, const MathVec2* parentSize, bool noCentre);
