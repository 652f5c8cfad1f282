/*
 * Serves the sight interface with no solids behind it: both ways of making a set keep just the
 * four nav words, the line test answers 0 for any segment, and the bloat reports success without
 * appending a byte. SightDestroy frees the set.
 */
#include "Engine/Map/Sight/Sight.h"

#include <cstring>

#include "Base/Rtl/Err.h"

// Until the sight data is read, nothing blocks a line.

SightSet* SightCreate(const uint32_t navWords[4], const MapParams*) {
    SightSet* sight = new SightSet{};
    std::memcpy(sight->navWords, navWords, sizeof(sight->navWords));
    return sight;
}

SightSet* SightImport(const uint32_t navWords[4], const MapParams* params, uint32_t bytes, const void* data) {
    ASSERT(data || !bytes);
    return SightCreate(navWords, params);
}

bool SightBloat(const MapParams*, uint32_t, uint32_t bytes, const void* data, PropsSet*, ZnZones*, MsProgress*,
                Array<uint8_t>* out) {
    ASSERT(data || !bytes);
    ASSERT(out);
    return true;
}

void SightDestroy(SightSet* sight) { delete sight; }

int SightLineTest(SightSet* sight, const float*, const float*, uint32_t, float*, float) {
    ASSERT(sight);
    return 0;
}
