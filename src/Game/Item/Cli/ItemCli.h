// The item client: every item the game server describes (its data, modifier codes and the
// names composed from them), the inventories, bags, gold and equip sets that hold them, the
// files they need, book pages, market lists, loot assignments and the items lying on the
// ground. Kept in slot 16 of the game's event context and fed only by the item protocol; the
// windows read it through these getters and learn of each change by a UI notification.
// Game thread only.
//
// Getters that take an item id are fatal ("item") when no item has it, unless they say
// otherwise; "detailed" ones are also fatal before the item's details arrived.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Item/ItemData.h"

struct ItemCliContext;
struct GameMsgTable;

constexpr uint32_t ITEM_FORMULAS_NONE = 1498;
constexpr uint32_t ITEM_CLI_BAG_SLOT_NONE = 21;
constexpr uint32_t ITEM_CLI_EQUIP_SLOT_NONE = 9;
constexpr uint32_t ITEM_TOOLS = 10;  // tool kinds (an item's modifier 606)

// The notifications the client posts, by name. Inventory ones start with the inventory's
// owner word: {owner, bag slot, bag item} a bag was put into a bag slot, {owner, bag slot} it
// was removed; {owner, item, bag slot, position} an item entered or left a bag position;
// {owner, item, equipment slot, shown} an item was equipped, {owner, item, equipment slot}
// unequipped; {owner, new total} a purse changed. Item-only ones carry {item}.
constexpr uint32_t UI_MSG_BAG_EQUIPPED = 0x100000E3;
constexpr uint32_t UI_MSG_BAG_REFRESHED = 0x100000E4;  // {owner, bag slot}: its items were all sent again
constexpr uint32_t UI_MSG_BAGS_SWAPPED = 0x100000E5;   // {owner, bag slot a, bag slot b}
constexpr uint32_t UI_MSG_BAG_REMOVED = 0x100000E6;
constexpr uint32_t UI_MSG_BAG_RESIZED = 0x100000E7;    // {owner, bag slot}: its size changed
constexpr uint32_t UI_MSG_BAGS_CHANGED = 0x100000E8;   // {owner}: the bags in use changed
constexpr uint32_t UI_MSG_GOLD_CARRIED = 0x100000EC;
constexpr uint32_t UI_MSG_GOLD_STORAGE = 0x100000ED;
constexpr uint32_t UI_MSG_ITEM_ADDED = 0x100000EE;
constexpr uint32_t UI_MSG_ITEM_EQUIPPED = 0x100000EF;
constexpr uint32_t UI_MSG_ITEM_EQUIP_SET_CHANGED = 0x100000F0;  // {owner, item, its new equip-set mask}
constexpr uint32_t UI_MSG_ITEM_REMOVED = 0x100000F1;
constexpr uint32_t UI_MSG_ITEM_UNEQUIPPED = 0x100000F2;
constexpr uint32_t UI_MSG_ITEM_CHANGED = 0x10000106;


// --- Context -----------------------------------------------------------------------------

// Slot 16's create and free callbacks. Creating registers the ground items' agent factory.
ItemCliContext* ItemCliContextCreate();
void ItemCliContextDestroy(ItemCliContext* context);
// Clears all item state of the current context without freeing it (the end of a connection).
void ItemCliReset();
// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* ItemCliGetMsgTable();
// From now on, items whose files arrive are announced (0x10000107); the reset turns it off.
void ItemCliSetFileNotify();

// --- Items -------------------------------------------------------------------------------

bool ItemCliValidate(uint32_t itemId);  // never fatal
bool ItemCliIsDetailed(uint32_t itemId);  // held and its details arrived; never fatal
const ItemCliData* ItemCliGetData(uint32_t itemId);
uint32_t ItemCliGetQuantity(uint32_t itemId);
uint32_t ItemCliGetFormula(uint32_t itemId);       // ITEM_FORMULAS_NONE: none
uint32_t ItemCliGetFormulaParam(uint32_t itemId);  // 0 without a formula
uint32_t ItemCliGetProfession(uint32_t itemId);    // detailed; 11: none
uint32_t ItemCliGetEquipSetMask(uint32_t itemId);
uint32_t ItemCliGetSlot(uint32_t itemId);
uint32_t ItemCliGetEquipSlot(uint32_t itemId);  // ITEM_CLI_EQUIP_SLOT_NONE outside the equipment bag
bool ItemCliIsInInventory(uint32_t itemId);
bool ItemCliIsCustomized(uint32_t itemId);  // detailed
bool ItemCliIsPlainSingle(uint32_t itemId);
uint32_t ItemCliIsEquippable(uint32_t itemId);  // detailed: the type's slot bit
bool ItemCliIsUsable(uint32_t itemId);          // detailed
uint32_t ItemCliGetTypeEquipSlot(uint32_t type);
// 1 and the kind value for an existing detailed item of the first (Alt: second) kind space;
// else 0 and 0. Never fatal.
uint32_t ItemCliGetKindValue(uint32_t itemId, uint32_t* value);
uint32_t ItemCliGetKindValueAlt(uint32_t itemId, uint32_t* value);
uint32_t ItemCliGetPvpItemIndex(uint32_t itemId);  // detailed
uint32_t ItemCliGetBook(uint32_t itemId);          // detailed; 33: none
uint32_t ItemCliGetBookParam(uint32_t itemId);     // detailed
uint32_t ItemCliGetModifier587(uint32_t itemId);
uint32_t ItemCliGetModifier592(uint32_t itemId);
uint32_t ItemCliGetModifier598(uint32_t itemId);
uint32_t ItemCliGetModifier603(uint32_t itemId);
uint32_t ItemCliGetModifier606(uint32_t itemId);  // a tool's kind, below ITEM_TOOLS
uint32_t ItemCliGetModifier614(uint32_t itemId);
uint32_t ItemCliGetComponents(uint32_t itemId, uint32_t* value);
bool ItemCliCanUpgrade(uint32_t baseItemId, uint32_t componentItemId);

// Names are coded text. The cached ones live until the item changes; built ones live in the
// context's builder until the next build.
const char16_t* ItemCliGetName(const ItemCliNameRef& ref);
const char16_t* ItemCliGetNameEx(uint32_t itemId, uint32_t nameFlags, uint32_t quantity, uint32_t valueArg,
                                 const char16_t** outName, const char16_t** outDescription);
const char16_t* ItemCliGetNameNoExtra(uint32_t itemId, uint32_t nameFlags, uint32_t quantity, const char16_t** outName,
                                      const char16_t** outDescription);
const char16_t* ItemCliGetDescription(uint32_t itemId, uint32_t nameFlags, uint32_t valueArg);
// The short form beside a name: the description with the additions its flags ask for (as
// ItemCliGetNameEx gives it), null when there is none. Detailed.
const char16_t* ItemCliGetNameShort(uint32_t itemId, uint32_t nameFlags, uint32_t quantity);
const char16_t* ItemCliGetElementName(uint32_t element);
const char16_t* ItemCliFormatValue(uint32_t value, bool longForm);

// --- Inventories and bags (those without an inventory id read the own inventory, fatal
// "inventory" when there is none) --------------------------------------------------------

uint32_t ItemCliGetInventoryOwner();
bool ItemCliHasOwnInventory();
// Whether the inventory of that id (the own one or a hero's) reached the client; the calls
// that take an inventory id are fatal for one that did not. Never fatal.
bool ItemCliIsInventoryKnown(uint32_t inventoryId);
// The purses: 0 while there is no own inventory.
uint32_t ItemCliGetGold();
uint32_t ItemCliGetStorageGold();
uint32_t ItemCliGetStorageBagCount();
bool ItemCliIsBagIndexValid(int32_t bagSlot);
uint32_t ItemCliInventoryGetBagId(int32_t bagSlot);  // -1 or an empty slot: 0
uint32_t ItemCliInventoryGetBagItemId(uint32_t bagSlot);
uint32_t ItemCliGetBagSlotValue(uint32_t bagSlot);
uint32_t ItemCliInventoryGetBagSlotCount(uint32_t bagSlot);
void ItemCliInventoryGetBagContents(uint32_t bagSlot, std::vector<uint32_t>* ids);
void ItemCliGetBagItems(uint32_t itemId, uint32_t* bagSlot, uint32_t* itemCount);
uint32_t ItemCliGetItemBagSlot(uint32_t itemId);   // ITEM_CLI_BAG_SLOT_NONE: none
uint32_t ItemCliGetItemBagOwner(uint32_t itemId);  // never fatal
uint32_t ItemCliInventoryGetEquipped(uint32_t inventoryId, uint32_t slot, uint32_t* state);
uint32_t ItemCliGetCurrentEquipSet();
void ItemCliGetEquipSetItems(uint32_t set, uint32_t out[2]);
void ItemCliInventoryGetItems(uint32_t inventoryId, uint32_t max, uint32_t* ids, uint32_t* count);
uint32_t ItemCliFindNextInBags(uint32_t key, uint32_t prevItemId);

// --- Book pages and ground items ---------------------------------------------------------

// 1 and the page's four strings when the item's book and page are known; else 0 and nulls.
uint32_t ItemCliGetBookPage(uint32_t itemId, uint32_t page, const char16_t* out[4]);
uint32_t ItemCliGetAgentItemId(uint32_t agent);

// --- Requests to the server (nothing changes until the server answers) -------------------

void ItemCliBookAction(uint32_t itemId);
void ItemCliBookPlaceItem(uint32_t sourceItemId, uint32_t targetItemId, uint32_t page);
void ItemCliMoveItem(uint32_t sourceItemId, uint32_t page, int32_t bagSlot, int32_t slot);
void ItemCliDestroyItem(uint32_t itemId);
void ItemCliMixDyes(uint32_t dstItemId, uint32_t dyeItemCount, const uint32_t* dyeItemIds);
void ItemCliEquipBag(uint32_t itemId, uint32_t bagSlot);
void ItemCliApplyItem(uint32_t srcItemId, uint32_t dstItemId);
void ItemCliUseTome(uint32_t itemId, uint32_t skillId);
void ItemCliUseItem(uint32_t itemId);
bool ItemCliMoveStack(uint32_t itemId, int32_t bagSlot, uint32_t slot);
bool ItemCliSplitStack(uint32_t itemId, uint32_t quantity, int32_t bagSlot, uint32_t slot);
void ItemCliAcceptAll(uint32_t bagSlot);
void ItemCliSendBagSlotValue(int32_t bagSlot, int32_t value);
void ItemCliApplyItemToInventory(uint32_t sourceItemId, uint32_t targetInventoryId, uint32_t targetItemId);
void ItemCliSendRequest78();
void ItemCliSendRequest79();
void ItemCliSendRequest7a();
void ItemCliSendRequest81();
void ItemCliSendRequest82();
void ItemCliSendSalvageChoice(uint32_t choice);
void ItemCliMoveGold(uint32_t gold, uint32_t storageGold);
void ItemCliSendUpgrade(uint32_t choice, uint32_t upgradeItemId);
void ItemCliSendUpgradeTarget(uint32_t targetInventoryId, uint32_t targetItemId);
void ItemCliUnequipBag(uint32_t itemId, uint32_t bagSlot, uint32_t slot);
void ItemCliUseTool(uint32_t itemId);
void ItemCliSendEquipColor(uint32_t equipSlot, uint32_t color);
