// Shared inside the terrain module: the record's construction without its layers filled.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

struct TrnTerrain;

namespace ITrn {

// Allocates and constructs the record, its layer store, chunk manager, texturing and update
// state for dims (multiples of 32) over rect, and applies the terrain preferences. The
// layers hold zeros.
TrnTerrain* CreateRecord(const uint32_t dims[2], const MathRect& rect, uint32_t flags);

}  // namespace ITrn
