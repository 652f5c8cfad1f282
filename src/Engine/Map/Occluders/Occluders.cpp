#include "Engine/Map/Occluders/Occluders.h"

#include "Base/Rtl/Err.h"

OccludersSet* OccludersCreate() { return new OccludersSet{}; }

OccludersSet* OccludersImport(uint32_t bytes, const void* data, const char16_t*) {
    ASSERT(!bytes || data);
    return new OccludersSet{};
}

void OccludersDestroy(OccludersSet* occluders) { delete occluders; }
