/*
 * Keeps two tables of the game context in step: heroIds, indexed by slot with 0 for a free one,
 * and heroCommanders, the records sorted by hero id for binary search. Adding a hero fills both,
 * and removing one clears both. GmHeroCommanderSync matches them to the party as a whole, while
 * GmHeroCommanderRemove takes out one hero and closes the gap in the roster positions. The
 * pointers handed out lead into the record array, so they must not be kept across a later add or
 * remove.
 */
#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/GmAgentCommander.h"
#include "Game/Ui/Game/GmContext.h"
#include "Game/Ui/Game/GmHeroCommanderReads.h"

// The hero commander slots: each of the player's heroes keeps one of the 7 commander slots (and
// so its dialog, window preference and key) from its first appearance until it leaves the
// party; its roster position, which titles its window, follows the party. The party is the
// server's: a player with more heroes than slots has the later ones logged, without a
// commander.

namespace {

constexpr uint32_t UI_MSG_HERO_COMMANDER_OPEN = 0x1000019D;
// The window preferences of the slots' dialogs.
constexpr uint32_t SLOT_PREFS[GM_CONTEXT_COMMANDER_SLOTS] = {54, 55, 56, 97, 98, 99, 100};
// Room to read a party with more heroes than slots, to say how many were left out.
constexpr uint32_t HEROES_READ = 64;

Array<GmContextCommander>& Records() { return GmContextGet()->heroCommanders; }

// Answers the first index whose hero id is not below heroId, or Count() when all are smaller. In
// records 3, 8, 12 a search for 8 gives 1, and one for 9 gives 2, the place to insert it.
uint32_t LowerBound(uint32_t heroId) {
    const Array<GmContextCommander>& records = Records();
    uint32_t low = 0, high = records.Count();
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        if (records[mid].heroId < heroId) low = mid + 1;
        else high = mid;
    }
    return low;
}

// Grows the array by one, then moves the tail up from its end so that no record is overwritten
// before it is copied. The record passed in must not be an element of the array, as the moves
// would change it.
void InsertAt(uint32_t at, const GmContextCommander& record) {
    Array<GmContextCommander>& records = Records();
    records.Add(record);
    for (uint32_t i = records.Count() - 1; i > at; --i) records[i] = records[i - 1];
    records[at] = record;
}

// Needs at below Count(): with a larger index nothing moves and the last record is dropped
// instead.
void RemoveAt(uint32_t at) {
    Array<GmContextCommander>& records = Records();
    for (uint32_t i = at; i + 1 < records.Count(); ++i) records[i] = records[i + 1];
    records.SetCount(records.Count() - 1);
}

GmContextCommander* Find(uint32_t heroId) {
    const uint32_t at = LowerBound(heroId);
    return at < Records().Count() && Records()[at].heroId == heroId ? &Records()[at] : nullptr;
}

// The player's heroes in roster order, at most one per slot; the rest are logged.
uint32_t PlayerHeroes(uint32_t (&heroes)[GM_CONTEXT_COMMANDER_SLOTS]) {
    uint32_t all[HEROES_READ];
    // The count may exceed both the buffer and the slots. With 9 heroes the first 7 are copied, 9
    // is logged and 7 is returned; elements of heroes past the returned count are not written.
    const uint32_t count = IGmHeroCommander::ReadPlayerHeroes(all, HEROES_READ);
    for (uint32_t i = 0; i < GM_CONTEXT_COMMANDER_SLOTS && i < count; ++i) heroes[i] = all[i];
    if (count > GM_CONTEXT_COMMANDER_SLOTS)
        LogMsg(LOG_ERROR,
               u"GmHeroCommander: the player has %u heroes in the party; those past the %u commanders get none", count,
               GM_CONTEXT_COMMANDER_SLOTS);
    return count < GM_CONTEXT_COMMANDER_SLOTS ? count : GM_CONTEXT_COMMANDER_SLOTS;
}

}  // namespace

const GmContextCommander* GmHeroCommanderGetSlot(uint32_t slot) {
    if (slot >= GM_CONTEXT_COMMANDER_SLOTS || !GmContextGet()->heroIds[slot]) return nullptr;
    return Find(GmContextGet()->heroIds[slot]);
}

// A hero that already has a commander gets the same record back unchanged, so repeated calls are
// harmless. A new one takes the lowest free slot and has no roster position until the caller sets
// it.
const GmContextCommander* GmHeroCommanderAdd(uint32_t heroId) {
    if (const GmContextCommander* existing = Find(heroId)) return existing;
    GmContext* context = GmContextGet();
    uint32_t slot = 0;
    while (slot < GM_CONTEXT_COMMANDER_SLOTS && context->heroIds[slot]) ++slot;
    if (slot == GM_CONTEXT_COMMANDER_SLOTS) {
        LogMsg(LOG_ERROR, u"GmHeroCommander: hero %u finds every one of the %u commanders taken; it gets none", heroId,
               GM_CONTEXT_COMMANDER_SLOTS);
        return nullptr;
    }
    context->heroIds[slot] = heroId;
    const GmContextCommander record = {GM_CONTEXT_ROSTER_UNKNOWN, slot, heroId};
    const uint32_t at = LowerBound(heroId);
    InsertAt(at, record);
    return &Records()[at];
}

const GmContextCommander* GmHeroCommanderAddFromParty(uint32_t heroId) {
    uint32_t heroes[GM_CONTEXT_COMMANDER_SLOTS];
    const uint32_t count = PlayerHeroes(heroes);
    uint32_t roster = GM_CONTEXT_ROSTER_UNKNOWN;
    for (uint32_t i = 0; i < count && roster == GM_CONTEXT_ROSTER_UNKNOWN; ++i)
        if (heroes[i] == heroId) roster = i;
    if (roster == GM_CONTEXT_ROSTER_UNKNOWN) {
        LogMsg(LOG_ERROR, u"GmHeroCommander: hero %u is not among the player's first heroes in the party; no commander",
               heroId);
        return nullptr;
    }
    const GmContextCommander* added = GmHeroCommanderAdd(heroId);
    // The returned pointer is const, so the record is found again for writing; added points to the
    // same record and shows the new position.
    if (added) Find(heroId)->rosterIndex = roster;
    return added;
}

// The caller starts *enumIndex at 0 and passes it back unchanged. It always moves past the slot
// just looked at, and null ends the walk, which goes in slot order, not roster order.
const GmContextCommander* GmHeroCommanderNext(uint32_t* enumIndex) {
    ASSERT_TEXT(enumIndex, "enumIndex");
    while (*enumIndex < GM_CONTEXT_COMMANDER_SLOTS) {
        const uint32_t slot = (*enumIndex)++;
        if (!GmContextGet()->heroIds[slot]) continue;
        const GmContextCommander* commander = Find(GmContextGet()->heroIds[slot]);
        ASSERT_TEXT(commander, "commander");
        return commander;
    }
    return nullptr;
}

void GmHeroCommanderSync() {
    uint32_t heroes[GM_CONTEXT_COMMANDER_SLOTS];
    const uint32_t count = PlayerHeroes(heroes);
    Array<GmContextCommander>& records = Records();
    // Heroes who left are dropped before newcomers are added, so with all 7 slots taken a
    // swapped-in hero finds the freed one. Walking down from the end is safe for RemoveAt: the
    // records it shifts have already been checked.
    for (uint32_t i = records.Count(); i-- > 0;) {
        bool kept = false;
        for (uint32_t h = 0; h < count && !kept; ++h) kept = heroes[h] == records[i].heroId;
        if (kept) continue;
        // Must come before RemoveAt, after which index i holds the next record or none.
        GmContextGet()->heroIds[records[i].slotIndex] = 0;
        RemoveAt(i);
    }
    for (uint32_t h = 0; h < count; ++h) {
        const GmContextCommander* added = GmHeroCommanderAdd(heroes[h]);
        if (!added) continue;
        Find(heroes[h])->rosterIndex = h;
        if (PrIsWindowVisible(SLOT_PREFS[added->slotIndex]))
            FrameBroadcastMsg(UI_MSG_HERO_COMMANDER_OPEN, (void*)(uintptr_t)heroes[h], nullptr);
    }
}

void GmHeroCommanderRemove(uint32_t heroId) {
    GmContextCommander* gone = Find(heroId);
    if (!gone) return;
    // Copied now because after RemoveAt the pointer no longer leads to this hero's record.
    const uint32_t roster = gone->rosterIndex;
    ASSERT_TEXT(gone->slotIndex < GM_CONTEXT_COMMANDER_SLOTS,
                "commander->slotIndex < arrsize(context->heroCommanderSlot)");
    GmContextGet()->heroIds[gone->slotIndex] = 0;
    RemoveAt(LowerBound(heroId));
    if (roster == GM_CONTEXT_ROSTER_UNKNOWN) return;
    for (uint32_t i = 0; i < Records().Count(); ++i) {
        GmContextCommander& commander = Records()[i];
        // Only positions behind the removed one move up: with 1 gone, 0, 2 and 3 become 0, 1 and
        // 2. An unknown position is a marker and must not be decremented.
        if (commander.rosterIndex == GM_CONTEXT_ROSTER_UNKNOWN || commander.rosterIndex <= roster) continue;
        --commander.rosterIndex;
        const uint32_t agent = IGmHeroCommander::ReadHeroAgent(commander.heroId);
        ASSERT_TEXT(agent, "heroData->agentId");
        // The retitle message names the commander by agent, unlike the open message in
        // GmHeroCommanderSync, which carries the hero id.
        FrameBroadcastMsg(UI_MSG_HERO_COMMANDER_RETITLE, (void*)(uintptr_t)agent, nullptr);
    }
}
