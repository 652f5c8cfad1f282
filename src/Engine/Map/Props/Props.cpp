/*
 * Makes and frees props sets that hold nothing: create and import both return a new set, which the
 * caller must give back through PropsDestroy.
 */
#include "Engine/Map/Props/Props.h"

#include "Base/Rtl/Err.h"

// Until the props are read, a set holds none.

PropsSet* PropsCreate(const MapParams*) { return new PropsSet{}; }

PropsSet* PropsImport(const MapParams*, uint32_t bytes, const void* data, const char16_t*, uint32_t) {
    ASSERT(!bytes || data);
    return new PropsSet{};
}

// Reports success without appending to out.
bool PropsBloat(uint32_t bytes, const void* data, const char16_t*, MsProgress*, Array<uint8_t>* out) {
    ASSERT(!bytes || data);
    ASSERT(out);
    return true;
}

void PropsDestroy(PropsSet* props) {
    ASSERT(props);
    delete props;
}

uint32_t PropsGetCount(const PropsSet* props) {
    ASSERT(props);
    return props->count;
}
