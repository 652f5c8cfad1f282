// What the vendor pages read of the character, item, guild and network clients below them, and
// the requests they send through them. The page logic goes through these alone, so that it can be driven
// with knobs in place of the clients (VnReads.cpp is the real one). Interactive thread only.
#pragma once

#include <cstdint>

namespace IVnReads {

// Character stat 11: the points the player may spend on unlocks.
constexpr uint32_t VN_STAT_UNLOCK_POINTS = 11;
uint32_t ReadUnlockPoints();
// The controlled character's agent (0: none) and primary profession (0 without one).
uint32_t ReadControlledAgent();
uint32_t ReadPrimaryProfession();

// A crafting material's element (its modifier 592), false for an item that is no material.
bool ReadMaterialElement(uint32_t itemId, uint32_t* element);
uint32_t ReadQuantity(uint32_t itemId);
// Whether the item's flag word has bit 2: only such stacks change their quantity in place.
bool ReadFlagged4(uint32_t itemId);
// The player's carried items, at most max.
uint32_t ReadCarriedItems(uint32_t max, uint32_t* ids);

void SendDialogChoice(uint32_t id);
// A quote request of a trader's service: the given and wanted items, at most 16 of each.
void SendQuoteRequest(uint32_t service, uint32_t priceList, uint32_t giveCount, const uint32_t* give,
                      uint32_t wantCount, const uint32_t* want);
void SendQuoteCancel(uint32_t service);
// A trade with an NPC: gold and whole items given, gold and items received.
void SendTransaction(uint32_t service, uint32_t giveGold, uint32_t giveCount, const uint32_t* give, uint32_t recvGold,
                     uint32_t recvCount, const uint32_t* recv);
// The sound of a finished purchase.
void PlayDoneSound();

// The player's own guild (0: none), a guild's name (null when unknown) and the carried gold.
uint32_t ReadOwnGuildId();
const char16_t* ReadGuildName(uint32_t guildId);
uint32_t ReadGold();
// A guild's founding for its fee: name and tag go out cut to 32 and 6 characters.
void SendRegisterGuild(uint32_t fee, const char16_t* name, const char16_t* tag);
// A guild service bought for its price.
void SendBuyGuildService(uint32_t service, uint32_t cost);
// The money text of an amount of gold (scratch: copy it before the next call).
const char16_t* FormatGold(uint32_t gold);
// A line of the program's own coded text in the chat log's vendor channel.
void ShowChatLine(const char16_t* codedText);

// A character stat, the faction the player's points lean to (0, 1, or 4 for both), the local
// player's name as typed, at most VN_PLAYER_NAME_CHARS with the terminator (empty when unknown) and the own alliance: its faction (4: none), its faction
// points and its leading guild's name (null when unknown).
constexpr uint32_t VN_PLAYER_NAME_CHARS = 20;
uint32_t ReadStat(uint32_t stat);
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
// A new public name for the account.
void SendSetAccountName(const char16_t* name);

}  // namespace IVnReads
