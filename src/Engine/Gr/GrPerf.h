// Performance counters: running sums of the engine's work that the frame statistics read.
// Interactive thread only.
#pragma once

#include <cstdint>

// Glyph sheets in use, added by the fonts' per-frame step.
constexpr uint32_t GR_COUNTER_FONT_PAGES = 3;

// Front-end modules add to any counter (below GR_COUNTERS); sums wrap at 32 bits and are
// never reset.
void IGrPerfAddCounter(uint32_t counter, uint32_t amount);
