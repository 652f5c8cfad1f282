// The stacking sweep of the avoid texts: rectangles already sorted by centre climb, from the
// lowest up, over the nearest lower one they touch until they touch none. It knows nothing of
// frames or groups, so the per-frame pass and its benchmark's floor run the same sweep.
// Interactive thread only (the scratch is the caller's).
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Math.h"

// One text's rectangle and the vertical position its frame is placed at; both rise together.
struct AtStackItem {
    MathRect rect;
    float posY;
};

// What a sweep leaves allocated, kept by the caller so that a frame allocates nothing once
// the crowd is seen.
struct AtStackScratch {
    std::vector<uint32_t> cellHead;  // per grid cell: the latest entry, or none
    struct Entry {
        uint32_t index;  // sorted position of the rectangle
        uint32_t next;   // the cell's earlier entry, or none
    };
    std::vector<Entry> entries;
};

// Stacks items[0..count) in place. Each item, in order, moves up by P.y1 - y0 (rectangle and
// posY) for the latest earlier item P it overlaps on both axes, again until it overlaps none;
// the earlier items keep their places. Returns the number of climbs. Each climb costs a few
// grid cells however large the crowd, but a text climbs once per text it passes, so a crowd
// that piles up high still costs more per text than a sparse one.
uint32_t AtStackSweep(AtStackItem* items, uint32_t count, AtStackScratch* scratch);
