// Attributes: per agent, 51 entries of base rank and value with the points one rank up costs
// and one rank down gives back, the attributes its professions give it, and its points. The
// player's raises and lowers apply at once as pending modifications; the server's values
// arrive with the pending ones re-applied on top until it acknowledges each in order.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/Char/CharData.h"
#include "Game/Char/CharMsg.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"

namespace {

// Keeps each agent's attribute ranks and points and predicts the player's own changes. A raise or
// lower is checked against the entry, stored as a pending modification, applied at once, announced
// to the frames and then sent with a sequence number. Values from the server replace the base, and
// the pending modifications are added on top again; an acknowledgement takes the oldest one off.
// The sorted list names the attributes in use, while the entries themselves sit in a table indexed
// by attribute id. The server must create an agent's state before the other messages and the
// player's changes can use it.
constexpr uint32_t CHAR_NOTIFY_ATTRIB_DROPPED = 0x1000002d;
constexpr uint32_t CHAR_NOTIFY_ATTRIB_POINTS = 0x1000002e;
constexpr uint32_t CHAR_NOTIFY_ATTRIB_TOTAL = 0x1000002f;
constexpr uint32_t CHAR_NOTIFY_ATTRIB = 0x10000030;

CharCliAttribState* CharCliAttribStateOf(uint32_t agent) {
    return CharCliRowGet(CharCliGetContext()->stores.attribStates, agent);
}

// For the client's own calls, where a missing state is a programming error. Server messages use
// CharCliAttribStateForMessage, which logs and lets the handler refuse.
CharCliAttribState* CharCliAttribStateFor(uint32_t agent) {
    CharCliAttribState* state = CharCliAttribStateOf(agent);
    ASSERT_TEXT(state, "attribState");
    return state;
}

// A server message for an agent the server gave no attribute state breaks the protocol.
CharCliAttribState* CharCliAttribStateForMessage(uint32_t agent, const char* operation) {
    CharCliAttribState* state = CharCliAttribStateOf(agent);
    if (!state) LogMsgA(LOG_ERROR, "%s (agent %u): no attribute state", operation, agent);
    return state;
}

// Ids from the server index a fixed table, so handlers check them here before touching an entry.
bool CharCliAttribIdValid(uint32_t attrib, const char* operation) {
    if (attrib < CHAR_ATTRIBS) return true;
    LogMsgA(LOG_ERROR, "%s: attribute %u is past the attribute table", operation, attrib);
    return false;
}

// Whether the agent's professions let the attribute rise at all.
bool CharCliAttribOpen(uint32_t agent, uint32_t attrib) {
    uint32_t profession = ConstAttribGetProfession(attrib);
    uint32_t primary = CharCliAgentGetPrimaryProfession(agent);
    uint32_t secondary = CharCliAgentGetSecondaryProfession(agent);
    // Profession 0 opens nothing, which also keeps an agent without a secondary profession from
    // matching on 0.
    if (!profession || (profession != primary && profession != secondary)) return false;
    // A primary attribute needs its profession as the agent's primary one; holding it as the
    // secondary is not enough.
    return !ConstAttribIsPrimary(attrib) || profession == primary;
}

void CharCliAttribCosts(const CharCliAttribState* state, CharCliAttribEntry* entry) {
    // Ranks past the highest come only from the server; they cost as the highest.
    uint32_t rank = std::min(entry->baseValue, CHAR_ATTRIB_LEVEL_MAX);
    // The step table is indexed by the lower rank: at base 5 the refund is step 4, the price paid
    // from 4 to 5, and the cost is step 5. At base 0 there is nothing to give back.
    entry->refund = rank ? (uint32_t)CharDataAttribPointsStep(rank - 1) : 0;
    entry->cost = entry->baseValue >= CHAR_ATTRIB_LEVEL_MAX ? -1 : CharDataAttribPointsStep(rank);
    // A cost of -1 means the rank cannot rise. The refund stays, so ranks in an attribute that is
    // closed to the agent can still be lowered.
    if (!CharCliAttribOpen(state->agent, entry->attrib)) entry->cost = -1;
}

void CharCliAttribPostEntry(const CharCliAttribState* state, const CharCliAttribEntry* entry) {
    // The note is local but points at the live entry, so a receiver that needs the values later
    // must copy them.
    struct {
        uint32_t agent;
        const CharCliAttribEntry* entry;
    } note = {state->agent, entry};
    FrameBroadcastMsg(CHAR_NOTIFY_ATTRIB, &note, nullptr);
}

// The number freed last is used first, and the counter grows only when none is free. A number is
// freed once its change is no longer pending, so two pending changes never share one.
uint32_t CharCliAttribNextSequence(CharCliAttribState* state) {
    if (!state->freeSequences.Count()) return state->nextSequence++;
    uint32_t sequence = *state->freeSequences.Top();
    state->freeSequences.SetCount(state->freeSequences.Count() - 1);
    return sequence;
}

// A negative delta is cut so that what it moves stays at 0 or above; the cut is kept.
void CharCliCutDelta(int32_t* delta, uint32_t have) {
    // With 2 there and a delta of -3, the delta becomes -2 and the result is 0. The sum is taken
    // in 64 bits so that it can go below 0 without wrapping.
    if (*delta < 0 && (int64_t)have + *delta < 0) *delta = -(int32_t)have;
}

// The modification is changed as well as applied: cut deltas stay in it, so that
// CharCliAttribTakeBack later undoes what was really moved and not what was asked for.
void CharCliAttribApply(CharCliAttribState* state, CharCliAttribMod* mod) {
    CharCliAttribEntry& entry = state->attrib[mod->attrib];
    CharCliCutDelta(&mod->rankDelta, entry.baseValue);
    CharCliCutDelta(&mod->pointsDelta, (uint32_t)state->attribPointsAvail);
    // Adding a negative delta as unsigned wraps around to a subtraction: 5 plus (uint32_t)-1 is 4.
    // The cut above keeps the base from passing below 0.
    entry.baseValue += (uint32_t)mod->rankDelta;
    entry.value += (uint32_t)mod->rankDelta;
    state->attribPointsAvail += mod->pointsDelta;
    ASSERT_TEXT((int)entry.baseValue >= 0, "(int)attribState->attrib[attrib].baseValue >= 0");
    ASSERT_TEXT((int)state->attribPointsAvail >= 0, "(int)attribState->attribPointsAvail >= 0");
    CharCliPostWords(CHAR_NOTIFY_ATTRIB_POINTS, {state->agent, (uint32_t)state->attribPointsAvail});
}

// Undoes a delta: 6 less 1 is 5, and 6 less -4 is 10. A result below 0 becomes 0, because a server
// value may have replaced the number the delta was once added to.
uint32_t CharCliLessClamped(uint32_t value, int32_t delta) {
    int64_t result = (int64_t)value - delta;
    return result < 0 ? 0 : (uint32_t)result;
}

// Touches the numbers only. The modification stays in the pending list, and removing it is up to
// the caller.
void CharCliAttribTakeBack(CharCliAttribState* state, const CharCliAttribMod& mod) {
    CharCliAttribEntry& entry = state->attrib[mod.attrib];
    entry.baseValue = CharCliLessClamped(entry.baseValue, mod.rankDelta);
    entry.value = CharCliLessClamped(entry.value, mod.rankDelta);
    state->attribPointsAvail = (int32_t)CharCliLessClamped((uint32_t)state->attribPointsAvail, mod.pointsDelta);
    CharCliPostWords(CHAR_NOTIFY_ATTRIB_POINTS, {state->agent, (uint32_t)state->attribPointsAvail});
}

bool CharCliAttribListed(const CharCliAttribState* state, uint32_t attrib) {
    // Relies on the list being sorted by id, which the insertion in CharCliAttribSet and the
    // removal in CharCliAttribRebuild both preserve.
    return std::binary_search(state->list.Ptr(), state->list.Ptr() + state->list.Count(), attrib);
}

// The server's base and value for one attribute, with the player's pending ranks on top.
void CharCliAttribSet(CharCliAttribState* state, uint32_t attrib, uint32_t base, uint32_t value) {
    if (!CharCliAttribListed(state, attrib)) {
        // An index and not a pointer is kept, since growing the list may move it. With the list 3,
        // 9 and attribute 5, the index is 1, the count becomes 3, and one word, the 9, moves up to
        // make room.
        uint32_t at = (uint32_t)(std::lower_bound(state->list.Ptr(), state->list.Ptr() + state->list.Count(), attrib) -
                                 state->list.Ptr());
        state->list.New();
        memmove(state->list.At(at) + 1, state->list.At(at), (state->list.Count() - 1 - at) * sizeof(uint32_t));
        state->list[at] = attrib;
    }
    CharCliAttribEntry& entry = state->attrib[attrib];
    entry.attrib = attrib;
    entry.baseValue = base;
    entry.value = value;
    // Replays the pending changes in the order they were made. With one raise pending, a server
    // base of 5 shows as 6; a lower that no longer fits is cut to what is there.
    for (uint32_t i = 0; i < state->pending.Count(); ++i) {
        CharCliAttribMod& mod = state->pending[i];
        if (mod.attrib != attrib) continue;
        CharCliCutDelta(&mod.rankDelta, entry.baseValue);
        entry.baseValue += (uint32_t)mod.rankDelta;
        entry.value += (uint32_t)mod.rankDelta;
    }
    // Only now is the base final, and the costs depend on it and on the entry's attribute id.
    CharCliAttribCosts(state, &entry);
    CharCliAttribPostEntry(state, &entry);
}

void CharCliAttribAddProfession(CharCliAttribState* state, uint32_t profession, bool primary) {
    uint32_t cursor = 0;
    // The enumeration ends with a value of CHAR_ATTRIBS or more; the cursor carries its place
    // between calls.
    for (uint32_t attrib; (attrib = ConstAttribEnumByProfession(profession, &cursor)) < CHAR_ATTRIBS;) {
        if (!primary && ConstAttribIsPrimary(attrib)) continue;
        // Listed attributes are skipped, because setting them to 0 would wipe their ranks.
        if (!CharCliAttribListed(state, attrib)) CharCliAttribSet(state, attrib, 0, 0);
    }
}

// The list follows the professions: attributes no profession gives go unless ranks stand in
// them; every attribute of the professions is there.
void CharCliAttribRebuild(CharCliAttribState* state) {
    uint32_t primary = CharCliAgentGetPrimaryProfession(state->agent);
    uint32_t secondary = CharCliAgentGetSecondaryProfession(state->agent);
    // Walks from the end, so that closing the gap after a removal shifts only entries already
    // visited.
    for (uint32_t i = state->list.Count(); i-- > 0;) {
        uint32_t attrib = state->list[i];
        const CharCliAttribEntry& entry = state->attrib[attrib];
        // Ranks are checked with pending ones included, so an attribute the player has just raised
        // is not dropped here.
        if (CharCliAttribOpen(state->agent, attrib) || entry.baseValue || entry.value) continue;
        memmove(state->list.At(i), state->list.At(i) + 1, (state->list.Count() - 1 - i) * sizeof(uint32_t));
        state->list.SetCount(state->list.Count() - 1);
        CharCliPostWords(CHAR_NOTIFY_ATTRIB_DROPPED, {state->agent, attrib});
    }
    if (primary) CharCliAttribAddProfession(state, primary, true);
    if (secondary) CharCliAttribAddProfession(state, secondary, false);
}

void CharCliAttribChange(uint32_t agent, uint32_t attrib, int32_t rankDelta, int32_t pointsDelta) {
    CharCliAttribState* state = CharCliAttribStateFor(agent);
    uint32_t sequence = CharCliAttribNextSequence(state);
    // Stored before it is applied: CharCliAttribApply works on the stored copy, so any cut ends up
    // in the record that is undone later.
    state->pending.Add({sequence, attrib, rankDelta, pointsDelta});
    CharCliAttribApply(state, state->pending.Top());
    CharCliAttribEntry* entry = &state->attrib[attrib];
    // The new rank has a new price and refund, and both must be ready before the entry is
    // announced.
    CharCliAttribCosts(state, entry);
    CharCliAttribPostEntry(state, entry);
    // The same sequence number goes to the server, whose acknowledgement must name it. The message
    // carries no rank or points, only the direction by its kind.
    if (rankDelta > 0) CharMsgSend0F(agent, sequence, attrib);
    else CharMsgSend0E(agent, sequence, attrib);
}

}  // namespace

void CharCliAttribForget(uint32_t agent) { CharCliRowRemove(CharCliGetContext()->stores.attribStates, agent); }

// Reads the professions from the agent, so they must be stored before this call. An agent without
// an attribute state is left alone.
void CharCliAttribOnProfessions(uint32_t agent) {
    if (CharCliAttribState* state = CharCliAttribStateOf(agent)) CharCliAttribRebuild(state);
}

// --- Queries and the player's changes ------------------------------------------------------------

bool CharCliAttribHasState(uint32_t agent) { return CharCliAttribStateOf(agent) != nullptr; }

// Hands out the entry itself and not a copy, with the player's pending ranks included.
const CharCliAttribEntry* CharCliAttribGet(uint32_t agent, uint32_t attrib) {
    ASSERT_TEXT(attrib < CHAR_ATTRIBS, "attrib < CHAR_ATTRIBS");
    return &CharCliAttribStateFor(agent)->attrib[attrib];
}

// Start with a cursor of 0 and call until null; attributes come in ascending id. A change to the
// list between calls shifts what the cursor stands for.
const CharCliAttribEntry* CharCliAttribEnum(uint32_t agent, uint32_t* cursor) {
    const CharCliAttribState* state = CharCliAttribStateFor(agent);
    if (*cursor >= state->list.Count()) return nullptr;
    return &state->attrib[state->list[(*cursor)++]];
}

namespace {

// The points are read as soon as a hero comes into the world, and the server may bring it
// before it sends the hero's attribute state: until then the agent has no points.
const CharCliAttribState* CharCliAttribStateForPoints(uint32_t agent) {
    const CharCliAttribState* state = CharCliAttribStateOf(agent);
    if (!state) LOG_ONCE_A(LOG_ERROR, "CharCliAttrib: points of agent %u asked before its attribute state", agent);
    return state;
}

}  // namespace

int32_t CharCliAttribGetPointsAvailable(uint32_t agent) {
    const CharCliAttribState* state = CharCliAttribStateForPoints(agent);
    return state ? state->attribPointsAvail : 0;
}

uint32_t CharCliAttribGetPointsTotal(uint32_t agent) {
    const CharCliAttribState* state = CharCliAttribStateForPoints(agent);
    return state ? state->pointsTotal : 0;
}

void CharCliAttribRaise(uint32_t agent, uint32_t attrib) {
    ASSERT_TEXT(attrib < CHAR_ATTRIBS, "attrib < arrsize(attribState->attrib)");
    const CharCliAttribState* state = CharCliAttribStateFor(agent);
    int32_t cost = state->attrib[attrib].cost;
    // A cost of -1 or 0 cannot be bought, nor can one above the points left. With 10 points and a
    // cost of 4, the change is one rank up and -4 points, which leaves 6.
    if (cost <= 0 || cost > state->attribPointsAvail) return;
    CharCliAttribChange(agent, attrib, 1, -cost);
}

void CharCliAttribLower(uint32_t agent, uint32_t attrib) {
    ASSERT_TEXT(attrib < CHAR_ATTRIBS, "attrib < arrsize(attribState->attrib)");
    const CharCliAttribState* state = CharCliAttribStateFor(agent);
    // The base decides, not the value: a rank that stands only in the value cannot be sold.
    if (!state->attrib[attrib].baseValue) return;
    CharCliAttribChange(agent, attrib, -1, (int32_t)state->attrib[attrib].refund);
}

void CharCliAttribSendSet(uint32_t agent, uint32_t count, const uint32_t* attribs, const uint32_t* values) {
    // Called for its assertion alone. Nothing is predicted for a whole set: no pending change is
    // made and this call leaves the local ranks as they are.
    CharCliAttribStateFor(agent);
    CharMsgSend10(agent, count, attribs, values);
}

// --- Server messages -----------------------------------------------------------------------------

bool CharCliRecv37(uint32_t agent, uint32_t points, uint32_t total) {
    // A second create is refused, since taking it would overwrite the points while pending changes
    // still count on them.
    if (CharCliAttribStateOf(agent)) {
        LogMsgA(LOG_ERROR, "AttribCreate (agent %u): the agent has an attribute state already", agent);
        return false;
    }
    if (!CharCliAgentIdValid(agent, "AttribCreate")) return false;
    CharCliAttribState* state = CharCliRowInsert(CharCliGetContext()->stores.attribStates, agent);
    state->attribPointsAvail = (int32_t)points;
    state->pointsTotal = total;
    return true;
}

bool CharCliRecv38(uint32_t agent, uint32_t points) {
    CharCliAttribState* state = CharCliAttribStateForMessage(agent, "AttribSetPoints");
    if (!state) return false;
    state->attribPointsAvail = (int32_t)points;
    // The server's number replaces the local one and the pending costs come off again: 6 points
    // with a pending -4 leave 2. With only 3 points the delta is cut to -3, so taking it back
    // later gives 3 and not 4.
    for (uint32_t i = 0; i < state->pending.Count(); ++i) {
        CharCliAttribMod& mod = state->pending[i];
        CharCliCutDelta(&mod.pointsDelta, (uint32_t)state->attribPointsAvail);
        state->attribPointsAvail += mod.pointsDelta;
    }
    ASSERT_TEXT(state->attribPointsAvail >= 0, "(int)attribState->attribPointsAvail >= 0");
    CharCliPostWords(CHAR_NOTIFY_ATTRIB_POINTS, {agent, points});
    return true;
}

bool CharCliRecv39(uint32_t agent, uint32_t total) {
    CharCliAttribState* state = CharCliAttribStateForMessage(agent, "AttribSetTotal");
    if (!state) return false;
    // Stored as it comes, because pending changes move only the available points and never the
    // total.
    state->pointsTotal = total;
    CharCliPostWords(CHAR_NOTIFY_ATTRIB_TOTAL, {agent, total});
    return true;
}

bool CharCliRecv3B(uint32_t agent, uint32_t attrib, uint32_t base, uint32_t value) {
    if (!CharCliAttribIdValid(attrib, "AttribSet")) return false;
    CharCliAttribState* state = CharCliAttribStateForMessage(agent, "AttribSet");
    if (!state) return false;
    CharCliAttribSet(state, attrib, base, value);
    // Run after the values are in, so that an attribute set to 0 which no profession gives leaves
    // the list again.
    CharCliAttribRebuild(state);
    return true;
}

bool CharCliRecv3A(uint32_t agent, uint32_t count, const uint32_t* ids, const uint32_t* bases, const uint32_t* values) {
    // All ids are checked before anything changes, so a refused message leaves the state
    // untouched.
    for (uint32_t i = 0; i < count; ++i)
        if (!CharCliAttribIdValid(ids[i], "AttribSetAll")) return false;
    CharCliAttribState* state = CharCliAttribStateForMessage(agent, "AttribSetAll");
    if (!state) return false;
    // The ranks are wiped below anyway, but the points are not part of this message. Taking the
    // changes back returns them: 6 left after a raise for 4 becomes 10 again.
    for (uint32_t i = 0; i < state->pending.Count(); ++i) {
        state->freeSequences.Add(state->pending[i].sequence);
        CharCliAttribTakeBack(state, state->pending[i]);
    }
    // Must be empty before the new values are set, or CharCliAttribSet would put the old changes
    // on top of them.
    state->pending.Free();
    for (CharCliAttribEntry& entry : state->attrib) entry = {};
    // Emptied together with the entries, so that each attribute set below is listed anew in sorted
    // order.
    state->list.SetCount(0);
    for (uint32_t i = 0; i < count; ++i) CharCliAttribSet(state, ids[i], bases[i], values[i]);
    CharCliAttribRebuild(state);
    return true;
}

bool CharCliRecv36(uint32_t agent, uint32_t sequence) {
    CharCliAttribState* state = CharCliAttribStateOf(agent);
    // An acknowledgement for an agent without a state has nothing left to settle and is no error.
    if (!state) return true;
    // Changes are settled strictly in the order they were made. Any other sequence number is
    // refused and the pending list stays as it was.
    if (!state->pending.Count() || state->pending[0].sequence != sequence) {
        LogMsgA(LOG_ERROR, "AttribAcknowledge (agent %u, sequence %u): not the oldest pending change", agent, sequence);
        return false;
    }
    // If the server's base of 6 came first, the entry shows 7 with the raise still on top, and
    // this brings it back to 6. It must run before the move below overwrites the first slot.
    CharCliAttribTakeBack(state, state->pending[0]);
    memmove(state->pending.Ptr(), state->pending.Ptr() + 1, (state->pending.Count() - 1) * sizeof(CharCliAttribMod));
    state->pending.SetCount(state->pending.Count() - 1);
    // Only from here on may CharCliAttribNextSequence give the number to a new change.
    state->freeSequences.Add(sequence);
    return true;
}
