// What the agent views ask of the client modules that sit above them (the character and
// mission clients, which call the views from their handlers). Those modules define these;
// they are declared here so that no header of theirs is included from below.
#pragma once

#include <cstdint>

uint32_t CharCliPlayerGetAgentId(uint32_t playerId);
uint32_t MissionCliGetPlayerId();
// AV_MAP_OUTPOST, AV_MAP_GAME, or AV_MAP_NONE while no map is loaded (AvMap.h).
uint32_t MissionCliGetMap();
uint32_t MissionCliGetMissionId();
bool MissionCliIsObserver();
// Whether the login asks for the effects' alternative files.
bool MissionCliIsLoginKindSpecial();
// The item id in an equipment slot of a character agent (0 main hand, 1 off hand).
uint32_t CharCliAgentGetEquippedItem(uint32_t agent, uint32_t prop);
// Allegiance 1 to 6 of a character agent.
uint32_t CharCliGetAllegiance(uint32_t agent);
// A definition's (character class's) eight words, null for one the character client does not
// hold: word 3 the packed appearance, 4 the flags, 5 the profession, 7 the level.
const uint32_t* CharCliGetDefinition(uint32_t definition);
constexpr uint32_t AV_DEFINITION_APPEARANCE = 3;
constexpr uint32_t AV_DEFINITION_FLAGS = 4;
constexpr uint32_t AV_DEFINITION_PROFESSION = 5;
constexpr uint32_t AV_DEFINITION_LEVEL = 7;
// An agent's appearance record (word 0 its packed appearance), null when the character client
// holds none; the file id and dye of its items 0 to 4 (0 past them or without a record).
const uint32_t* CharCliGetAppearance(uint32_t agent);
uint32_t CharCliGetAppearanceItem(uint32_t agent, uint32_t i);
uint32_t CharCliGetAppearanceDye(uint32_t agent, uint32_t i);
// One field of a packed appearance (6: the second appearance kind when 1).
uint32_t CharCliAppearanceUnpack(uint32_t slot, uint32_t packed);
// The guild client's cape of a guild (seven words in the order of CpsTabard), null for none.
const uint32_t* GuildCliGetGuildCape(uint32_t guildId);
// Non-zero when the marker exists, with its 36-byte record (words 1 and 2: x and y).
uint32_t CharCliMarkerGet(uint32_t marker, uint32_t* record);

// The number of teams of the loaded game map.
uint32_t MissionCliGetTeamCount();

struct ItemCliData;
struct ItemCliNameRef;
// Whether the item client holds the item, and its data record (kind in `type`).
bool ItemCliValidate(uint32_t itemId);
const ItemCliData* ItemCliGetData(uint32_t itemId);
// An item's coded names for its label: the name, and the short form beside it (null when
// none). Both only once the item's details arrived (ItemCliIsDetailed), else fatal.
bool ItemCliIsDetailed(uint32_t itemId);
const char16_t* ItemCliGetName(const ItemCliNameRef& ref);
const char16_t* ItemCliGetNameShort(uint32_t itemId, uint32_t nameFlags, uint32_t quantity);
// A detailed item's weapon type (modifier 587, 14 without one) and its modifier 598 (non-zero:
// a kind-6 weapon is held in stance 3).
uint32_t ItemCliGetModifier587(uint32_t itemId);
uint32_t ItemCliGetModifier598(uint32_t itemId);
// The coded name of a character agent.
const char16_t* CharCliAgentGetName(uint32_t agent);
// What a player's name label shows: the player's eight data words (word 3 its packed
// appearance), the title tier shown beside the name (0 none), a title's text, the group record
// of the player's group head (its second word the group's value), and whether the local
// player hides the own guild's tag.
const uint32_t* CharCliPlayerGetRecord(uint32_t playerId);
constexpr uint32_t AV_PLAYER_APPEARANCE = 3;
uint32_t CharCliPlayerGetExtraValue(uint32_t playerId);
const char16_t* CharCliGetTitleText(uint32_t index, uint32_t flag, uint32_t withValue);
struct CharCliPlayerGroup;
const CharCliPlayerGroup* CharCliPlayerGetLinkedRecord(uint32_t playerId);
uint32_t CharCliGuildTagHidden();
// The local player's own agents (the controlled character and its pets).
uint32_t CharCliIsOwnAgent(uint32_t agent);
// The party client: whether a party (0: the local player's own) holds the player, the
// henchman or the hero (index and owner may be null).
bool PartyCliFindPlayer(uint32_t partyId, uint32_t playerId, uint32_t* index);
bool PartyCliFindHenchman(uint32_t partyId, uint32_t agentId, uint32_t* index);
bool PartyCliFindHeroOwner(uint32_t partyId, uint32_t agentId, uint32_t* owner);
// The guild client: a guild's tag (null: none), the local player's guild, whether a guild is in
// the alliance and its place there (1 invited, 2 member, 3 leading; 0 outside).
const char16_t* GuildCliGetGuildTag(uint32_t guildId);
uint32_t GuildCliGetOwnGuildId();
uint32_t GuildCliIsInAlliance(uint32_t guildId);
uint32_t GuildCliGetAllianceRank(uint32_t guildId);

// The content download (Game/Download, declared after the views): queues archive files.
void DownloadRequestFiles(uint32_t count, const uint32_t* baseIds, uint32_t flags);

// The gadget client (above the views): a gadget kind's record and a gadget agent's name.
struct GadgetCliRecord {
    const char16_t* modelFile;  // null: no model
    uint32_t flags;             // bits 0x6: targetable
    uint32_t scale;             // percent: 100 keeps the model's size
};
const GadgetCliRecord* GadgetCliGetRecord(uint32_t gadgetId);  // null: unknown kind
const char16_t* GadgetCliGetName(uint32_t agent);
// The mission client's parties of a team and their colours.
uint32_t MissionCliFindTeamParty(uint32_t teamToken, uint32_t n);
uint32_t MissionCliGetPartyTeamColor(uint32_t partyId);
const uint32_t* MissionCliGetPartyGuildCape(uint32_t partyId);
// The character client's target message 0xc1 {target, secondary}.
void CharCliSendTarget(uint32_t target, uint32_t secondary);
// The preferences' flag settings (Game/Pref); flag 82 asks for every character in full detail.
uint32_t PrGetFlag(uint32_t pref);
constexpr uint32_t AV_PREF_FLAG_FULL_DETAIL = 82;
// The client's feature switches (Game/Net/Cli/Feature.h); the one the selection reads.
bool FeatureIsEnabled(uint32_t feature);
constexpr uint32_t AV_FEATURE_GAMEPAD_AUTO_TARGET_SWITCHING = 2;
