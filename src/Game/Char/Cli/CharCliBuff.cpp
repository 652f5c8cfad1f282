// Buffs: per agent, the lasting effects it keeps up on others (source buffs) and those that
// sit on it (target buffs, some timed), both sorted by the server's buff id. A message that
// does not fit the table is logged and ignored; the connection stays.
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Frame/Frame.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"

namespace {

// The payloads differ. An added note carries the agent and a pointer to the row, a removed source
// buff the agent and the buff id, a removed target buff the buff id alone, and the timed note the
// buff id, a value and the duration's bits.
constexpr uint32_t CHAR_NOTIFY_BUFF_TARGET_ADDED = 0x10000055;
constexpr uint32_t CHAR_NOTIFY_BUFF_TARGET_TIMED = 0x10000056;
constexpr uint32_t CHAR_NOTIFY_BUFF_TARGET_REMOVED = 0x10000057;
constexpr uint32_t CHAR_NOTIFY_BUFF_SOURCE_ADDED = 0x10000062;
constexpr uint32_t CHAR_NOTIFY_BUFF_SOURCE_REMOVED = 0x10000063;

Array<CharCliBuffState*>& States() { return CharCliGetContext()->stores.buffStates; }

// Null means that no message has made a state for this agent yet, so callers check before they
// touch the lists.
CharCliBuffState* CharCliBuffStateOf(uint32_t agent) { return CharCliRowGet(States(), agent); }

// The agent's state, made when missing; null (logged) for an agent past the limit.
CharCliBuffState* CharCliBuffStateMake(uint32_t agent, const char* operation) {
    // An existing state is returned first, so the id check runs just when a row has to be made.
    if (CharCliBuffState* state = CharCliBuffStateOf(agent)) return state;
    if (!CharCliAgentIdValid(agent, operation)) return nullptr;
    return CharCliRowInsert(States(), agent);
}

// Serves both lists, as each row type has a buffId member. The search relies on the list being
// sorted by that member, so a row's buffId must not change while it is in the list.
template <typename T>
T* CharCliBuffFind(Array<T>& buffs, uint32_t buffId) {
    return CharCliSortedGet(buffs, &T::buffId, buffId);
}

template <typename T>
void CharCliBuffPost(uint32_t code, uint32_t agent, const T* record) {
    // The note is a local and its record points at the row in the agent's list, so a receiver has
    // to copy what it wants to keep beyond the broadcast.
    struct {
        uint32_t agent;
        const T* record;
    } note = {agent, record};
    FrameBroadcastMsg(code, &note, nullptr);
}

// The agent's buff of that id in one of its lists, or null, logged with the operation and
// the text for a missing id.
template <typename T>
T* CharCliBuffLookup(uint32_t agent, uint32_t buffId, Array<T> CharCliBuffState::*list, const char* operation,
                     const char* missing) {
    CharCliBuffState* state = CharCliBuffStateOf(agent);
    if (!state) {
        LogMsgA(LOG_ERROR, "%s (agent %d, buffId %d): No BuffState exists for agent", operation, (int)agent,
                (int)buffId);
        return nullptr;
    }
    // The member pointer picks the source or the target list, which lets one lookup serve the
    // extend and both remove messages.
    T* row = CharCliBuffFind(state->*list, buffId);
    if (!row) LogMsgA(LOG_ERROR, "%s (agent %d, buffId %d): %s", operation, (int)agent, (int)buffId, missing);
    return row;
}

// Shared by the sourced and the timed add. It gives false when no state can be made for the agent;
// a buff id already present gives true, leaves the first row as it was and posts nothing.
bool CharCliBuffTargetAdd(uint32_t agent, const CharCliBuffTarget& buff) {
    CharCliBuffState* state = CharCliBuffStateMake(agent, "BuffTargetAdd");
    if (!state) return false;
    if (CharCliBuffFind(state->target, buff.buffId)) {
        LogMsgA(LOG_ERROR, "BuffTargetAdd (agent %d, skill %d, buffId %d): BuffId exists on agent already", (int)agent,
                (int)buff.skill, (int)buff.buffId);
        return true;
    }
    // The row is placed by buff id and then overwritten with the whole record, which holds the
    // same id, so the order stands. The post comes last so that receivers see a filled row.
    CharCliBuffTarget* row = CharCliSortedInsert(state->target, &CharCliBuffTarget::buffId, buff.buffId);
    *row = buff;
    CharCliBuffPost(CHAR_NOTIFY_BUFF_TARGET_ADDED, agent, row);
    return true;
}

}  // namespace

// Drops the agent's row in the state table; no removal notification is posted here for the buffs
// it held.
void CharCliBuffForget(uint32_t agent) { CharCliRowRemove(States(), agent); }

// The caller starts with a cursor of 0 and calls until null, getting rows in buff id order. The
// cursor is a plain index, so the list must not change during the walk: with ids 3, 5, 9 and 3
// already returned, removing 3 makes the next call return 9 and skip 5.
const CharCliBuffSource* CharCliBuffEnumSource(uint32_t agent, uint32_t* cursor) {
    CharCliBuffState* state = CharCliBuffStateOf(agent);
    if (!state || *cursor >= state->source.Count()) return nullptr;
    return state->source.At((*cursor)++);
}

const CharCliBuffTarget* CharCliBuffEnumTarget(uint32_t agent, uint32_t* cursor) {
    CharCliBuffState* state = CharCliBuffStateOf(agent);
    if (!state || *cursor >= state->target.Count()) return nullptr;
    return state->target.At((*cursor)++);
}

// The row goes into the list of the agent that keeps the effect up; targetAgent is just stored in
// it. The target's own list is filled by separate messages.
bool CharCliRecv3F(uint32_t targetAgent, uint32_t agent, uint32_t skill, uint32_t value, uint32_t buffId) {
    CharCliBuffState* state = CharCliBuffStateMake(agent, "BuffSourceAdd");
    if (!state) return false;
    if (CharCliBuffFind(state->source, buffId)) {
        LogMsgA(LOG_ERROR, "BuffSourceAdd (agent %d, skill %d): BuffId exists on agent already", (int)agent,
                (int)skill);
        return true;
    }
    CharCliBuffSource* row = CharCliSortedInsert(state->source, &CharCliBuffSource::buffId, buffId);
    *row = {skill, value, buffId, targetAgent};
    CharCliBuffPost(CHAR_NOTIFY_BUFF_SOURCE_ADDED, agent, row);
    return true;
}

bool CharCliRecv40(uint32_t agent, uint32_t buffId) {
    CharCliBuffSource* row =
        CharCliBuffLookup(agent, buffId, &CharCliBuffState::source, "BuffSourceRemove", "BuffId is not on agent");
    if (!row) return true;
    // The lookup found a row, so the agent has a state and the second fetch needs no null check.
    CharCliSortedRemove(CharCliBuffStateOf(agent)->source, row);
    // Posted after the removal, so the note carries ids and no pointer to the row.
    CharCliPostWords(CHAR_NOTIFY_BUFF_SOURCE_REMOVED, {agent, buffId});
    return true;
}

// A buff kept up by a source has no time of its own: duration and start time are 0.
bool CharCliRecv41(uint32_t agent, uint32_t sourceAgent, uint32_t skill, uint32_t value, uint32_t buffId) {
    return CharCliBuffTargetAdd(agent, {skill, value, buffId, sourceAgent, 0.0f, 0});
}

// Source agent 0 marks the buff as timed, which CharCliRecv43 tests. The start is this client's
// clock when the message is handled.
bool CharCliRecv42(uint32_t agent, uint32_t skill, uint32_t value, uint32_t buffId, float duration) {
    return CharCliBuffTargetAdd(agent, {skill, value, buffId, 0, duration, TimeGetMs()});
}

bool CharCliRecv43(uint32_t agent, uint32_t value, uint32_t buffId, float duration) {
    CharCliBuffTarget* row = CharCliBuffLookup(agent, buffId, &CharCliBuffState::target, "BuffTargetExtendTimed",
                                               "BuffId not found for agent");
    if (!row) return true;
    // Only timed buffs are re-timed; one kept up by a source stays as it is.
    if (row->sourceAgent) {
        LogMsgA(LOG_ERROR, "BuffTargetExtendTimed (agent %d, buffId %d): BuffId has a source agent", (int)agent,
                (int)buffId);
        return true;
    }
    // The new duration replaces the old one and counts from now; what was left of the old time is
    // not added.
    row->duration = duration;
    row->startTime = TimeGetMs();
    // The note is made of 32-bit words, so the float travels as its bit pattern.
    CharCliPostWords(CHAR_NOTIFY_BUFF_TARGET_TIMED, {buffId, value, CharCliFloatBits(duration)});
    return true;
}

bool CharCliRecv44(uint32_t agent, uint32_t buffId) {
    CharCliBuffTarget* row =
        CharCliBuffLookup(agent, buffId, &CharCliBuffState::target, "BuffTargetRemove", "BuffId is not on agent");
    if (!row) return true;
    CharCliSortedRemove(CharCliBuffStateOf(agent)->target, row);
    CharCliPostValue(CHAR_NOTIFY_BUFF_TARGET_REMOVED, buffId);
    return true;
}
