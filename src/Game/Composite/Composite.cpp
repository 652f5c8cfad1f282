#include "Game/Composite/Composite.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Game/Composite/CpsCache.h"

// No composite model is built yet: there is no local player and nothing is worn.

void CpsInit() { CpsDataLoad(CPS_DATA_FILE_ID); }
void CpsShutdown() { CpsCacheDestroy(); }

uint32_t CpsPlayerGetSummary(HComposite, CpsSummary* summary) {
    ASSERT(summary);
    MemZero(summary, sizeof(*summary));
    return 0;
}

void CpsRefreshItem(uint32_t) {}

void CpsBlitTabard(HGrTexture, uint32_t, uint32_t, const CpsTabard*) {}
