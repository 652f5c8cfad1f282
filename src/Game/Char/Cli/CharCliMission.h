// What the character client asks of the clients above it (Game/Mission/Cli, Game/Party/Cli,
// Game/Item/Cli). They define these; they are declared here because they sit above the
// character client, whose reset the mission client calls at the end of every instance.
#pragma once

#include <cstdint>

#include "Game/Item/ItemData.h"

struct PartyCliMember;

// The local player's player id in the instance, 0 while the server named none.
uint32_t MissionCliGetPlayerId();
// The map type: 0 outpost, 1 game map, 2 none.
uint32_t MissionCliGetMap();
// A member of a party (0: the player's own) by player id / by agent id, null when none.
const PartyCliMember* PartyCliFindPlayerMember(uint32_t partyId, uint32_t playerId);
const PartyCliMember* PartyCliFindAgentMember(uint32_t partyId, uint32_t agentId);
// The stack size of an item, 0 for an unknown item.
uint32_t ItemCliGetQuantity(uint32_t itemId);
// The player's own inventory: whether there is one, its id, the item in an equipment slot of
// an inventory (0: none), and an item's data record (fatal for an unknown item).
bool ItemCliHasOwnInventory();
uint32_t ItemCliGetInventoryOwner();
uint32_t ItemCliInventoryGetEquipped(uint32_t inventoryId, uint32_t slot, uint32_t* state);
const ItemCliData* ItemCliGetData(uint32_t itemId);
