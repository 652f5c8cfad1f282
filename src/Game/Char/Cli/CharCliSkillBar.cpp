// Skill bars: per agent, 8 slots of (skill, copy) with adrenaline, recharge and a flag, the
// slot in use and the copies whose use the server has not yet released. The server drives
// every bar; the player edits the controlled character's bar in outposts.
#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharMsg.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"

namespace {

constexpr uint32_t CHAR_NOTIFY_ADRENALINE_GAIN = 0x10000058;
constexpr uint32_t CHAR_NOTIFY_ADRENALINE = 0x10000059;
constexpr uint32_t CHAR_NOTIFY_SLOT_FLAG = 0x1000005a;
constexpr uint32_t CHAR_NOTIFY_PENDING = 0x1000005b;
constexpr uint32_t CHAR_NOTIFY_ACTIVE = 0x1000005c;
constexpr uint32_t CHAR_NOTIFY_RECHARGE = 0x1000005d;
constexpr uint32_t CHAR_NOTIFY_BAR = 0x1000005e;
constexpr uint32_t CHAR_RECHARGE_END_NEVER = 0xFFFFFFFF;
// What 0xd2 takes from every other slot's adrenaline: one strike's worth.
constexpr uint32_t CHAR_ADRENALINE_STRIKE = 25;

CharCliStores& Stores() { return CharCliGetContext()->stores; }

// Entry check for calls from the interface: a slot past the bar, or agent 0 without the synth
// flag, asserts. Server handlers go through CharCliSlotValid or CharCliSlotOf instead and refuse
// or ignore such input. The result may still be null, for an agent without a bar.
CharCliSkillBar* CharCliSkillBarFor(uint32_t agent, uint32_t slot) {
    CharCliContext* context = CharCliGetContext();
    ASSERT_TEXT(agent || (context->clientFlags & CHAR_CLIENT_FLAG_SYNTH),
                "agent || (context->clientFlags & CHAR_CLIENT_FLAG_SYNTH)");
    ASSERT_TEXT(slot < CHAR_SKILL_HOTKEYS, "hotKey < arrsize(hotKeyState->hotKey)");
    return CharCliSkillBarOf(agent);
}

// Skill in the high half, copy in the low half: skill 5, copy 2 gives 0x50002. Keys stay distinct
// only while the copy fits in 16 bits.
uint32_t CharCliPendingKey(uint32_t skill, uint32_t copy) { return (skill << 16) + copy; }

// The position returned does not prove a match. Callers must check that it lies below the count
// and that the row there has the key.
uint32_t CharCliPendingFind(const CharCliSkillBar* bar, uint32_t key) {
    return CharCliSortedFind(bar->pending, &CharCliPendingCopy::key, key);
}

// The 0 and 0xFFFFFFFF ends mean ready and unavailable; a computed end never takes them.
uint32_t CharCliRechargeEnd(uint32_t ms) {
    // The sum may wrap around the 32-bit clock. It takes a loop because the two reserved values
    // are neighbours: 0xFFFFFFFF steps to 0, and 0 steps on to 1.
    uint32_t end = TimeGetMs() + ms;
    while (end == 0 || end == CHAR_RECHARGE_END_NEVER) ++end;
    return end;
}

// Seconds from the server as whole milliseconds; negative or not a number counts as none.
uint32_t CharCliRechargeMs(float seconds) {
    double ms = std::round((double)seconds * 1000.0);
    // Written as a negated test so that not-a-number, for which each comparison is false, also
    // ends here.
    if (!(ms > 0)) return 0;
    // Converting a double beyond the 32-bit range is undefined, so anything from 0xFFFFFFFF up,
    // infinity included, is capped first.
    return ms >= 4294967295.0 ? 0xFFFFFFFEu : (uint32_t)ms;
}

// Skill 0, the empty slot, passes as valid. Handlers that need a real skill test for 0 themselves.
bool CharCliSkillValid(uint32_t skill, const char* operation) {
    if (skill < SKILLS) return true;
    LogMsgA(LOG_ERROR, "%s: skill %u is past the skill table", operation, skill);
    return false;
}

bool CharCliSlotValid(uint32_t slot, const char* operation) {
    if (slot < CHAR_SKILL_HOTKEYS) return true;
    LogMsgA(LOG_ERROR, "%s: slot %u is past the skill bar", operation, slot);
    return false;
}

// The bar and slot a message naming (skill, copy) acts on, or null.
CharCliSkillSlot* CharCliSlotOf(uint32_t agent, uint32_t skill, uint32_t copy) {
    CharCliSkillBar* bar = CharCliSkillBarOf(agent);
    if (!bar) return nullptr;
    uint32_t slot = CharCliSkillBarFind(bar, skill, copy);
    return slot < CHAR_SKILL_HOTKEYS ? &bar->hotKey[slot] : nullptr;
}

// Zeroes a slot's adrenaline; tells the interface when it showed some.
void CharCliDrainSlot(CharCliSkillSlot* slot, uint32_t agent) {
    // Read before the zeroing below, which would lose it. Adrenaline gained but not yet shown
    // disappears without a notification, as the interface never displayed it.
    bool shown = slot->adrenalineShown != 0;
    slot->adrenaline = slot->adrenalineShown = 0;
    if (shown) CharCliPostWords(CHAR_NOTIFY_ADRENALINE, {agent});
}

// The agent view's deferred call after a gain: the first agent queued shows its adrenaline.
void CharCliSkillBarRefreshAdrenaline() {
    Array<uint32_t>& queue = Stores().skillAdrenalineUpdateArray;
    // The reset between the gain and this call empties the queue: nothing is left to show.
    if (!queue.Count()) return;
    // Each gain in CharCliRecvCF queues one agent and one deferred call, so each call takes
    // exactly one entry from the front. An agent may be queued twice.
    uint32_t agent = queue[0];
    memmove(queue.Ptr(), queue.Ptr() + 1, (queue.Count() - 1) * sizeof(uint32_t));
    queue.SetCount(queue.Count() - 1);
    CharCliSkillBar* bar = CharCliSkillBarOf(agent);
    // The bar may have been forgotten since the gain; its queue entry is already consumed by then.
    if (!bar) return;
    // Shows the present total, not the single gain: after two gains of 25 from zero, the first
    // call already shows 50 and the second repeats it.
    for (CharCliSkillSlot& slot : bar->hotKey) slot.adrenalineShown = slot.adrenaline;
    CharCliPostWords(CHAR_NOTIFY_ADRENALINE, {agent});
}

// The order by skill, then copy, in which CharCliRecvDA both sorts the saved slots and searches
// them. The two uses must share it, or the search misses entries.
bool CharCliSlotLess(const CharCliSkillSlot& a, const CharCliSkillSlot& b) {
    return a.skill != b.skill ? a.skill < b.skill : a.copy < b.copy;
}

}  // namespace

CharCliSkillBar* CharCliSkillBarOf(uint32_t agent) { return CharCliRowGet(Stores().skillBars, agent); }

// Compares both skill and copy, since the same skill may sit on the bar more than once. An empty
// slot holds skill 0, so asking for skill 0, copy 0 can find one.
uint32_t CharCliSkillBarFind(const CharCliSkillBar* bar, uint32_t skill, uint32_t copy) {
    for (uint32_t i = 0; i < CHAR_SKILL_HOTKEYS; ++i)
        if (bar->hotKey[i].skill == skill && bar->hotKey[i].copy == copy) return i;
    return CHAR_SKILL_SLOT_NONE;
}

void CharCliSkillBarForget(uint32_t agent) { CharCliRowRemove(Stores().skillBars, agent); }

// --- Queries -------------------------------------------------------------------------------------

void CharCliSkillBarGetSlot(uint32_t agent, uint32_t slot, uint32_t* skill, uint32_t* copy) {
    // No bar reads the same as an empty slot: skill 0, copy 0.
    const CharCliSkillBar* bar = CharCliSkillBarFor(agent, slot);
    *skill = bar ? bar->hotKey[slot].skill : 0;
    *copy = bar ? bar->hotKey[slot].copy : 0;
}

// Gives the shown value, which lags behind the real one between a gain and the deferred refresh.
uint32_t CharCliSkillBarGetAdrenaline(uint32_t agent, uint32_t slot) {
    const CharCliSkillBar* bar = CharCliSkillBarFor(agent, slot);
    return bar ? bar->hotKey[slot].adrenalineShown : 0;
}

uint32_t CharCliSkillBarGetSlotFlag(uint32_t agent, uint32_t slot) {
    const CharCliSkillBar* bar = CharCliSkillBarFor(agent, slot);
    return bar ? (bar->slotFlags >> slot) & 1 : 0;
}

bool CharCliSkillBarIsPending(uint32_t agent, uint32_t slot) {
    const CharCliSkillBar* bar = CharCliSkillBarFor(agent, slot);
    if (!bar) return false;
    // Pending uses belong to the skill and copy, not to the slot, so the mark follows a skill that
    // is swapped to another slot.
    uint32_t key = CharCliPendingKey(bar->hotKey[slot].skill, bar->hotKey[slot].copy);
    uint32_t at = CharCliPendingFind(bar, key);
    return at < bar->pending.Count() && bar->pending[at].key == key;
}

bool CharCliSkillBarCheck(uint32_t agent, uint32_t slot) {
    const CharCliSkillBar* bar = CharCliSkillBarFor(agent, slot);
    return bar && bar->activeSlot == slot;
}

uint32_t CharCliSkillBarGetRecharge(uint32_t agent, uint32_t slot) {
    const CharCliSkillBar* bar = CharCliSkillBarFor(agent, slot);
    if (!bar) return 0;
    uint32_t end = bar->hotKey[slot].rechargeEnd;
    if (end == 0) return 0;
    if (end == CHAR_RECHARGE_END_NEVER) return CHAR_RECHARGE_UNAVAILABLE;
    uint32_t now = TimeGetMs();
    // An end that has passed gives 1, not 0: the slot counts as ready only once rechargeEnd is 0,
    // which CharCliRecvE6 sets. With the end at 5000, a clock of 4200 gives 800 and a clock of
    // 6000 gives 1.
    return now < end ? end - now : 1;
}

// --- The player's edits --------------------------------------------------------------------------

void CharCliSkillBarUseSlot(uint32_t agent, uint32_t slot, uint32_t target) {
    if (!CharCliOnGameMap()) return;
    uint32_t skill, copy;
    CharCliSkillBarGetSlot(agent, slot, &skill, &copy);
    // The server is told the skill and copy rather than the slot. Neither the bar nor the pending
    // uses change here; CharCliSkillBarNoteUse does the counting.
    CharMsgSend1C(agent, skill, copy, target);
}

void CharCliSkillBarSlotAction(uint32_t agent, uint32_t slot) {
    if (!CharCliOnGameMap()) return;
    uint32_t skill, copy;
    CharCliSkillBarGetSlot(agent, slot, &skill, &copy);
    CharMsgSend1D(agent, skill, copy);
}

void CharCliSkillBarSetSlot(uint32_t agent, uint32_t slot, uint32_t skill, uint32_t copy) {
    CharCliSkillBar* bar = CharCliSkillBarFor(agent, slot);
    // Edits are dropped silently outside an outpost unless the synth flag is set. The asserts in
    // CharCliSkillBarFor have already run by then.
    if (!CharCliOnOutpost() && !(CharCliGetContext()->clientFlags & CHAR_CLIENT_FLAG_SYNTH)) return;
    CharMsgSend5C(agent, slot, skill, copy);
    if (bar) {
        // The local bar changes at once, without waiting for an answer. Adrenaline and recharge
        // belonged to the old skill and go with it, as does the slot's flag.
        bar->hotKey[slot] = {0, 0, 0, skill, copy};
        bar->slotFlags &= ~(1u << slot);
    }
    CharCliPostWords(CHAR_NOTIFY_BAR, {agent});
}

void CharCliSkillBarLoad(uint32_t agent, uint32_t count, const uint32_t* skills) {
    // Slot 0 only serves to pass the slot check; the whole bar is replaced.
    CharCliSkillBar* bar = CharCliSkillBarFor(agent, 0);
    if (!CharCliOnOutpost() && !(CharCliGetContext()->clientFlags & CHAR_CLIENT_FLAG_SYNTH)) return;
    CharMsgSend5D(agent, count, skills);
    if (bar) {
        for (CharCliSkillSlot& slot : bar->hotKey) slot = {};
        for (uint32_t i = 0; i < std::min(count, CHAR_SKILL_HOTKEYS); ++i) {
            uint32_t copy = 0;
            // The copy number is how many earlier slots hold the same skill: skills 7, 9, 7 get
            // copies 0, 0, 1. This relies on the slots having been cleared and being filled from
            // the left.
            for (uint32_t j = 0; j < i; ++j) copy += bar->hotKey[j].skill == skills[i];
            bar->hotKey[i].skill = skills[i];
            bar->hotKey[i].copy = copy;
        }
        bar->slotFlags = 0;
    }
    CharCliPostWords(CHAR_NOTIFY_BAR, {agent});
}

void CharCliSkillBarSwap(uint32_t agent, uint32_t slotA, uint32_t slotB) {
    ASSERT_TEXT(slotA < CHAR_SKILL_HOTKEYS, "hotKey1 < arrsize(hotKeyState->hotKey)");
    ASSERT_TEXT(slotB < CHAR_SKILL_HOTKEYS, "hotKey2 < arrsize(hotKeyState->hotKey)");
    CharCliSkillBar* bar = CharCliSkillBarFor(agent, slotA);
    if (!bar) return;
    CharCliSkillSlot& a = bar->hotKey[slotA];
    CharCliSkillSlot& b = bar->hotKey[slotB];
    // The messages go out before the swap, because a and b are references to the slots and would
    // name each other's skill afterwards. Two filled slots are exchanged with 0x5e, a single skill
    // is moved to the other slot with 0x5f, and two empty slots send nothing.
    if (a.skill) {
        if (b.skill) CharMsgSend5E(agent, a.skill, a.copy, b.skill, b.copy);
        else CharMsgSend5F(agent, a.skill, a.copy, slotB);
    } else if (b.skill) {
        CharMsgSend5F(agent, b.skill, b.copy, slotA);
    }
    std::swap(a, b);
    uint32_t bitA = (bar->slotFlags >> slotA) & 1, bitB = (bar->slotFlags >> slotB) & 1;
    // Clears both bits and puts each back at the other's place. Flags 0b0001 with slots 0 and 2
    // become 0b0100.
    bar->slotFlags = (bar->slotFlags & ~((1u << slotA) | (1u << slotB))) | (bitA << slotB) | (bitB << slotA);
    CharCliPostWords(CHAR_NOTIFY_BAR, {agent});
}

// Counts a use the server has still to release; CharCliRecvE2 takes it back. The interface hears
// only of the first outstanding use, later ones just raise the count.
void CharCliSkillBarNoteUse(uint32_t agent, uint32_t skill, uint32_t copy) {
    CharCliSkillBar* bar = CharCliSkillBarOf(agent);
    if (!bar) return;
    uint32_t key = CharCliPendingKey(skill, copy);
    uint32_t at = CharCliPendingFind(bar, key);
    if (at < bar->pending.Count() && bar->pending[at].key == key) {
        ++bar->pending[at].refCount;
        return;
    }
    CharCliPendingCopy* row = CharCliSortedInsert(bar->pending, &CharCliPendingCopy::key, key);
    row->refCount = 1;
    CharCliPostWords(CHAR_NOTIFY_PENDING, {agent, skill, copy, 1});
}

// --- Server messages -----------------------------------------------------------------------------

bool CharCliRecvD9(uint32_t agent, uint32_t slot, uint32_t skill, uint32_t copy) {
    // A bad slot or skill fails the message, while an agent without a bar is no error and is
    // ignored.
    if (!CharCliSlotValid(slot, "SkillBarSetSlot") || !CharCliSkillValid(skill, "SkillBarSetSlot")) return false;
    CharCliSkillBar* bar = CharCliSkillBarOf(agent);
    if (!bar) return true;
    bar->hotKey[slot] = {0, 0, 0, skill, copy};
    if (CharCliOnGameMap()) CharCliSkillPreload(skill);
    CharCliPostWords(CHAR_NOTIFY_BAR, {agent});
    return true;
}

// Replaces the whole bar. With `fresh` a missing bar is created and all slots start from zero.
// Without it a missing bar is ignored, and a skill that was on the bar before keeps its adrenaline
// and recharge even in another slot: (12, 0) with adrenaline 50 moved from slot 0 to slot 3 still
// has 50.
bool CharCliRecvDA(uint32_t agent, uint32_t count, const uint32_t* skills, const uint32_t* copies, uint32_t fresh) {
    count = std::min(count, CHAR_SKILL_HOTKEYS);
    // All skills are checked before anything is touched, so a refused message leaves the old bar
    // as it was.
    for (uint32_t i = 0; i < count; ++i)
        if (!CharCliSkillValid(skills[i], "SkillBarLoad")) return false;
    CharCliSkillBar* bar = CharCliSkillBarOf(agent);
    CharCliSkillSlot saved[CHAR_SKILL_HOTKEYS];
    bool restore = bar && !fresh;
    if (!bar) {
        if (!fresh) return true;
        if (!CharCliAgentIdValid(agent, "SkillBarLoad")) return false;
        bar = CharCliRowInsert(Stores().skillBars, agent);
    }
    if (restore) {
        // The copy must be taken before the slots are cleared below. `saved` stays unset when
        // nothing is to be restored, so it may be read only under `restore`.
        std::copy(bar->hotKey, bar->hotKey + CHAR_SKILL_HOTKEYS, saved);
        std::sort(saved, saved + CHAR_SKILL_HOTKEYS, CharCliSlotLess);
    }
    // The slot in use was an index into the old layout and means nothing in the new one. Pending
    // uses stay, as they are keyed by skill and copy.
    bar->activeSlot = CHAR_SKILL_SLOT_NONE;
    bar->slotFlags = 0;
    for (CharCliSkillSlot& slot : bar->hotKey) slot = {};
    for (uint32_t i = 0; i < count; ++i) {
        CharCliSkillSlot want = {0, 0, 0, skills[i], copies[i]};
        bar->hotKey[i] = want;
        if (restore) {
            const CharCliSkillSlot* at = std::lower_bound(saved, saved + CHAR_SKILL_HOTKEYS, want, CharCliSlotLess);
            // lower_bound gives the first saved slot not below the wanted one, which may be a
            // different skill or the end, so both cases are ruled out before restoring.
            if (at != saved + CHAR_SKILL_HOTKEYS && at->skill == want.skill && at->copy == want.copy)
                bar->hotKey[i] = *at;
        }
        if (skills[i] && CharCliOnGameMap()) CharCliSkillPreload(skills[i]);
    }
    CharCliPostWords(CHAR_NOTIFY_BAR, {agent});
    return true;
}

bool CharCliRecv64(uint32_t agent, uint32_t slot, uint32_t value) {
    if (!CharCliSlotValid(slot, "SkillBarSetSlotFlag")) return false;
    CharCliSkillBar* bar = CharCliSkillBarOf(agent);
    if (!bar) return true;
    if (value) bar->slotFlags |= 1u << slot;
    else bar->slotFlags &= ~(1u << slot);
    // Notifies even when the flag already had this value, unlike CharCliRecv65, which reports
    // changes only.
    CharCliPostWords(CHAR_NOTIFY_SLOT_FLAG, {agent, slot, value});
    return true;
}

bool CharCliRecv65(uint32_t agent, uint32_t mask) {
    CharCliSkillBar* bar = CharCliSkillBarOf(agent);
    if (!bar) return true;
    uint32_t old = bar->slotFlags;
    bar->slotFlags = mask;
    // The exclusive or leaves the bits that differ: from 0b0011 to 0b0110, slots 0 and 2 are
    // reported, with 0 and 1, and slot 1 is left out.
    for (uint32_t bit = 0; bit < CHAR_SKILL_HOTKEYS; ++bit)
        if (((old ^ mask) >> bit) & 1) CharCliPostWords(CHAR_NOTIFY_SLOT_FLAG, {agent, bit, (mask >> bit) & 1});
    return true;
}

bool CharCliRecv68(uint32_t agent, uint32_t skill, uint32_t copy) {
    CharCliSkillBar* bar = CharCliSkillBarOf(agent);
    if (!bar) return true;
    uint32_t slot = CharCliSkillBarFind(bar, skill, copy);
    // A skill that is not on the bar leaves the present slot in use. One already in use is not
    // announced again.
    if (slot == CHAR_SKILL_SLOT_NONE || slot == bar->activeSlot) return true;
    uint32_t old = bar->activeSlot;
    bar->activeSlot = slot;
    // The old slot is switched off before the new one is switched on, so a listener following the
    // messages never has two in use. activeSlot already names the new slot during both.
    if (old != CHAR_SKILL_SLOT_NONE)
        CharCliPostWords(CHAR_NOTIFY_ACTIVE, {agent, bar->hotKey[old].skill, bar->hotKey[old].copy, 0});
    CharCliPostWords(CHAR_NOTIFY_ACTIVE, {agent, skill, copy, 1});
    return true;
}

bool CharCliRecv69(uint32_t agent) {
    CharCliSkillBar* bar = CharCliSkillBarOf(agent);
    if (!bar) return true;
    uint32_t old = bar->activeSlot;
    bar->activeSlot = CHAR_SKILL_SLOT_NONE;
    if (old != CHAR_SKILL_SLOT_NONE)
        CharCliPostWords(CHAR_NOTIFY_ACTIVE, {agent, bar->hotKey[old].skill, bar->hotKey[old].copy, 0});
    return true;
}

bool CharCliRecvCF(uint32_t agent, uint32_t amount) {
    CharCliSkillBar* bar = CharCliSkillBarOf(agent);
    if (!bar) return true;
    bool changed = false;
    for (CharCliSkillSlot& slot : bar->hotKey) {
        // A slot with any recharge end set gains nothing, even if that time has passed; it gains
        // again once the server clears the end.
        if (!slot.skill || slot.rechargeEnd) continue;
        uint32_t cost = ConstSkillGet(slot.skill)->adrenaline;
        if (!cost) continue;
        // Added in 64 bits so that a large amount cannot wrap, then capped at the skill's cost: 90
        // plus 25 with a cost of 100 gives 100.
        uint32_t gained = (uint32_t)std::min<uint64_t>(cost, (uint64_t)slot.adrenaline + amount);
        changed |= gained != slot.adrenaline;
        slot.adrenaline = gained;
    }
    // With all slots already full there is nothing to announce or to queue.
    if (!changed) return true;
    CharCliPostWords(CHAR_NOTIFY_ADRENALINE_GAIN, {agent, CharCliFloatBits(25.0f)});
    // Only the real value has changed so far; the shown one follows when the deferred call takes
    // this entry. Entry and call must be added together, or the queue and the calls fall out of
    // step.
    Stores().skillAdrenalineUpdateArray.Add(agent);
    AvCharDeferred(CharCliSkillBarRefreshAdrenaline);
    return true;
}

bool CharCliRecvD0(uint32_t agent) {
    CharCliSkillBar* bar = CharCliSkillBarOf(agent);
    if (!bar) return true;
    // Both values are cleared, so a refresh still queued from an earlier gain shows 0 as well.
    for (CharCliSkillSlot& slot : bar->hotKey) slot.adrenaline = slot.adrenalineShown = 0;
    CharCliPostWords(CHAR_NOTIFY_ADRENALINE, {agent});
    return true;
}

bool CharCliRecvD1(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t value) {
    // Skill 0 must not reach the slot search, where it could match an empty slot.
    if (!skill) {
        LogMsgA(LOG_ERROR, "SkillBarSetAdrenaline (agent %u, copy %u): no skill", agent, copy);
        return false;
    }
    CharCliSkillSlot* slot = CharCliSlotOf(agent, skill, copy);
    if (!slot) return true;
    // Sets the shown value too, so this change is visible at once and skips the deferred refresh.
    slot->adrenaline = slot->adrenalineShown = value;
    CharCliPostWords(CHAR_NOTIFY_ADRENALINE, {agent});
    return true;
}

bool CharCliRecvD2(uint32_t agent, uint32_t skill, uint32_t copy) {
    if (!skill) {
        LogMsgA(LOG_ERROR, "SkillBarSpendAdrenaline (agent %u, copy %u): no skill", agent, copy);
        return false;
    }
    CharCliSkillSlot* spent = CharCliSlotOf(agent, skill, copy);
    if (!spent) return true;
    // The bar exists here, since the slot was just found in it.
    for (CharCliSkillSlot& slot : CharCliSkillBarOf(agent)->hotKey) {
        if (&slot == spent) {
            slot.adrenaline = slot.adrenalineShown = 0;
        } else if (slot.skill) {
            // The real and the shown value drop alike, which keeps a gain that is still to be
            // shown. The test comes first because the values are unsigned: 60 becomes 35, while 20
            // becomes 0 instead of wrapping.
            for (uint32_t* value : {&slot.adrenaline, &slot.adrenalineShown})
                *value = *value <= CHAR_ADRENALINE_STRIKE ? 0 : *value - CHAR_ADRENALINE_STRIKE;
        }
    }
    CharCliPostWords(CHAR_NOTIFY_ADRENALINE, {agent});
    return true;
}

// 0xe2 and 0xe3: the server released a use of the copy.
bool CharCliRecvE2(uint32_t agent, uint32_t skill, uint32_t copy) {
    CharCliSkillBar* bar = CharCliSkillBarOf(agent);
    if (!bar) return true;
    uint32_t key = CharCliPendingKey(skill, copy);
    uint32_t at = CharCliPendingFind(bar, key);
    // A release without a counted use is logged but does not fail the message.
    if (at >= bar->pending.Count() || bar->pending[at].key != key) {
        LogMsgA(LOG_ERROR, "Pending skill %u copy %d not found", skill, (int)copy);
        return true;
    }
    CharCliPendingCopy* pending = bar->pending.At(at);
    ASSERT_TEXT(pending->refCount, "pending->refCount");
    // Only the last release removes the row and tells the interface: a count of 2 needs two
    // messages. Rows with a count of 0 are never kept, which the assert above relies on.
    if (--pending->refCount) return true;
    CharCliSortedRemove(bar->pending, pending);
    CharCliPostWords(CHAR_NOTIFY_PENDING, {agent, skill, copy, 0});
    return true;
}

bool CharCliRecvE4(uint32_t agent, uint32_t skill, uint32_t copy) {
    // The controlled character's uses were counted when the player made them.
    if (agent == CharCliAgentGetControlled()) return true;
    CharCliSkillBarNoteUse(agent, skill, copy);
    return true;
}

bool CharCliRecvE5(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t seconds) {
    CharCliSkillSlot* slot = CharCliSlotOf(agent, skill, copy);
    if (!slot) return true;
    CharCliDrainSlot(slot, agent);
    // The product is formed in 64 bits and capped: 5,000,000 seconds would be 5,000,000,000 ms,
    // past the 32-bit range. Zero seconds means ready at once.
    slot->rechargeEnd = seconds ? CharCliRechargeEnd((uint32_t)std::min<uint64_t>(seconds * 1000ull, 0xFFFFFFFE)) : 0;
    float shown = (float)seconds;
    // The time appears twice, as the time left and as the total; a recharge that starts now has
    // both equal. CharCliRecvE8 sends them apart.
    CharCliPostWords(CHAR_NOTIFY_RECHARGE, {agent, skill, copy, CharCliFloatBits(shown), CharCliFloatBits(shown)});
    return true;
}

bool CharCliRecvE6(uint32_t agent, uint32_t skill, uint32_t copy) {
    // Makes the slot ready again without a notification; CharCliSkillBarGetRecharge gives 0 from
    // here on and the slot can gain adrenaline again.
    if (CharCliSkillSlot* slot = CharCliSlotOf(agent, skill, copy)) slot->rechargeEnd = 0;
    return true;
}

bool CharCliRecvE7(uint32_t agent, uint32_t skill, uint32_t copy) {
    CharCliSkillSlot* slot = CharCliSlotOf(agent, skill, copy);
    if (!slot) return true;
    CharCliDrainSlot(slot, agent);
    // Stays unavailable whatever the clock says, until another message or an edit replaces the
    // end. Listeners get infinity for both times.
    slot->rechargeEnd = CHAR_RECHARGE_END_NEVER;
    uint32_t never = CharCliFloatBits(INFINITY);
    CharCliPostWords(CHAR_NOTIFY_RECHARGE, {agent, skill, copy, never, never});
    return true;
}

bool CharCliRecvE8(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t total, float seconds) {
    CharCliSkillSlot* slot = CharCliSlotOf(agent, skill, copy);
    if (!slot) return true;
    // Only an exact 0 makes the slot ready. A tiny time such as 0.0004 rounds to 0 ms but still
    // sets an end, so the slot waits for the server's release. Unlike CharCliRecvE5, this leaves
    // the adrenaline alone.
    slot->rechargeEnd = seconds == 0.0f ? 0 : CharCliRechargeEnd(CharCliRechargeMs(seconds));
    CharCliPostWords(CHAR_NOTIFY_RECHARGE,
                     {agent, skill, copy, CharCliFloatBits(seconds), CharCliFloatBits((float)total)});
    return true;
}
