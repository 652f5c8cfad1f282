// What the PvP item windows share: the account's unlock test, the creation pages' item-type
// groups and slots, and the profession an agent creates items for. Interactive thread only.
#pragma once

#include <cstdint>

constexpr uint32_t PVP_ITEM_PAGES = 8;
constexpr uint32_t PVP_ITEM_TYPE_ANY = 46;
constexpr uint32_t PVP_ITEM_PROFESSION_NONE = 11;
constexpr uint32_t PVP_ITEM_SLOT_NONE = 9;

// Whether the account has not unlocked a PvP unlock row (bit i of the account's unlock bits in
// word i / 32). An index past the table is fatal: callers check server values first.
bool PvpItemIsLocked(uint32_t unlockIndex);
// Whether an item type belongs to a creation page's group (0-7); a group past the pages has
// no types.
bool PvpItemTypeInGroup(uint32_t itemType, uint32_t group);
// The equipment slot a creation page fills (fatal past the pages).
uint32_t PvpItemPageSlot(uint32_t page);
// The agent's primary profession, PVP_ITEM_PROFESSION_NONE when it has none the tables know.
uint32_t PvpItemAgentProfession(uint32_t agent);
// The agent's inventory (0 for no agent or one without an inventory).
uint32_t PvpItemAgentInventory(uint32_t agent);
