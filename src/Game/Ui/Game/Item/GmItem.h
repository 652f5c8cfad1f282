// The game UI's item operations: which agent an inventory belongs to and back, and the
// requests a drag and drop of an item turns into (move or split a stack, unequip into a bag
// position, equip on the controlled character or one of its heroes). They decide between the
// player and a hero, check what the windows pass with fatal assertions and play the item
// sounds; the server answers and the windows learn the outcome from the item client's
// notifications. No state. Interactive thread only.
//
// The clients name some of what these operations use otherwise; the pairs:
//   the bag id of a bag slot           ItemCliInventoryGetBagId
//   a whole stack into a bag position  ItemCliMoveStack (item message 0x72)
//   a bag in use into a bag position   ItemCliUnequipBag (item message 0x7d)
//   equip on the controlled character  CharCliSendMessage2f {item}
//   equip on a hero                    CharCliSendMessage31 {hero agent, item}
//   unequip the controlled character   CharCliSendMessage4f {slot, bag id, position}
//   unequip a hero                     CharCliSendMessage50 {hero agent, slot, bag id, position}
#pragma once

#include <cstdint>

// Nine equipment slots, one bit each: slots 0 and 1 hold the weapons, 2 to 8 the armour.
constexpr uint32_t EQUIP_MASK_ALL = 0x1FF;
constexpr uint32_t EQUIP_MASK_WEAPON = 0x3;
constexpr uint32_t EQUIP_MASK_ARMOR = 0x1FC;
constexpr uint32_t GM_ITEM_BAG_SLOTS = 21;

// The archive files of the item sounds.
constexpr uint32_t GM_ITEM_SOUND_EQUIP = 91608;
constexpr uint32_t GM_ITEM_SOUND_UNEQUIP = 91625;

// Whether a mask names an armour / a weapon slot (bits outside EQUIP_MASK_ALL are fatal).
bool GmItemIsArmorSlotMask(uint32_t equipMask);
bool GmItemIsWeaponSlotMask(uint32_t equipMask);

// The agent whose inventory this is (non-zero): the controlled character for the own
// inventory, else the hero whose row holds it; 0 for none.
uint32_t GmItemInventoryAgent(uint32_t inventoryId);
// The inventory of an agent (non-zero): the own one for the controlled character, else the
// inventory of the hero row of that agent; 0 for none.
uint32_t GmItemGetAgentInventory(uint32_t agentId);

// Equips the item on the controlled character or on one of its heroes (any other agent is
// fatal), with the equip sound.
void GmItemEquipOnAgent(uint32_t sourceItemId, uint32_t targetAgentId);
// Moves `quantity` of the item into a bag slot (below GM_ITEM_BAG_SLOTS) and position (255: any
// free one): part of a stack splits it, the whole stack moves, a bag in use moves as a bag,
// a bag holding items never moves, and an equipped item (only ever moved whole) is
// unequipped into the target.
void GmItemMove(uint32_t sourceItemId, uint32_t quantity, uint32_t targetBag, uint32_t targetPosition);
// Takes off what the agent (the controlled character or a hero) wears in the equipment slot
// into a bag slot and position, with the unequip sound.
void GmItemUnequip(uint32_t sourceAgentId, uint32_t equipSlot, uint32_t targetBag, uint32_t targetPosition);

// Uses the item on the agent (both non-zero): equipment goes on the agent (the controlled
// character or a hero, as GmItemEquipOnAgent), anything else is used by the controlled
// character (item message 0x70). An item the client no longer holds, an agent that is
// neither, or a non-equipment item on a hero is logged and dropped.
void GmItemUseOn(uint32_t item, uint32_t agent);
