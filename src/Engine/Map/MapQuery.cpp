#include "Engine/Map/Map.h"

// No map is loaded by this client yet: there is never a current map, and nothing blocks a
// line.

int MapIsCreated() { return 0; }

int MapQueryLine(const float*, const float*, uint32_t, float* fraction, float) {
    *fraction = 1.0f;
    return 0;
}
