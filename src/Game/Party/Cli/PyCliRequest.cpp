// The leader's requests with their in-flight flags and result codes, the server's answers to
// them, the battle table, the formation list and the party state that locks membership.
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Comm/CommCli.h"
#include "Game/Const/ConstMission.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Party/Cli/PartyCliInt.h"
#include "Game/Party/Cli/PartyCliMission.h"

namespace {

constexpr uint32_t PARTY_TEXT_NONE = 100298;  // a slot without a text of its own
// Used by PartyCliResultText for codes 2, 6, 34, 41 and 42, whose slots hold PARTY_TEXT_NONE. Code
// 43 names the same text directly.
constexpr uint32_t PARTY_TEXT_FALLBACK = 2599;
constexpr uint32_t PARTY_TEXT_CODE71_ARGUMENT = 82779;
constexpr uint32_t PARTY_COMM_TYPE = 10;
constexpr uint32_t PARTY_BATTLE_TEXT_UNITS = 64;

// clang-format off
const uint32_t PARTY_RESULT_TEXTS[PARTY_RESULT_CODES] = {
    59896, 63117, PARTY_TEXT_NONE, 2582, 2583, 2584, PARTY_TEXT_NONE, 62668, 55090, 55091,
    2585, 2587, 2588, 2589, 62670, 2590, 2591, 59836, 59837, 61676,
    59897, 64065, 64066, 64067, 61677, 59898, 59838, 59899, 61678, 59900,
    64903, 68607, 80958, 2592, PARTY_TEXT_NONE, 2593, 2594, 2595, 2596, 2597,
    2598, PARTY_TEXT_NONE, PARTY_TEXT_NONE, 2599, 2600, 75274, 77637, 2601, 2602, 2603,
    2604, 2605, 2606, 2607, 2608, 2609, 2610, 2611, 2612, 2613,
    2614, 2615, 57807, 57808, 2616, 51802, 2617, 51803, 2618, 57809,
    2619, 82876, 83575, 83576, 85987, 88098, 88099, 89153, 89154, 89155,
    89156,
};
const uint32_t PARTY_DETAIL_TEXTS[PARTY_DETAILS] = {33746, 2620, 2621, 2622, 2623, 2624, 2625, 51804};
// clang-format on

// Columns of the loaded mission's row that some results name; 0 between loads.
const ConstMissionClientData* PartyCliMissionRow() {
    uint32_t mission = MissionCliGetMissionId();
    return mission < MISSIONS ? ConstMissionGetClientData(mission) : nullptr;
}

// Shows a result in the chat and posts it.
void PartyCliReport(uint32_t note, uint32_t code) {
    // A code past the table has no text: the chat line is left out, but the note still goes out
    // with the code and a null text.
    const char16_t* text = PartyCliResultText(code);
    if (text) CommCliShowCodedMessage(PARTY_COMM_TYPE, text);
    PartyCliResultNote payload = {code, text};
    FrameBroadcastMsg(note, &payload, nullptr);
}

// A battle, formation or redirect request's result: the flag goes, the result is posted.
void PartyCliReportRequest(uint32_t code, uint32_t detail, const char16_t* text) {
    PartyCliGetContext()->flags &= ~PARTY_FLAG_BATTLE_REQUEST;
    PartyCliRequestNote payload = {code, detail, text};
    FrameBroadcastMsg(0x1000013a, &payload, nullptr);
}

bool PartyCliInFlight(const PartyCliContext* context) { return context->flags & PARTY_FLAG_REQUESTS; }

// The requests that mark themselves in flight do nothing without a game-server connection: no
// answer would ever clear the mark.
bool PartyCliCanSend() { return GcSrvGetConn() != nullptr; }

// Shared by the ready request (0x98) and its cancellation (0x99); request tells which state is
// being asked for.
void PartyCliReadyGuarded(uint32_t msgId, bool request) {
    if (!PartyCliCanSend()) return;
    PartyCliContext* context = PartyCliGetContext();
    ASSERT_TEXT(context->own, "m_partyClient");
    uint32_t code = context->flags & PARTY_FLAG_LEADER ? PARTY_RESULT_ALLOWED : PARTY_RESULT_LEADER;
    // Later tests overwrite earlier ones, so a request in flight outranks a wrong state, which
    // outranks not being the leader. The state is wrong if the party already is what is asked for:
    // ready for a request, not ready for a cancellation.
    if (((context->flags & PARTY_FLAG_READY) != 0) == request) code = PARTY_RESULT_STATE;
    if (PartyCliInFlight(context)) code = PARTY_RESULT_IN_FLIGHT;
    if (code != PARTY_RESULT_ALLOWED) return PartyCliReport(0x10000119, code);
    // Holds back further requests until answer 0x1b8 clears it in PartyCliRecvResult.
    context->flags |= PARTY_FLAG_READY_REQUEST;
    PartyCliSend({msgId});
}

// Entries the battle guide shows: plain battles of kinds other than 6-8, and battles of a known
// tournament by the ticket the player holds for it.
bool PartyCliBattleVisible(const PartyCliBattle* battle) {
    // Null covers the empty slots that PartyCliDeleteBattle leaves in the table.
    if (!battle || battle->kind >= PARTY_BATTLE_KINDS) return false;
    bool tournamentKind = battle->kind >= 6 && battle->kind <= 8;
    // Kinds 6 to 8 make sense only with a tournament, so without one they stay hidden.
    if (!battle->tournament) return !tournamentKind;
    if (!MissionCliTournGet(battle->tournament)) return false;
    if (!tournamentKind) return true;
    uint32_t ticket = MissionCliTicketGetValue(battle->tournament);
    // Kind 6 shows while the ticket value is 0, kinds 7 and 8 once it is not. With a ticket value
    // of 3, a kind 6 entry is hidden and a kind 7 entry of the same tournament is visible.
    return battle->kind == 6 ? ticket == 0 : ticket != 0;
}

}  // namespace

const char16_t* PartyCliResultText(uint32_t code) {
    if (code >= PARTY_RESULT_CODES) return nullptr;
    uint32_t id = PARTY_RESULT_TEXTS[code];
    if (id == PARTY_TEXT_NONE) return TextCode(PARTY_TEXT_FALLBACK);
    const ConstMissionClientData* row = nullptr;
    switch (code) {
        // These codes name two numbers from the mission row; without a loaded mission both are
        // shown as 0 instead of reading through null.
        case 47:
        case 48:
            row = PartyCliMissionRow();
            return TextCodeFormat(id, TEXT_PARAM_NUM1, row ? row->partySearch[0] : 0, TEXT_PARAM_NUM2,
                                  row ? row->partySearch[1] : 0, TEXT_PARAM_END);
        case 69:
            row = PartyCliMissionRow();
            return TextCodeFormat(id, TEXT_PARAM_NUM1, row ? row->counts[1] - row->counts[2] : 0, TEXT_PARAM_END);
        case 71: {
            static Array<char16_t> s_argument{64};
            return TextCodeFormat(id, TEXT_PARAM_CODED1, TextCodeToBuffer(&s_argument, PARTY_TEXT_CODE71_ARGUMENT),
                                  TEXT_PARAM_END);
        }
        default: return TextCode(id);
    }
}

const char16_t* PartyCliDetailText(uint32_t detail) {
    return detail < PARTY_DETAILS ? TextCode(PARTY_DETAIL_TEXTS[detail]) : nullptr;
}

// --- Requests -------------------------------------------------------------------------------------

void PartyCliReadyRequest() { PartyCliReadyGuarded(0x98, true); }
void PartyCliReadyCancel() { PartyCliReadyGuarded(0x99, false); }

void PartyCliRequestReady() {
    if (!PartyCliCanSend()) return;
    PartyCliContext* context = PartyCliGetContext();
    // An unanswered ready request does not block this one, and there is no leader test. A refusal
    // is reported as a wrong state.
    if (context->flags & (PARTY_FLAG_ENTER_REQUEST | PARTY_FLAG_BATTLE_REQUEST))
        return PartyCliReport(0x10000119, PARTY_RESULT_STATE);
    ASSERT_TEXT(context->own, "m_partyClient");
    context->flags |= PARTY_FLAG_ENTER_REQUEST;
    PartyCliSend({0xa3});
}

void PartyCliJoinBattle(uint32_t index, const char16_t* text) {
    if (!PartyCliCanSend()) return;
    PartyCliContext* context = PartyCliGetContext();
    ASSERT_TEXT(context->own, "m_partyClient");
    uint32_t code = PARTY_RESULT_ALLOWED;
    // The first failing test gives the reason. The party must be ready with no party state set,
    // and index 0 is refused because PartyCliJoinBattleForTournament uses it for no match.
    if (PartyCliInFlight(context)) code = PARTY_RESULT_IN_FLIGHT;
    else if (!(context->flags & PARTY_FLAG_READY) || context->partyState) code = PARTY_RESULT_STATE;
    else if (!(context->flags & PARTY_FLAG_LEADER)) code = PARTY_RESULT_LEADER;
    else if (!index || !PartyCliBattleGet(index)) code = PARTY_RESULT_STATE;
    if (code != PARTY_RESULT_ALLOWED) return PartyCliReportRequest(code, PARTY_DETAIL_REQUEST, PartyCliResultText(code));
    // The text is cut to fit this buffer, and null becomes an empty text. The message carries the
    // buffer's address, which is valid until this function returns.
    char16_t copy[PARTY_BATTLE_TEXT_UNITS];
    StrCopy(copy, text ? text : u"", PARTY_BATTLE_TEXT_UNITS);
    context->flags |= PARTY_FLAG_BATTLE_REQUEST;
    PartyCliSend({0xa4, index, (uintptr_t)copy});
}

void PartyCliJoinBattleForTournament(uint32_t tournament) {
    uint32_t iterator = 0, index = 0;
    while (const PartyCliBattle* battle = PartyCliBattleEnum(&iterator)) {
        if (battle->tournament == tournament) {
            // The iterator already stands one past the battle returned: for slot 5 it is 6, so 6 -
            // 1 gives the slot back. Without a match the index stays 0 and PartyCliJoinBattle
            // refuses it.
            index = iterator - 1;
            break;
        }
    }
    PartyCliJoinBattle(index, u"");
}

void PartyCliSelectMission(uint32_t missionId, uint32_t value, uint32_t value2) {
    if (!PartyCliCanSend()) return;
    PartyCliContext* context = PartyCliGetContext();
    // Unlike joining a battle, this does not require the party to be ready.
    uint32_t code = PARTY_RESULT_ALLOWED;
    if (PartyCliInFlight(context)) code = PARTY_RESULT_IN_FLIGHT;
    else if (context->partyState) code = PARTY_RESULT_STATE;
    else if (!(context->flags & PARTY_FLAG_LEADER)) code = PARTY_RESULT_LEADER;
    if (code != PARTY_RESULT_ALLOWED) return PartyCliReportRequest(code, PARTY_DETAIL_REQUEST, PartyCliResultText(code));
    ASSERT_TEXT(context->own, "m_partyClient");
    context->flags |= PARTY_FLAG_BATTLE_REQUEST;
    // Without a mission the message carries value2 alone, and value is dropped.
    if (missionId == PARTY_MISSION_NONE) PartyCliSend({0xa5, value2});
    else PartyCliSend({0xa6, missionId, value, value2});
}

void PartyCliAcceptRedirect() {
    if (!PartyCliCanSend()) return;
    // Of the bits in 0xa7 exactly the leader and redirect flags may be set; another one makes the
    // comparison fail. A refusal is silent here, with no result posted.
    PartyCliContext* context = PartyCliGetContext();
    // The leader, a redirect offered, nothing in flight.
    if ((context->flags & 0xa7) != (PARTY_FLAG_LEADER | PARTY_FLAG_REDIRECT) || context->partyState) return;
    context->flags |= PARTY_FLAG_BATTLE_REQUEST;
    PartyCliSend({0xa7});
}

void PartyCliRequestFormationList() {
    PartyCliContext* context = PartyCliGetContext();
    // Bit 0 is set once PartyCliSetFormations has stored a list. Before that the server is asked;
    // afterwards the stored list is broadcast without a message. The payload borrows the context's
    // arrays.
    if (!(context->contextFlags & 1)) return PartyCliSend({0x9a});
    PartyCliFormations payload = {context->formationIds.Ptr(), context->formationIds.Count(),
                                  context->formationRows.Ptr(), context->formationRows.Count()};
    FrameBroadcastMsg(0x1000012e, &payload, nullptr);
}

// --- Answers, the battle table, formations and the party state -----------------------------------

bool PartyCliRecvResult(uint32_t msgId, uint32_t value) {
    PartyCliContext* context = PartyCliGetContext();
    bool detail = msgId == 0x1e5 || msgId == 0x1e6;
    // Checked before a flag is touched, because the values index the text tables. An out-of-range
    // code therefore leaves its request marked as in flight.
    if (detail ? value >= PARTY_DETAILS : value >= PARTY_RESULT_CODES)
        return PartyCliBroken("PartyCliRecvResult", "a code past its table", msgId, value);
    switch (msgId) {
        case 0x1b8: context->flags &= ~PARTY_FLAG_READY_REQUEST; PartyCliReport(0x10000117, value); break;
        case 0x1bc: PartyCliReport(0x10000119, value); break;
        case 0x1d6: context->flags &= ~PARTY_FLAG_ENTER_REQUEST; PartyCliReport(0x1000012c, value); break;
        case 0x1e3: PartyCliReportRequest(value, PARTY_DETAIL_REQUEST, PartyCliResultText(value)); break;
        // The result code is PARTY_RESULT_ALLOWED here; what happened is told by the detail and
        // its text.
        case 0x1e5: PartyCliReportRequest(PARTY_RESULT_ALLOWED, value, PartyCliDetailText(value)); break;
        default: {
            PartyCliDetailNote payload = {value, PartyCliDetailText(value)};
            FrameBroadcastMsg(0x1000013e, &payload, nullptr);
            break;
        }
    }
    return true;
}

bool PartyCliStoreBattle(uint32_t msgId, const PartyCliBattle& battle) {
    PartyCliContext* context = PartyCliGetContext();
    // The limit counts slots: a table reaching it takes nothing more, not even a lower index.
    if (context->battles.Count() >= PARTY_BATTLE_SLOTS) return true;
    // The server's type is kept as sent; the guide has no page for an unknown one.
    if (battle.kind >= PARTY_BATTLE_KINDS)
        LogMsgA(LOG_ERROR, "PartyCliStoreBattle: battle %u has type %u, past %u", battle.index, battle.kind,
                PARTY_BATTLE_KINDS - 1);
    // The index is a slot number, so the table may grow past slots that hold no battle yet.
    context->battles.GrowCount(battle.index, true);
    // A battle sent again for the same slot replaces the former one, which the table owns and must
    // free. The new entry is a copy, so the caller keeps its own.
    delete context->battles[battle.index];
    context->battles[battle.index] = new PartyCliBattle(battle);
    if (msgId == 0x1b3 && battle.kind != 6) FrameBroadcastMsg(0x10000116, nullptr, nullptr);
    return true;
}

bool PartyCliDeleteBattle(uint32_t index) {
    PartyCliContext* context = PartyCliGetContext();
    if (index >= context->battles.Count())
        return PartyCliBroken("PartyCliRecv1B7", "a battle slot outside the table", 0, index);
    delete context->battles[index];
    // The slot is emptied, not removed, because other battles are known by their index. The null
    // also keeps a later store into this slot from freeing the old battle twice.
    context->battles[index] = nullptr;
    FrameBroadcastMsg(0x10000116, nullptr, nullptr);
    return true;
}

void PartyCliClearBattles() {
    PartyCliFreeBattles(PartyCliGetContext());
    FrameBroadcastMsg(0x10000116, nullptr, nullptr);
}

const PartyCliBattle* PartyCliBattleGet(uint32_t index) {
    const Array<PartyCliBattle*>& battles = PartyCliGetContext()->battles;
    return index < battles.Count() ? battles[index] : nullptr;
}

// Start with the iterator at 0. Hidden and empty slots are skipped, and at the end the iterator
// stays at the table's size, so further calls return null unless the table grows.
const PartyCliBattle* PartyCliBattleEnum(uint32_t* iterator) {
    const Array<PartyCliBattle*>& battles = PartyCliGetContext()->battles;
    for (uint32_t i = *iterator; i < battles.Count(); ++i) {
        if (PartyCliBattleVisible(battles[i])) {
            *iterator = i + 1;
            return battles[i];
        }
    }
    *iterator = battles.Count();
    return nullptr;
}

void PartyCliSetFormations(const uint32_t* ids, uint32_t idCount, const PartyCliFormationRow* rows, uint32_t rowCount) {
    PartyCliContext* context = PartyCliGetContext();
    // Must be set before the last call below, which would otherwise ask the server again instead
    // of broadcasting the list just stored.
    context->contextFlags |= 1;
    context->formationIds.SetCountExact(idCount);
    if (idCount) memcpy(context->formationIds.Ptr(), ids, idCount * sizeof(*ids));
    context->formationRows.SetCountExact(rowCount);
    if (rowCount) memcpy((void*)context->formationRows.Ptr(), rows, rowCount * sizeof(*rows));
    PartyCliRequestFormationList();
}

bool PartyCliSetPartyState(uint32_t state, uint32_t flag, const char16_t* text) {
    PartyCliContext* context = PartyCliGetContext();
    // Leaving a party state gives back the lock taken on entering it. Testing this first means a
    // failure leaves the flags and the state unchanged.
    if (!state && context->partyState && !context->membershipLockRefCount)
        return PartyCliBroken("PartyCliRecv1D9", "the membership lock is not held", 0, context->partyState);
    context->flags &= ~(PARTY_FLAG_ENTER_REQUEST | PARTY_FLAG_BATTLE_REQUEST);
    context->flags = state && flag ? context->flags | PARTY_FLAG_TEXT : context->flags & ~PARTY_FLAG_TEXT;
    uint32_t old = context->partyState;
    // A repeated state still clears the two request flags and updates the text flag above, but
    // takes no second lock.
    if (state == old) return true;
    // The lock follows the change between zero and nonzero: going from 0 to 1 acquires it, 1 to 2
    // leaves it alone, and 2 to 0 releases it. The text is read on entering, so it must not be
    // null then.
    if (state && !old) {
        PartyCliLockAcquire();
        PartyCliPostWords(0x10000130, {1});
        if (text[0]) {
            PartyCliTextNote payload = {text, flag, 0};
            FrameBroadcastMsg(0x1000012d, &payload, nullptr);
        }
    } else if (!state) {
        PartyCliPostWords(0x10000130, {0});
        PartyCliLockRelease("PartyCliRecv1D9");
    }
    // Stored after the notices, so code that reads partyState during those broadcasts still finds
    // the old state, while the tournament notice below is refreshed with the new one.
    context->partyState = state;
    MissionCliTournRefreshNotice();
    return true;
}
