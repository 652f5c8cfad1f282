// What the character client asks of the modules above it (Game/Mission/Cli, Game/Party/Cli,
// Game/Item/Cli, Game/Friend, Game/Comm, Game/Pref, and the download the mission client
// drives). They define these; they are declared here because they sit above the character
// client, whose reset the mission client calls at the end of every instance; the mission
// client's link edge brings them all.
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
// The n-th party of a team (by its team token) on a game map, 0 past the last.
uint32_t MissionCliFindTeamParty(uint32_t teamToken, uint32_t n);
// An agent joins / leaves a team party (the agent display table's team key names them).
void PartyCliAddTeamAgent(uint32_t partyId, uint32_t agentId);
void PartyCliRemoveTeamAgent(uint32_t partyId, uint32_t agentId);
// Whether the item client holds the item (never fatal).
bool ItemCliValidate(uint32_t itemId);
// The stack size of an item, 0 for an unknown item.
uint32_t ItemCliGetQuantity(uint32_t itemId);
// The player's own inventory: whether there is one, its id, the item in an equipment slot of
// an inventory (0: none), and an item's data record (fatal for an unknown item).
bool ItemCliHasOwnInventory();
uint32_t ItemCliGetInventoryOwner();
uint32_t ItemCliInventoryGetEquipped(uint32_t inventoryId, uint32_t slot, uint32_t* state);
const ItemCliData* ItemCliGetData(uint32_t itemId);

// The friend list (Game/Friend): a character name on the ignore list.
bool FriendIsIgnored(const char16_t* characterName);
// The comm client (Game/Comm): a coded line in the chat on a comm channel.
void CommCliShowCodedMessage(uint32_t commType, const char16_t* codedText);
// The party client (Game/Party/Cli): a player's signal in the own party.
void PartyCliSetPlayerSignal(uint32_t playerId, uint32_t value);
// The content download (Game/Download): queues archive files.
void DownloadRequestFiles(uint32_t count, const uint32_t* baseIds, uint32_t flags);
// The preferences (Game/Pref): the character's block from the server, and single values.
void PrLoadCharacterData(uint32_t bytes, const void* data);
void PrSetFlag(uint32_t pref, uint32_t value);
void PrSetValue(uint32_t pref, uint32_t value);
