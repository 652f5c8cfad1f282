// What the agent views ask of the client modules that sit above them (the character and
// mission clients, which call the views from their handlers). Those modules define these;
// they are declared here so that no header of theirs is included from below.
#pragma once

#include <cstdint>

uint32_t CharCliPlayerGetAgentId(uint32_t playerId);
uint32_t MissionCliGetPlayerId();
// MISSION_MAP_OUTPOST 0, MISSION_MAP_GAME 1, MISSION_MAPS 2 while no map is loaded.
uint32_t MissionCliGetMap();
uint32_t MissionCliGetMissionId();
bool MissionCliIsObserver();
// Whether the login asks for the effects' alternative model files.
bool MissionCliIsLoginKindSpecial();
// The item id in an equipment slot of a character agent (0 main hand, 1 off hand).
uint32_t CharCliAgentGetEquippedItem(uint32_t agent, uint32_t prop);
// Allegiance 1 to 6 of a character agent.
uint32_t CharCliGetAllegiance(uint32_t agent);
// Non-zero when the marker exists, with its 36-byte record (words 1 and 2: x and y).
uint32_t CharCliMarkerGet(uint32_t marker, uint32_t* record);

// The number of teams of the loaded game map.
uint32_t MissionCliGetTeamCount();

struct ItemCliData;
// Whether the item client holds the item, and its data record (kind in `type`).
bool ItemCliValidate(uint32_t itemId);
const ItemCliData* ItemCliGetData(uint32_t itemId);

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
// The client's feature switches (Game/Net/Cli/Feature.h); the one the selection reads.
bool FeatureIsEnabled(uint32_t feature);
constexpr uint32_t AV_FEATURE_GAMEPAD_AUTO_TARGET_SWITCHING = 2;
