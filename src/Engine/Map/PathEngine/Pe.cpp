#include "Engine/Map/PathEngine/Pe.h"

#include "Base/Rtl/Err.h"

PeHolder* PeCreate() { return new PeHolder{}; }

PeHolder* PeLoad(uint32_t bytes, const void* data) {
    ASSERT(data || !bytes);
    return new PeHolder{bytes};
}

void PeDestroy(PeHolder* holder) { delete holder; }

int PeIsActive(const PeHolder*) { return 0; }

int PeQueryAltitude(const PeHolder*, const PePosition&, float* altitude) {
    *altitude = 0.0f;
    return 0;
}

void PeQueryPath(const PeHolder*, const PePosition&, const PePosition&, uint32_t, float, uint32_t, uint32_t* count,
                 PePosition*) {
    *count = 0;
}

void PeQueryDirection(const PeHolder*, const PePosition&, float, float, uint32_t, uint32_t, uint32_t* count,
                      PePosition*) {
    *count = 0;
}
