// The map info and travel dialog's pieces. The wedge: the translucent triangles that join the
// dialog to the place it describes on the map. Pure: any thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

// The wedge from the point p (in the dialog's coordinates) to the dialog's rectangle: four
// vertices (p, then the near corner, the far corner along x, the far corner along y) and up
// to two triangles: one when p lies above or below the dialog, one when it lies left or
// right of it. Returns the index count (0, 3 or 6): none while p lies inside.
uint32_t GmMapInfoWedge(const MathVec2& p, const MathRect& dialog, MathVec2 vertices[4], uint16_t indices[6]);
