// The game UI's item services: which inventory an agent's equipment lives in, and the items the
// player uses from the game's windows. This is their least body until the item windows are
// built: no inventory is known and uses do nothing. Interactive thread only.
#pragma once

#include <cstdint>

// The controlled character's own inventory, or the inventory of the hero row of that agent;
// 0 when it has none. The least body knows no inventory and answers 0.
uint32_t GmItemGetAgentInventory(uint32_t agentId);
// Uses the item on the agent. Both non-zero (the caller checks what a server named).
void GmItemUseOn(uint32_t item, uint32_t agent);
