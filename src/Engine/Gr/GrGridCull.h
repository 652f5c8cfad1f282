// Grid culling: which cells of each row of a regular XY grid the current view frustum
// can see from above. The frustum's silhouette on the XY plane becomes at most five 2-D
// lines, and each requested row is clipped against them into one span of columns. Reads
// the current frustum (a device must exist); writes only the caller's arrays.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

struct GrCullRange {
    int32_t min, max;  // rows min to max - 1
};

// rowSpans: max - min entries of {first column, end column} (visible columns first to
// end - 1; {0, 0} none), or null with an empty range. overallBounds: {min column, min row,
// max column, max row} of the whole frustum, or null (but one output must be given).
// A step of 0 or less is fatal.
void GrCullGrid(const MathVec2* gridStep, const GrCullRange* horzLineRange, int32_t (*horzLineData)[2],
                int32_t overallBounds[4]);

constexpr uint32_t GR_CULL_MAX_LINE_COUNT = 5;
// Adds edge `edge` (0 to 7) of the frustum pyramid as a line a x + b y + c = 0 (inside when
// <= 0) when it is a silhouette edge seen from above.
void GrCullAddEdgeLine(uint32_t* lineCount, MathVec3* lines, const MathPlane* planes, const MathVec3* points,
                       uint32_t edge);
