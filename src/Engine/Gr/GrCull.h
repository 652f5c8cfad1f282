// The ground footprint of the view frustum on a grid, row by row: what the map's
// visibility clips its bit maps to. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

// Grid columns [start, end) of one grid row; {0, 0} where the footprint does not reach.
struct GrGridSpan {
    int32_t start;
    int32_t end;
};
// Grid rectangle of the whole footprint (columns and rows, end exclusive).
struct GrGridBounds {
    int32_t x0, y0, x1, y1;
};

// For each grid row i in [rowMin, rowMax): spans[i - rowMin] = {floor(xa / step.x),
// ceil(xb / step.x)}, [xa, xb] being the x extent within the world band [i step.y,
// (i + 1) step.y] of the current frustum's footprint on the x-y plane (a device must
// exist). bounds, when given, gets the footprint's grid rectangle. Fatal: a step not above
// 0 ("gridStep.x > 0", "gridStep.y > 0"), rows without spans ("horzLineData ||
// (horzLineRange.min == horzLineRange.max)"), neither output ("horzLineData ||
// overallBounds").
void GrCullGridFootprint(const MathVec2& gridStep, int32_t rowMin, int32_t rowMax, GrGridSpan* spans,
                         GrGridBounds* bounds);
// The same over the convex hull of given points (their x and y): the frustum's eye and far
// corners in the call above.
void GrCullGridFootprintOf(const MathVec3* points, uint32_t count, const MathVec2& gridStep, int32_t rowMin,
                           int32_t rowMax, GrGridSpan* spans, GrGridBounds* bounds);
