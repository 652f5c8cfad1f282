// The game UI context: one record of state that several game windows share (the map window
// and party windows, the hero commanders), made with the UI root's game context and reset
// when the account changes. The life calls (GmContextCreate, GmContextDestroy,
// GmContextReset) are the UI root's, declared in Game/Ui/UiScreens.h. Interactive thread
// only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

struct GmContext;

// The record; using it before GmContextCreate or after GmContextDestroy is a programming
// error (fatal "s_context").
GmContext* GmContextGet();

constexpr uint32_t GM_CONTEXT_COMMANDER_SLOTS = 7;
constexpr uint32_t GM_CONTEXT_SHORTS_CHUNK = 128;
constexpr uint32_t GM_CONTEXT_COMMANDERS_ROOM = 7;  // the commander records' first growth

// A hero commander: which of the 7 commander slots shows the hero, and the hero's place
// among the player's heroes in the party (GM_CONTEXT_ROSTER_UNKNOWN until known).
constexpr uint32_t GM_CONTEXT_ROSTER_UNKNOWN = 0xFFFFFFFF;
struct GmContextCommander {
    uint32_t rosterIndex;
    uint32_t slotIndex;
    uint32_t heroId;
};

// What a reset leaves: the map and party words, the hero ids and the last word zero, the
// float 1.0, the count 11, and each 16-bit array holding one 0. What the words mean is the
// windows' own that use them.
struct GmContext {
    uint32_t mapPartyWords[8];
    Array<GmContextCommander> heroCommanders;  // sorted by hero id
    uint32_t heroIds[GM_CONTEXT_COMMANDER_SLOTS];  // per commander slot, 0 = empty slot
    float scale;
    uint32_t count;
    Array<uint16_t> shortsA{GM_CONTEXT_SHORTS_CHUNK};
    Array<uint16_t> shortsB{GM_CONTEXT_SHORTS_CHUNK};
    uint32_t lastWord;
};
