#include "Engine/Map/PathEngine/Pe.h"

#include "Base/Rtl/Err.h"

PeHolder* PeCreate() { return new PeHolder{}; }

PeHolder* PeLoad(uint32_t bytes, const void* data) {
    ASSERT(data || !bytes);
    return new PeHolder{bytes};
}

void PeDestroy(PeHolder* holder) { delete holder; }

int PeIsActive(const PeHolder*) { return 0; }
