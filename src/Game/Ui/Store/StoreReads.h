// What the store reads of the clients below it: the player's store region, from the account
// territory of the network client and the current text language, and the territory played
// in. Game thread.
#pragma once

#include <cstdint>

// 1 to 6 (ConstStoreGetRegion).
uint32_t StoreGetRegion();
// The territory the player plays in (the network client's).
uint32_t StoreGetTerritory();
