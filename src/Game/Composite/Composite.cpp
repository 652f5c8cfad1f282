#include "Game/Composite/Composite.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

// No composite exists until composite models are built: there is no local player, nothing
// is worn and no file is needed.

void CompositeInitialize() {}
void CompositeShutdown() {}

uint32_t CpsPlayerGetSummary(HComposite, CpsSummary* summary) {
    ASSERT(summary);
    MemZero(summary, sizeof(*summary));
    return 0;
}

void CpsRefreshItem(uint32_t) {}

void CpsAddManifestFiles(uint32_t count, const uint32_t* ids, Array<uint32_t>* files) {
    ASSERT_TEXT(!count || ids, "!idCount || ids");
    ASSERT(files);
}

void CpsAddAllManifestFiles(Array<uint32_t>* files) { ASSERT(files); }

void CpsBlitTabard(HGrTexture, uint32_t, uint32_t, const CpsTabard*) {}
