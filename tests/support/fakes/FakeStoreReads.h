// A knob in place of what the store reads of the clients below it (StoreReads.cpp): the
// player's store region, which the test moves as a change of text language would, and the
// territory played in.
#pragma once

#include <cstdint>

extern uint32_t g_fakeStoreRegion;     // StoreGetRegion; 1 at start
extern uint32_t g_fakeStoreTerritory;  // StoreGetTerritory; 0 at start
