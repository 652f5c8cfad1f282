// Test knobs of the handle table: what it holds now.
#pragma once

#include <cstdint>

uint32_t HandleTestChunkCount();  // chunks of records allocated
uint32_t HandleTestAllocCount();  // records in use
