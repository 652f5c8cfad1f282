// The deck builder: the window in which the player chooses the skills of the controlled
// character or of a hero. It lists the skills the agent may equip (the skill list control)
// above the agent's skill bar to drop them on, or describes the bar's eight skills instead,
// with the hero roster, the secondary-profession drop list and an attribute pane. While it is
// open the pick-style skill bars are darkened. In sealed-deck missions it lists a deck made
// from a seed instead of the known skills. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The floating dialog "DeckBuilder"; create parameter null or -> GmDeckBuilderCreate.
void GmDeckBuilderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct GmDeckBuilderCreate {
    uint32_t agent;
    uint32_t contentFlags;  // GM_DECK_CONTENT_*; 0 means all
};
constexpr uint32_t GM_DECK_CONTENT_ROSTER = 0x1, GM_DECK_CONTENT_SKILLS = 0x2, GM_DECK_CONTENT_ATTRIBUTES = 0x8,
                   GM_DECK_CONTENT_PROFESSION = 0x10, GM_DECK_CONTENT_ALL = 0xFFFFFFFF;

// The skill pane (child 5), the pane describing the bar (its child 1) and the attribute pane
// (child 0). Each takes its agent with GM_DECK_MSG_SET_AGENT.
void GmDeckPaneProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmDeckBarInfoProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmDeckAttribPaneProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t GM_DECK_MSG_SET_AGENT = 85;  // p1 agent id

// The attribute panel and the skill templates' storage menu belong to modules above this
// one; the program's start hands their classes over (without them those children are empty
// frames).
void GmDeckBuilderSetPaneProcs(FrameProc attributePanel, FrameProc templateMenu);

enum : uint32_t {
    GM_DECK_CHILD_ATTRIBUTES = 0,
    GM_DECK_CHILD_PROFESSION = 1,
    GM_DECK_CHILD_AGENT = 2,
    GM_DECK_CHILD_HEADER = 3,
    GM_DECK_CHILD_ROSTER = 4,
    GM_DECK_CHILD_SKILLS = 5,
    GM_DECK_CHILD_TIP = 6,
    GM_DECK_CHILD_TEMPLATES = 7,
};
enum : uint32_t {
    GM_DECK_PANE_CHILD_TOGGLE = 0,
    GM_DECK_PANE_CHILD_BAR_INFO = 1,
    GM_DECK_PANE_CHILD_BAR = 2,
    GM_DECK_PANE_CHILD_LIST = 3,
    GM_DECK_PANE_CHILD_EMPTY = 4,
    GM_DECK_PANE_CHILD_LOCKED = 5,
};
enum : uint32_t {
    GM_DECK_ATTRIB_CHILD_PANEL = 0,
    GM_DECK_ATTRIB_CHILD_TOGGLE = 1,
};

// The preferences the window reads: the attribute panel shown, list view (clear: the bar's
// description), the sealed deck's seed and size, its five option flags.
constexpr uint32_t GM_DECK_PREF_ATTRIBUTES = 11, GM_DECK_PREF_LIST_VIEW = 12, GM_DECK_PREF_SEED = 33,
                   GM_DECK_PREF_SIZE = 34, GM_DECK_PREF_OPTION_FIRST = 73;
// A new deck seed resets the filter to this size with every option on.
constexpr uint32_t GM_DECK_SEED_SIZE = 20;

// UI messages the window sends or follows.
enum : uint32_t {
    UI_MSG_ATTRIB_POINTS_CHANGED = 0x1000002e,      // p1 -> {agent, points}
    UI_MSG_ATTRIB_STATE_VALUE_CHANGED = 0x1000002f, // p1 -> {agent, value}
    UI_MSG_PROFESSION_BITS_CHANGED = 0x1000004d,    // p1 -> {agent, ...}
    UI_MSG_SEALED_DECK_SEED = 0x10000061,           // p1 seed
    UI_MSG_DECK_SKILL_BAR_DARKEN = 0x10000190,      // p1 agent (0: none)
    UI_MSG_DECK_QUERY_SKILL_BAR_DARKEN = 0x10000191,  // p2 -> u32 agent
};
