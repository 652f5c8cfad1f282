// Float rectangles of the map module that other modules call by name. No state: any
// thread.
#pragma once

#include "Base/Rtl/Math.h"

// out = the overlap of a and b: {max x0, max y0, min x1, min y1}. No checks: the result
// may be empty (x1 <= x0 or y1 <= y0). out may be a or b.
MathRect* RectIntersect(MathRect* out, const MathRect* a, const MathRect* b);
