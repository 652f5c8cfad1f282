// Whether a map rectangle, which comes from the map file, can carry a spatial partition of
// cells of `tiles` x 96 units (valid, finite, fewer than 256 cells an axis).
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

bool EnvRectFitsPartition(const MathRect* rect, uint32_t tiles);
