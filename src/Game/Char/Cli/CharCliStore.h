// The character client's per-agent stores as the interface reads and edits them: skill bars
// and the skill inventory, attributes, buffs, pets, morale, and the relation of an agent to
// the player with the skill target types built on it. Getters never fail on an agent the
// server did not report (0, null or the stated default) unless a line says it asserts.
// Records handed out stay valid until the next message or action that changes their store.
// Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

struct CharCliAttribEntry;
struct CharCliBuffSource;
struct CharCliBuffTarget;
struct CharCliPetInfo;

constexpr uint32_t CHAR_CLIENT_FLAG_SYNTH = 0x2;  // edits bars anywhere; agent 0 allowed
constexpr uint32_t CHAR_SKILL_SLOT_NONE = 8;      // no active slot
constexpr uint32_t CHAR_RECHARGE_UNAVAILABLE = 0x7FFFFFFF;

// --- Skill bars -------------------------------------------------------------------------------
// An agent id must be nonzero unless CHAR_CLIENT_FLAG_SYNTH is set, a slot below 8 (fatal).

void CharCliSkillBarGetSlot(uint32_t agent, uint32_t slot, uint32_t* skill, uint32_t* copy);
uint32_t CharCliSkillBarGetAdrenaline(uint32_t agent, uint32_t slot);  // the shown value
uint32_t CharCliSkillBarGetSlotFlag(uint32_t agent, uint32_t slot);
bool CharCliSkillBarIsPending(uint32_t agent, uint32_t slot);
bool CharCliSkillBarCheck(uint32_t agent, uint32_t slot);  // the slot in use
// Milliseconds left: 0 ready, CHAR_RECHARGE_UNAVAILABLE until the server says, 1 once the
// end passed without the server's word.
uint32_t CharCliSkillBarGetRecharge(uint32_t agent, uint32_t slot);

// Game map only: use the slot (0x1c) / cancel the skill in use (0x1d).
void CharCliSkillBarUseSlot(uint32_t agent, uint32_t slot, uint32_t target);
void CharCliSkillBarSlotAction(uint32_t agent, uint32_t slot);
// Outpost (or CHAR_CLIENT_FLAG_SYNTH) only: edit the bar at once and tell the server.
void CharCliSkillBarSetSlot(uint32_t agent, uint32_t slot, uint32_t skill, uint32_t copy);
void CharCliSkillBarLoad(uint32_t agent, uint32_t count, const uint32_t* skills);
// Anywhere: the server hears of the exchange first, then the slots swap.
void CharCliSkillBarSwap(uint32_t agent, uint32_t slotA, uint32_t slotB);
// The skill bar records a use of (skill, copy) by the controlled character: its pending
// copy is counted now, as the server only releases it.
void CharCliSkillBarNoteUse(uint32_t agent, uint32_t skill, uint32_t copy);

// --- Skill inventory --------------------------------------------------------------------------

uint32_t CharCliSkillIsKnown(uint32_t skill);  // copies owned, 0 unknown
// The known bits: one bit per skill id, bit s in word s / 32.
const Array<uint32_t>* CharCliSkillGetKnownBits();
// The next known skill at or above *cursor: 1 with its copies and the cursor past it, 0 and
// zeros at the end.
uint32_t CharCliSkillInventoryEnum(uint32_t* cursor, uint32_t* skill, uint32_t* copies);
// The next skill row past *index offered to players of the chapter and profession: 1 and the
// row in *out, 0 at the end of the table.
uint32_t CharCliSkillTableFindNext(uint32_t chapter, uint32_t profession, uint32_t* index, uint32_t* out);
// Adds the skill's effect models to the model preload list.
void CharCliSkillPreload(uint32_t skill);

// --- Attributes -------------------------------------------------------------------------------
// The agent must have an attribute state and an attribute id be below CHAR_ATTRIBS (fatal):
// the interface offers these only for agents the server reported.

// Whether the server gave the agent an attribute state (never fatal).
bool CharCliAttribHasState(uint32_t agent);
const CharCliAttribEntry* CharCliAttribGet(uint32_t agent, uint32_t attrib);
// The entry of the cursor-th attribute the agent has, the cursor moved on; null at the end.
const CharCliAttribEntry* CharCliAttribEnum(uint32_t agent, uint32_t* cursor);
// An agent without an attribute state yet has no points: 0, logged (never fatal).
int32_t CharCliAttribGetPointsAvailable(uint32_t agent);
uint32_t CharCliAttribGetPointsTotal(uint32_t agent);
// One rank up or down at once, pending until the server acknowledges; nothing when the rank
// cannot move (no cost, too dear, rank 0).
void CharCliAttribRaise(uint32_t agent, uint32_t attrib);
void CharCliAttribLower(uint32_t agent, uint32_t attrib);
// A whole build (0x10); nothing changes until the server sends the values.
void CharCliAttribSendSet(uint32_t agent, uint32_t count, const uint32_t* attribs, const uint32_t* values);

// --- Buffs, pets and morale -------------------------------------------------------------------

// The cursor-th buff the agent keeps up on others / that sits on it, the cursor moved on;
// null at the end or for an agent without buffs.
const CharCliBuffSource* CharCliBuffEnumSource(uint32_t agent, uint32_t* cursor);
const CharCliBuffTarget* CharCliBuffEnumTarget(uint32_t agent, uint32_t* cursor);
// The pet's row copied out (its name stays the pet's); false when the agent is no pet.
bool CharCliFindAgentInfo(uint32_t agent, CharCliPetInfo* out);
uint32_t CharCliAgentInfoEnum(uint32_t* cursor);  // the next pet's agent, 0 at the end
int32_t CharCliMoraleGet(uint32_t agent);         // 0 when none was reported

// --- Relations and skill targets --------------------------------------------------------------

enum CharCliRelation : uint32_t {
    CHAR_RELATION_NONE = 0,
    CHAR_RELATION_ALLY = 1,    // own team: players, and NPCs flagged 0x10 or 0x20
    CHAR_RELATION_MINION = 2,  // the team 'mina'
    CHAR_RELATION_HOSTILE = 3,
    CHAR_RELATION_NPC = 4,        // own team, NPC without a role flag
    CHAR_RELATION_NPC_100 = 5,    // own team, NPC flagged 0x100
    CHAR_RELATION_NONCOMBAT = 6,  // own team NPC flagged 0x200, or a non-combatant team
    CHAR_RELATIONS
};

constexpr uint32_t CHAR_SKILL_TARGET_TYPES = 20;

// The agent must be a character the engine holds (fatal otherwise).
uint32_t CharCliAgentGetRelation(uint32_t agent);
// 1 when the target suits a skill of the target type, else 0; type 17 and types past 19 are
// fatal, as is a target of 0.
uint32_t CharCliAgentMatchesTargetType(uint32_t targetType, uint32_t targetAgent);

// --- Records ----------------------------------------------------------------------------------

struct CharCliAttribEntry {
    uint32_t attrib;
    uint32_t baseValue;
    uint32_t value;   // base plus bonuses
    uint32_t refund;  // points one rank down gives back; 0 at rank 0
    int32_t cost;     // points one rank up costs; -1 when it cannot rise
};

struct CharCliBuffSource {
    uint32_t skill;
    uint32_t value;
    uint32_t buffId;
    uint32_t targetAgent;
};

struct CharCliBuffTarget {
    uint32_t skill;
    uint32_t value;
    uint32_t buffId;
    uint32_t sourceAgent;  // 0 for a timed buff
    float duration;        // seconds; 0 untimed
    uint32_t startTime;    // TimeGetMs when timed; 0 untimed
};

struct CharCliPetInfo {
    uint32_t agent;
    uint32_t ownerValue;
    const char16_t* name;
    uint32_t value1;
    uint32_t value2;
    uint32_t aiMode;
    uint32_t commandValue;
};
