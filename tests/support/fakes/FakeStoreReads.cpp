/*
 * Answers the store's region and territory reads from two globals that tests set.
 */
#include "support/fakes/FakeStoreReads.h"

#include "Game/Ui/Store/StoreReads.h"

uint32_t g_fakeStoreRegion = 1;

uint32_t StoreGetRegion() { return g_fakeStoreRegion; }

uint32_t g_fakeStoreTerritory = 0;

uint32_t StoreGetTerritory() { return g_fakeStoreTerritory; }
