// The game UI's item services: which inventory an agent's equipment lives in. This is its least
// body until the item windows are built. Interactive thread only.
#pragma once

#include <cstdint>

// The controlled character's own inventory, or the inventory of the hero row of that agent;
// 0 when it has none. The least body knows no inventory and answers 0.
uint32_t GmItemGetAgentInventory(uint32_t agentId);
