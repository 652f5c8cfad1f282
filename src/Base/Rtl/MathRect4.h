// The sum of two four-float records (insets, margins, rects), as the dialog frames grow
// their insets by a margin.
#pragma once

#include "Base/Rtl/Math.h"

// Adds b to a component by component, in place, and returns a copy of the sum.
MathRect MathRect4Add(MathRect* a, const MathRect* b);
