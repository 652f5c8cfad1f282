// The map's precomputed visibility for the camera's cell: two sets, each a bit map of the
// cells seen from there at a visibility level, in the form PartitionQueryMasked reads.
// Game thread.
#pragma once

#include <cstdint>

// Set 0 or 1 at a level; null when the map carries no visibility (every cell counts as seen
// by set 0 then).
const uint32_t* MapGetVisibilitySet(uint32_t set, uint32_t level);
