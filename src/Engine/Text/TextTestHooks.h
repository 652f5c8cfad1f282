// Test knobs of the text engine: a look at the calling context's scratch pool.
#pragma once

#include <cstdint>

struct TextScratchCounts {
    uint32_t used;
    uint32_t free;
};
TextScratchCounts TextTestGetScratchCounts();
