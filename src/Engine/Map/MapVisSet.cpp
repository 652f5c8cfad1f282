#include "Engine/Map/MapVisSet.h"

// The map keeps its visibility chunk unread, so there is no set to give: callers treat every
// cell as seen.
const uint32_t* MapGetVisibilitySet(uint32_t, uint32_t) { return nullptr; }
