// The skill list context: one process-wide record of which skill-list groups are expanded,
// for the player's character (user 0) and each hero (user hero index + 1), per preference set,
// sort method and group. Skill lists ask it for a group's state and toggle it on a header
// click; it opens an attribute's group when its user first gains points there and closes it
// when they are all gone. Every change is broadcast once (UI_MSG_SKILL_GROUP_EXPANDED).
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Game/Char/Cli/CharCliNotice.h"

// Whether a group shows expanded. Agent 0 or pref type GM_CTL_SKILL_LIST_PREF_NONE: always. An
// agent that is neither the controlled one nor an active hero is a programming error.
bool SkillListContextIsExpanded(uint32_t agent, uint32_t prefType, uint32_t sortMethod, uint32_t groupCode);
void SkillListContextToggle(uint32_t agent, uint32_t prefType, uint32_t sortMethod, uint32_t groupCode);
// Re-check one attribute (0..50) or all of a user's; agents that are no user are ignored.
void SkillListContextUpdateAttribute(uint32_t agent, uint32_t attribute);
void SkillListContextUpdateUser(uint32_t agent);
// The controlled agent, then every active hero.
void SkillListContextUpdateUsers();
// p1 of the party's hero-added notification: {party index, -> {agent, owner player, ...}}.
struct SkillListContextHeroAdded {
    uint32_t partyIndex;
    const uint32_t* heroRow;
};
void SkillListContextOnHeroAdded(const SkillListContextHeroAdded* note);
// Forgets every group state and attribute bit (the game UI context's reset).
void SkillListContextReset();

constexpr uint32_t SKILL_LIST_USERS = 39;
constexpr uint32_t GM_CTL_SKILL_LIST_PREF_TYPES = 5;
constexpr uint32_t GM_CTL_SKILL_LIST_PREF_NONE = 5;
constexpr uint32_t SKILL_LIST_SORT_METHODS = 8;
constexpr uint32_t SKILL_LIST_ATTRIBUTES = 51;

// Broadcast on every change: p1 -> SkillListContextExpanded.
constexpr uint32_t UI_MSG_SKILL_GROUP_EXPANDED = 0x100001B9;
struct SkillListContextExpanded {
    uint32_t agent, prefType, sortMethod, groupCode, expanded;
};
// What the game view root hands on: the attribute notifications {agent, -> record whose first
// word is the attribute} (UI_MSG_ATTRIBUTES_CHANGED, named by the character client) and
// {agent, attribute} (UI_MSG_AGENT_ATTRIBUTE_REMOVED, likewise), and the party's hero-added
// notification.
constexpr uint32_t UI_MSG_PARTY_HERO_ADDED = 0x1000011E;

// Reads of the clients below (GmCtlSkListContextReads.cpp; the tests link their own).
namespace IGmCtlSkListContext {
// The user index of an agent: 0 the controlled agent, hero index + 1, or SKILL_LIST_USERS.
uint32_t ReadUserIndex(uint32_t agent);
// Whether the agent has points in the attribute (false without an attribute state).
bool ReadHasPoints(uint32_t agent, uint32_t attribute);
// The agents of the active heroes, in order; returns the count (at most `max`).
uint32_t ReadHeroAgents(uint32_t* agents, uint32_t max);
uint32_t ReadControlledAgent();
uint32_t ReadPlayerId();
}  // namespace IGmCtlSkListContext
