// What the player can do with an agent in the world (attack, talk, pick up, open, trade) and
// doing it: the default world action the game view and the proximity list perform, and the
// core action button whose drop-down lists the actions of its target agent. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// --- World actions (codes 0 to 5; GM_CORE_ACTION_WORLD_NONE when there is nothing to do)

// The default world action of a valid agent (fatal for an agent the views do not know).
uint32_t GmCoreActionGetWorldAction(uint32_t agent);
// Performs a world action on a valid agent (code below GM_CORE_ACTION_WORLD_ACTIONS, fatal
// otherwise). A single click never carries the announce flag and never announces.
void GmCoreActionPerformWorld(uint32_t code, uint32_t agent, uint32_t singleClick);

// --- The action list of a target (core action ids)

// Fills ids (room for GM_CORE_ACTIONS) with the ordered ids offered for the agent; returns
// their count: none for an agent that is not valid or while the player observes.
uint32_t GmCoreActionGetList(uint32_t agent, uint32_t* ids);
// Performs a chosen id on the agent: GM_CORE_ACTION_ANNOUNCE or a world action id. A choice
// that arrives after its agent went away is logged and sends nothing.
void GmCoreActionPerformId(uint32_t id, uint32_t agent);

// The core action button (its target set by GM_CORE_ACTION_MSG_*).
void GmCoreActionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GM_CORE_ACTIONS = 31;
constexpr uint32_t GM_CORE_ACTION_ANNOUNCE = 3;
constexpr uint32_t GM_CORE_ACTION_WORLD_FIRST = 24;
constexpr uint32_t GM_CORE_ACTION_WORLD_ACTIONS = 6;
constexpr uint32_t GM_CORE_ACTION_NONE_ENTRY = 31;  // the disabled entry of an empty menu
constexpr uint32_t GM_CORE_ACTION_WORLD_NONE = 6;

enum : uint32_t {
    GM_CORE_ACTION_WORLD_ATTACK = 0,
    GM_CORE_ACTION_WORLD_APPROACH = 1,
    GM_CORE_ACTION_WORLD_TALK = 2,
    GM_CORE_ACTION_WORLD_PICK_UP = 3,
    GM_CORE_ACTION_WORLD_TRADE = 4,
    GM_CORE_ACTION_WORLD_OPEN = 5,
};

// The button's messages: the four target forms (at most one is set).
enum : uint32_t {
    GM_CORE_ACTION_MSG_SET_AGENT = 85,  // p1 agent or 0
    GM_CORE_ACTION_MSG_SET_NAME = 86,   // p1 const char16_t* or null (below 20 characters)
    GM_CORE_ACTION_MSG_SET_WORD1 = 87,  // p1 word
    GM_CORE_ACTION_MSG_SET_WORD2 = 88,  // p1 word
};
