// The character's quests (challenges) and quest list, the map's markers and origin, mission
// completion and the explored map, as the compass, the world map and the quest log read them.
// Getters never fail on what the server did not send (0, empty text or the stated default)
// unless a line says it asserts. Texts are coded strings owned by the client, valid until the
// next message that changes their row. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/BitArray.h"

struct AgentPoint;

constexpr uint32_t CHAR_ENUM_END = 0xFFFFFFFF;           // -1: no further entry
constexpr uint32_t CHAR_CHALLENGE_CLEARED = 0xFFFFFFFF;  // active challenge cleared by the player

struct CharCliQuestInfo {
    const char16_t* name;
    const char16_t* text2;
    uint32_t flags;
};
struct CharCliQuestDescription {
    const char16_t* description1;
    const char16_t* description2;
    const char16_t* text3;
    uint32_t value;
    uint32_t mission;  // the challenge's mission, 880 when none
};
struct CharCliQuestListInfo {
    const char16_t* text;
    uint32_t flags;
};

// --- Challenges --------------------------------------------------------------------------------
// A challenge id handed in must name a challenge (fatal "ptr" otherwise): the interface takes
// them from the enumeration.

uint32_t CharCliQuestEnumEntries(uint32_t* cursor);  // next id in id order, CHAR_ENUM_END at the end
void CharCliQuestGetInfo(uint32_t id, CharCliQuestInfo* out);
// 0 while the challenge has no description yet; else 1 and the record.
uint32_t CharCliQuestGetDescription(uint32_t id, CharCliQuestDescription* out);
// 1 with the active challenge's id, marker and mission; 0 with 0, no marker and 880 when none
// is active. Any out may be null.
uint32_t CharCliQuestGetActive(uint32_t* id, AgentPoint* marker, uint32_t* mission);
void CharCliQuestSetActive(uint32_t id);  // tells the server (0x14)
void CharCliQuestClearActive();           // tells the server (0x13)
void CharCliQuestSendMessage11(uint32_t id);
void CharCliQuestSendMessage12(uint32_t id);
// One bit per completed challenge; survives the reset.
const BitArray* CharCliGetMissionBitsOther();

// --- The quest list ----------------------------------------------------------------------------

uint32_t CharCliQuestEnum(uint32_t* cursor);  // next id, CHAR_ENUM_END at the end
void CharCliQuestListGetInfo(uint32_t id, CharCliQuestListInfo* out);  // the entry must exist ("ptr")

// --- Markers and the map origin ----------------------------------------------------------------

struct CharCliMarker {
    uint32_t markerId;
    float x;
    float y;
    uint32_t plane;
    uint32_t word;
    uint32_t value1;
    uint32_t value2;
    uint32_t value3;
    const char16_t* text;
};

// The origin of the current map: x = y = +inf while unset.
AgentPoint* CharCliGetMapOrigin(AgentPoint* out);
// 1 with the next marker (the cursor moves past every row looked at), 0 at the end.
uint32_t CharCliMarkerEnum(uint32_t* cursor, CharCliMarker* out);
// 1 with the marker; 0 with a zeroed record when there is none.
uint32_t CharCliMarkerGet(uint32_t markerId, CharCliMarker* out);
// The agent views' form: the record's first eight words, without its text.
uint32_t CharCliMarkerGet(uint32_t markerId, uint32_t* record);

// --- Mission completion and the explored map (both survive the reset) -------------------------

// Bit 0: the mission's bit in normal B (hard B); bit 1: in normal A (hard A).
uint32_t CharCliMissionGetCompletion(uint32_t mission);
uint32_t CharCliMissionGetCompletionHard(uint32_t mission);
const BitArray* CharCliGetMissionBitsNormal();
const BitArray* CharCliGetMissionBitsNormalB();
const BitArray* CharCliMissionGetCompletionBits();  // hard A
const BitArray* CharCliGetMissionBitsHardB();
const BitArray* CharCliGetMissionBitsBonus();
// Width and height in cells (width 0: no data, everything counts as explored) and one bit per
// cell, (y * width + x) least significant first.
const uint32_t* CharCliGetExploredSize();
const BitArray* CharCliGetExploredBits();
// Sets `count` cells from (x, y) on along the row (asserts they lie on the map).
void CharCliMapMarkSpan(uint32_t x, uint32_t y, uint32_t count);
