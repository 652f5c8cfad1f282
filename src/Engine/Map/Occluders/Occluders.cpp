#include "Engine/Map/Occluders/Occluders.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"

OccludersSet* OccludersCreate() { return new OccludersSet{}; }

OccludersSet* OccludersImport(uint32_t bytes, const void* data, const char16_t*) {
    ASSERT(!bytes || data);
    return new OccludersSet{};
}

void OccludersDestroy(OccludersSet* occluders) { delete occluders; }

uint32_t OccGetPlanes(const OccludersSet*, const float*, float (*)[4][3], uint32_t) { return 0; }

void OccLogDevOnly(const OccludersSet*) {
    LogMsgA(LOG_DEBUG, "Occlusion plane rendering is only enabled for Dev. build versions.");
}
