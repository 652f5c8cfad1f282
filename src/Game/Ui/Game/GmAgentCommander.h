// The hero and pet commanders: the game view's floating dialogs "AgentCommander0" to "6",
// "PetCommanderPlayer" and "PetCommanderHero0" to "6", each told its agent with message 85,
// and the hero commander slots that bind each of the player's heroes to one of the 7 hero
// dialogs (records in the game UI context, GmContext.h). A hero commander shows the hero's
// doll, status, effects and skill bar with three behaviour buttons and a target-lock button;
// a pet commander the pet's doll, status and effects with three behaviour buttons.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

struct GmContextCommander;

void GmAgentCommanderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Create parameter -> uint32_t, the pet agent.
void GmPetCommanderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The buttons: a hero's behaviour (create parameter -> uint32_t mode), the hero's target lock,
// a pet's behaviour (create parameter -> uint32_t mode). Each measures 32 x 32.
void GmAgentCommanderModeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmAgentCommanderTargetProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmPetCommanderModeProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GM_COMMANDER_MSG_SET_AGENT = 85;  // p1 the agent (windows and hero buttons)
constexpr uint32_t GM_COMMANDER_MSG_SET_MODE = 86;   // p1 the mode (hero behaviour buttons)
constexpr uint32_t GM_COMMANDER_AI_MODES = 3;  // the behaviours the buttons offer
enum : uint32_t {
    GM_HERO_COMMANDER_CHILD_MODE_FIRST = 0,  // 0, 1, 2
    GM_HERO_COMMANDER_CHILD_DOLL = 3,
    GM_HERO_COMMANDER_CHILD_EFFECTS = 4,
    GM_HERO_COMMANDER_CHILD_BAR = 5,
    GM_HERO_COMMANDER_CHILD_STATUS = 6,
    GM_HERO_COMMANDER_CHILD_STATUS_BARS = 7,
    GM_HERO_COMMANDER_CHILD_TARGET = 8,
    GM_HERO_COMMANDER_CHILD_EFFECTS_SMALL = 9,
};
enum : uint32_t {
    GM_PET_COMMANDER_CHILD_MODE_FIRST = 0,  // 0, 1, 2
    GM_PET_COMMANDER_CHILD_DOLL = 4,
    GM_PET_COMMANDER_CHILD_EFFECTS = 5,
    GM_PET_COMMANDER_CHILD_STATUS = 6,
    GM_PET_COMMANDER_CHILD_EFFECTS_SMALL = 7,
};
// What a pet behaviour button asks its window (notifications; answers through p2).
enum : uint32_t {
    GM_PET_COMMANDER_ASK_PET = 7,             // p2 -> u32
    GM_PET_COMMANDER_ASK_MODE = 8,            // p1 non-zero: a pending target counts as mode 0; p2 -> u32
    GM_PET_COMMANDER_ASK_PENDING = 9,         // p2 -> u32
    GM_PET_COMMANDER_TELL_PENDING = 10,       // p2 the target
};
// UI messages of the commanders.
enum : uint32_t {
    UI_MSG_HERO_COMMANDER_CLOSED = 0x10000186,    // p1 hero agent
    UI_MSG_HERO_COMMANDER_IS_OPEN = 0x10000187,   // p1 agent, p2 -> u32
    UI_MSG_HERO_COMMANDER_HERO_SET = 0x10000188,  // p1 hero agent
    UI_MSG_HERO_COMMANDER_RETITLE = 0x10000189,   // p1 hero agent
    UI_MSG_PET_LEVEL_QUERY = 0x100001AA,          // p1 -> {pet, u32* number}
    UI_MSG_PET_COMMANDER_CLOSED = 0x100001B1,     // p1 pet
    UI_MSG_PET_COMMANDER_IS_OPEN = 0x100001B2,    // p1 agent, p2 -> u32
    UI_MSG_PET_COMMANDER_OPENED = 0x100001B4,     // p1 pet
};
struct GmPetLevelQuery {
    uint32_t pet;
    uint32_t* number;
};

// The commander record of the hero, or null when the hero has none.
const GmContextCommander* GmHeroCommanderFind(uint32_t heroId);
// The record of the hero in a slot (null for a free slot or one past the 7).
const GmContextCommander* GmHeroCommanderGetSlot(uint32_t slot);
// The hero's record, or a new one in the first free slot with its roster position unknown;
// null, logged, when every slot is taken.
const GmContextCommander* GmHeroCommanderAdd(uint32_t heroId);
// As GmHeroCommanderAdd, with the hero's position among the player's heroes in the party; null,
// logged, for a hero not among the player's first 7 there.
const GmContextCommander* GmHeroCommanderAddFromParty(uint32_t heroId);
// The record of the next used slot from *enumIndex on (which moves past it); null after the last.
const GmContextCommander* GmHeroCommanderNext(uint32_t* enumIndex);
// Follows the party: heroes gone lose their records and slots, the player's first 7 heroes keep
// or get one, with their roster positions; a hero whose slot's window was left open is told to
// open it again (UI message 0x1000019D).
void GmHeroCommanderSync();
// Frees the hero's slot and record; the heroes after it in the roster move up one position and
// their windows are retitled (UI message 0x10000189 with each one's agent).
void GmHeroCommanderRemove(uint32_t heroId);
