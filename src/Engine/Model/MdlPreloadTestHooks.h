// Test knobs of the preload list: reads held pending, and what the list holds.
#pragma once

#include <cstdint>

// While set, every record's read counts as pending (nothing is created from it).
void ModelPreloadTestHoldReads(bool hold);
// The number of records, and whether a file id has one (and whether its model exists).
uint32_t ModelPreloadTestCount();
bool ModelPreloadTestHas(uint32_t fileId, bool* hasModel);
