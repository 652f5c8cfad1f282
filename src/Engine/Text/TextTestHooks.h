// Test knobs of the text engine: a look at the calling context's scratch pool and at the
// word forms it resolves texts in.
#pragma once

#include <cstdint>

struct TextScratchCounts {
    uint32_t used;
    uint32_t free;
};
TextScratchCounts TextTestGetScratchCounts();

// Whether the calling context resolves texts in the feminine word forms (0 or 1).
uint32_t TextTestGetFeminine();

// How many decode requests a cancel could still find (those neither finished nor cancelled).
uint32_t TextTestGetCancellableCount();
