// What the vendor pages read of the character, item, guild and network clients below them, and
// the requests they send through them. The page logic goes through these alone, so that it can be driven
// with knobs in place of the clients (VnReads.cpp is the real one). Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/FrameImageList.h"
#include "Engine/Gr/GrMat.h"

namespace IVnReads {

// Character stat 11: the points the player may spend on unlocks.
constexpr uint32_t VN_STAT_UNLOCK_POINTS = 11;
uint32_t ReadUnlockPoints();
// Character stats 13 (unspent skill points) and 14 (skill points earned).
constexpr uint32_t VN_STAT_SKILL_POINTS = 13, VN_STAT_SKILL_POINTS_EARNED = 14;
uint32_t ReadStat(uint32_t stat);
// A trainer's price of the next skill: by skills bought so far, halved for a discounted player.
uint32_t ReadSkillPrice(uint32_t index);
// Whether the map is a PvP one (mission flag 0x40000, or mission kind 4).
bool ReadPvpContext();
bool ReadSkillKnown(uint32_t skillId);
uint32_t ReadSecondaryProfession();
// A gold amount as coded text.
const char16_t* ReadGoldText(uint32_t amount);
// The controlled character's agent (0: none) and primary profession (0 without one).
uint32_t ReadControlledAgent();
uint32_t ReadPrimaryProfession();

// A crafting material's element (its modifier 592), false for an item that is no material.
bool ReadMaterialElement(uint32_t itemId, uint32_t* element);
uint32_t ReadQuantity(uint32_t itemId);
// Whether the item's flag word has bit 2: only such stacks change their quantity in place.
bool ReadFlagged4(uint32_t itemId);
// An item's definition key: with lootDef the loot definition's (items of data flag 0x40),
// else the item definition's. False, and 0, when the item has no key of that kind.
bool ReadDefinitionKey(uint32_t itemId, bool lootDef, uint32_t* key);
// An item's crafting formula (ITEM_FORMULAS: none, also for an unknown item) and its formula
// quantity (0 without one).
uint32_t ReadFormula(uint32_t itemId, uint32_t* quantity);
// A crafting element's coded name (null when it has none).
const char16_t* ReadElementName(uint32_t element);
// The 41 element icons of the crafter's material slots (a new handle, or null without the art).
HFrameImageList CreateElementIcons();
// The skill point icon of the crafter's costs (a new handle, or null without the art).
HGrMaterial CreateSkillPointMaterial();
// The player's carried items, at most max.
uint32_t ReadCarriedItems(uint32_t max, uint32_t* ids);

// An item's coded name by name flags and count (0: the item's own), and its description
// (null without one).
const char16_t* ReadItemName(uint32_t itemId, uint32_t nameFlags, uint32_t count, const char16_t** description);
// The equip sets an item is one of the two items of (a mask, one bit per set; 0 for none).
uint32_t ReadEquipSets(uint32_t itemId);
// Whether the item client holds the item (never fatal: the vendor's lists come from the server).
bool ReadItemKnown(uint32_t itemId);
// The item data's value in gold and its flag word (0 for an unknown item).
uint32_t ReadItemValue(uint32_t itemId);
uint32_t ReadItemDataFlags(uint32_t itemId);
// The carried gold.
uint32_t ReadGold();
// The item's coded name as the lists' headers and questions show it (name flags as given).
const char16_t* ReadItemPlainName(uint32_t itemId, uint32_t nameFlags);
// The item data's type byte; whether the item is customised.
uint32_t ReadItemType(uint32_t itemId);
bool ReadCustomized(uint32_t itemId);
// Whether an NPC may customise the item: at most one in its stack and not customised yet.
bool ReadCanCustomize(uint32_t itemId);
bool ReadEquipped(uint32_t itemId);
// The item's profession (11: none), its components value (a dye's colours; 14: none) and the
// item type an upgrade fits (46: none); an item not known in detail has none of them.
uint32_t ReadItemProfession(uint32_t itemId);
uint32_t ReadItemComponents(uint32_t itemId);
uint32_t ReadUpgradeType(uint32_t itemId);

// The own inventory: its owner (0 without one), the item in equipment slot 0 to 8 (0: none),
// the items of bag slot 0 to 4 in slot order without the empty slots, the bag in a bag slot
// (0: none), and the bag an item is in (VN_BAG_EQUIPPED for equipped items and none).
constexpr uint32_t VN_BAG_EQUIPPED = 21;
constexpr uint32_t VN_BAG_SLOTS = 5, VN_EQUIP_SLOTS = 9;
uint32_t ReadInventoryOwner();
uint32_t ReadEquippedItem(uint32_t slot);
uint32_t ReadBagContents(uint32_t bagSlot, uint32_t max, uint32_t* ids);
uint32_t ReadBagItem(uint32_t bagSlot);
uint32_t ReadItemBag(uint32_t itemId);
// The flag preference that keeps whether a bag's items are shown in the vendor lists.
bool ReadBagShown(uint32_t bagSlot);
void WriteBagShown(uint32_t bagSlot, bool shown);

void SendDialogChoice(uint32_t id);
// A quote request of a trader's service: the given and wanted items, at most 16 of each.
void SendQuoteRequest(uint32_t service, uint32_t priceList, uint32_t giveCount, const uint32_t* give,
                      uint32_t wantCount, const uint32_t* want);
void SendQuoteCancel(uint32_t service);
// A trade with an NPC: gold and items given, gold and items received; the quantities (null:
// whole stacks given, one of each received) go beside the ids.
void SendTransaction(uint32_t service, uint32_t giveGold, uint32_t giveCount, const uint32_t* give, uint32_t recvGold,
                     uint32_t recvCount, const uint32_t* recv, const uint32_t* giveQuantities = nullptr,
                     const uint32_t* recvQuantities = nullptr);
// The sound of a finished transaction, by archive file id: a purchase, a quote traded or an
// unlock; a craft or an exchange; a sale; a customisation.
constexpr uint32_t VN_SOUND_DONE = 144759, VN_SOUND_MADE = 144760, VN_SOUND_SOLD = 144761, VN_SOUND_CUSTOMIZED = 144762;
void PlaySound(uint32_t archiveFileId);

// The player's own guild (0: none) and a guild's name (null when unknown).
uint32_t ReadOwnGuildId();
const char16_t* ReadGuildName(uint32_t guildId);
// A guild's founding for its fee: name and tag go out cut to 32 and 6 characters.
void SendRegisterGuild(uint32_t fee, const char16_t* name, const char16_t* tag);
// A guild service bought for its price.
void SendBuyGuildService(uint32_t service, uint32_t cost);
// A line of the program's own coded text in the chat log's vendor channel.
void ShowChatLine(const char16_t* codedText);

// The faction the player's points lean to (0, 1, or 4 for both), the local
// player's name as typed, at most VN_PLAYER_NAME_CHARS with the terminator (empty when unknown) and the own alliance: its faction (4: none), its faction
// points and its leading guild's name (null when unknown).
constexpr uint32_t VN_PLAYER_NAME_CHARS = 20;
uint32_t ReadFactionLeaning();
const char16_t* ReadPlayerName();
void ReadAllianceFaction(uint32_t* faction, uint32_t* points);
const char16_t* ReadAllianceLeaderName();
// A donation of faction points to the own alliance.
void SendDonateFaction(uint32_t faction, uint32_t amount);

// The account's public name (null when the record, or its name, is empty); the account's
// character at an index: false past the end, else its status word (0: playable) and name.
const char16_t* ReadAccountName();
bool ReadCharacterAt(uint32_t index, uint32_t* status, char16_t name[VN_PLAYER_NAME_CHARS]);
// The own guild's cape flags (word 6 of its cape; 0 without a cape).
uint32_t ReadOwnCapeFlags();
// The own guild's cape, seven words (null without one, or while the guild's rank keeps it
// hidden), and the player's member rank in the own guild.
const uint32_t* ReadOwnCape();
uint32_t ReadGuildRank();
// The guild's tabard bought for its price: the seven words of the design.
void SendBuyTabard(uint32_t price, const uint32_t tabard[7]);
// An upgrade's unlock price in points (its modifier 614; 0: none, unlocked or not for sale),
// the item type it upgrades (modifier 603; 0: none); its profession is ReadItemProfession's.
uint32_t ReadUnlockPrice(uint32_t itemId);
uint32_t ReadUpgradeTarget(uint32_t itemId);
// Shows a creature figure made of its skeleton and geometry files in a doll (which keeps its
// own reference to it); false when the figure cannot be made.
bool ShowCreatureModel(uint32_t doll, uint32_t skeletonFile, uint32_t geometryFile);
// A new public name for the account.
void SendSetAccountName(const char16_t* name);

}  // namespace IVnReads
