// Items the player uses and moves from the game's windows. Until they are built this is the
// module's least body: the calls are taken and do nothing. Interactive thread only.
#pragma once

#include <cstdint>

// Uses the item on the agent. Both non-zero (the caller checks what a server named).
void GmItemUseOn(uint32_t item, uint32_t agent);
