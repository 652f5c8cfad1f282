// Tournaments: the table the server replaces whole through batches, the rounds' standings, the
// tickets of the player's entries and the notice of the next tournament.
#include <algorithm>
#include <string>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Mission/Cli/MissionCliInt.h"
#include "Game/Mission/Cli/MsCliTourn.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Party/Cli/PartyCli.h"

using namespace IMissionCli;

namespace {

constexpr uint32_t TOURN_NOTICE_SHOWN = 0x2;
constexpr uint32_t TOURN_REQUEST_WAIT_MS = 2000;   // a round asked for again sooner answers the wait
constexpr uint32_t TOURN_VALUE_FRESH_MS = 60000;   // a round's value older than this is not sent back
constexpr uint32_t TOURN_TICKET_TYPES_NOTICED = 0x1FD2;  // types 1, 4, 6-12
constexpr uint32_t TOURN_MISSION_KIND_A = 4;
constexpr uint32_t TOURN_MISSION_KIND_B = 15;
constexpr uint32_t TOURN_TEXT_TICKET = 63053;
constexpr uint32_t TOURN_TEXT_PENDING = 59885;
constexpr uint32_t TOURN_TEXT_OPEN = 61782;
constexpr uint32_t TOURN_TEXT_RUNNING = 59901;
constexpr uint32_t TOURN_TEXT_ANNOUNCED = 59884;

MsCliTourns& Tourns() { return Get()->tourns; }
// `shown` and `filling` are indexes into the two tables. While they are equal, record messages
// change the visible table directly; while they differ, a batch is building the other one unseen.
bool IsBatching(const MsCliTourns& t) { return t.shown != t.filling; }

// Logs the refusal and returns false, so a handler can leave in one statement.
bool Broken(const char* operation, const char* contract, uint32_t value) {
    LogMsgA(LOG_ERROR, "%s: %s (%u)", operation, contract, value);
    return false;
}

// Getters pass `shown` and message handlers pass `filling`. The pointer lasts until the record is
// erased or replaced.
MsCliTournRecord* Find(uint32_t table, uint32_t id) {
    auto& records = Tourns().tables[table];
    auto found = records.find(id);
    return found == records.end() ? nullptr : found->second.get();
}

// The first ticket of a key, or null.
MsCliTicket* FindTicket(uint32_t key) {
    // A key may occur more than once, since message 0x175 adds without looking for an earlier
    // ticket.
    for (MsCliTicket& ticket : Tourns().tickets)
        if (ticket.key == key) return &ticket;
    return nullptr;
}

// Removes without shifting the rest, so the order of the tickets is not kept. Pointers to the
// removed and the last ticket must not be used afterwards.
void RemoveTicket(MsCliTicket* ticket) {
    std::vector<MsCliTicket>& tickets = Tourns().tickets;
    *ticket = std::move(tickets.back());  // the last takes its place
    tickets.pop_back();
}

void Post(uint32_t code) { FrameBroadcastMsg(code, nullptr, nullptr); }

// The notice text of one record, or empty when its state gives none.
std::u16string NoticeText(const MissionCliTourn& tourn, const MsCliTicket& ticket, uint32_t* code) {
    Array<char16_t> name{64}, text{128};
    TextCodeToBuffer(&name, tourn.nameTextId);
    std::u16string scheduleText = ConstTournamentGetScheduleText(tourn.value8, tourn.value9, tourn.value11);
    switch (tourn.state) {
        case 2: {
            // Code 5 stands unless a battle is pending; then a formed party's leader gets 6 and
            // others 4. Ticket type 1 is tested first, so it keeps its own text and code 5 even
            // during a pending battle.
            uint32_t id = TOURN_TEXT_OPEN;
            *code = 5;
            if (ticket.type == 1) {
                id = TOURN_TEXT_TICKET;
            } else if (PartyCliIsBattlePending()) {
                id = TOURN_TEXT_PENDING;
                *code = PartyCliIsFormed() && PartyCliIsLeader() ? 6 : 4;
            }
            return TextCodeFormatToBuffer(&text, id, TEXT_PARAM_NUM1, tourn.numberA, TEXT_PARAM_NUM2, tourn.numberC,
                                          TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_STR2, ticket.name.c_str(),
                                          TEXT_PARAM_CODED3, scheduleText.c_str(), TEXT_PARAM_END);
        }
        case 3:
            *code = 4;
            return TextCodeFormatToBuffer(&text, TOURN_TEXT_RUNNING, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_CODED3,
                                          scheduleText.c_str(), TEXT_PARAM_NUM1, tourn.numberA, TEXT_PARAM_NUM2,
                                          tourn.numberC, TEXT_PARAM_END);
        case 1:
            *code = 4;
            return TextCodeFormatToBuffer(&text, TOURN_TEXT_ANNOUNCED, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_END);
        // Notice() passes over states outside 1 to 3 before it calls, so it does not depend on
        // this branch.
        default: return u"";
    }
}

// Chooses one tournament to announce: among those the player holds a noticed ticket for and that
// fit the current mission's kind, the one that starts soonest. It works everything out afresh, so
// it can be called after any change.
void Notice() {
    MissionCliContext* context = Get();
    MsCliTourns& t = context->tourns;
    const auto& shown = t.tables[t.shown];
    // During a batch the tickets are already cleared while the old table is still shown, so a
    // choice made now would be wrong; closing the batch calls this again. The mission is checked
    // against MISSIONS before it is used for the lookup below.
    if (IsBatching(t) || shown.empty() || context->mission >= MISSIONS) return;
    uint32_t missionKind = ConstMissionGetClientData(context->mission)->kind;
    if (missionKind != TOURN_MISSION_KIND_A && missionKind != TOURN_MISSION_KIND_B) return;
    // 0xFFFFFFFF stands for nothing found. Real times are capped at 0xFFFFFFFE below, so even the
    // farthest start can be chosen.
    uint32_t best = 0xFFFFFFFF, bestCode = 0, bestId = 0;
    std::u16string bestText;
    int64_t now = TimeGetSeconds();
    for (const auto& [id, entry] : shown) {
        const MissionCliTourn& tourn = entry->record;
        const MsCliTicket* ticket = FindTicket(id);
        if (!ticket) continue;
        // Kind 1 needs mission kind 4 and kind 0 needs 15; a tournament of another kind passes in
        // both.
        if ((tourn.kind == 1 && missionKind != TOURN_MISSION_KIND_A) ||
            (tourn.kind == 0 && missionKind != TOURN_MISSION_KIND_B))
            continue;
        // The offset moves the start onto the local clock. The sum is done in 64 bits, so a start
        // already past comes out negative and becomes 0 in place of a huge unsigned number.
        int64_t left = (int64_t)tourn.start + tourn.offset - now;
        uint32_t remaining = left > 0 ? (uint32_t)std::min<int64_t>(left, 0xFFFFFFFE) : 0;
        // On equal times the earlier entry stays. The type is held below 32 before the shift,
        // which would be undefined beyond that. Type 4 shifts 0x1FD2 to 0x1FD, whose low bit is
        // set, so it passes; type 5 gives 0xFE and is skipped.
        if (remaining >= best || ticket->type >= 32 || !(TOURN_TICKET_TYPES_NOTICED >> ticket->type & 1)) continue;
        if (tourn.state < 1 || tourn.state > 3) continue;
        uint32_t code = 0;
        std::u16string text = NoticeText(tourn, *ticket, &code);
        best = remaining;
        bestCode = code;
        bestId = id;
        bestText = std::move(text);
    }
    if (best != 0xFFFFFFFF) {
        // The text moves into the context first, so the payload's pointer still holds after this
        // function returns, until the next notice replaces it.
        t.noticeText = std::move(bestText);
        MissionCliTournNotice payload = {t.noticeText.c_str(), bestCode, bestId, best};
        FrameBroadcastMsg(0x1000013d, &payload, nullptr);
        t.noticeFlags |= TOURN_NOTICE_SHOWN;
    } else if (t.noticeFlags & TOURN_NOTICE_SHOWN) {
        // An empty payload takes the notice down. The flag makes this happen once and not on every
        // later call with nothing to show.
        MissionCliTournNotice payload = {};
        FrameBroadcastMsg(0x1000013d, &payload, nullptr);
        t.noticeFlags &= ~TOURN_NOTICE_SHOWN;
    }
}

// Stores a tournament for messages 0x171 and 0x174. The first may add or replace, the second needs
// the id to be there already.
bool StoreRecord(CMsCliIn* in, uint32_t msgId) {
    MsCliTourns& t = Tourns();
    auto record = std::make_unique<MsCliTournRecord>();
    MissionCliTourn& r = record->record;
    uint32_t w[23];
    // All 23 words are read up front in wire order, because the fields are then filled by index
    // and w[4] goes into the offset without a field of its own.
    for (uint32_t& word : w) word = in->U32();
    r.id = w[0];
    r.kind = w[1];
    r.nameTextId = w[2];
    r.value3 = w[3];
    r.value5 = w[5];
    r.value6 = w[6];
    r.start = w[7];
    r.value8 = w[8];
    r.value9 = w[9];
    r.numberA = w[10];
    r.value11 = w[11];
    r.numberC = w[12];
    for (uint32_t i = 0; i < 6; ++i) r.values[i] = w[13 + i];
    r.value20 = w[20];
    r.value19 = w[19];
    r.value21 = w[21];
    r.state = w[22];
    // w[4] is the sender's clock, and the difference to the local one is kept. With w[4] 1000 and
    // local time 5000 the offset is 4000, so a start of 1600 falls at local 5600, 600 seconds
    // ahead.
    r.offset = (int64_t)TimeGetSeconds() - w[4];
    auto& table = t.tables[t.filling];
    bool present = table.count(r.id) != 0;
    if (msgId == 0x174 && !present) return Broken("MissionCliRecv174", "no such tournament", r.id);
    // The limit concerns new ids alone, so a full table can still be updated.
    if (!present && table.size() >= MISSION_TOURNS_MAX) return Broken("MissionCliRecvTourn", "too many tournaments", r.id);
    // The whole record is replaced, so rounds stored under the old one go with it, as do pointers
    // from MissionCliTournGet.
    table[r.id] = std::move(record);
    // Inside a batch the visible table has not changed; message 0x170 posts once for all of it.
    if (!IsBatching(t)) Post(0x10000160);
    Notice();
    return true;
}

// Handles three messages: 0x175 adds a ticket, 0x176 removes one and 0x177 rewrites one. All begin
// with key and value; type and name follow only for adding and rewriting.
bool StoreTicket(CMsCliIn* in, uint32_t msgId) {
    MsCliTourns& t = Tourns();
    uint32_t key = in->U32();
    uint32_t value = in->U32();
    if (msgId == 0x176) {
        MsCliTicket* match = nullptr;
        for (MsCliTicket& ticket : t.tickets) {
            // A value of 0 matches any ticket of the key; another value picks among several
            // tickets with the same key. The first match is taken.
            if (ticket.key == key && (value == 0 || ticket.value == value)) {
                match = &ticket;
                break;
            }
        }
        // Removing a ticket that is not there is no error, and with nothing changed nothing is
        // posted.
        if (!match) return true;
        RemoveTicket(match);
    } else {
        uint32_t type = in->U32();
        std::u16string name = in->Str(64).substr(0, MISSION_TOURN_NAME_UNITS - 1);
        if (msgId == 0x175) {
            if (t.tickets.size() >= MISSION_TICKETS_MAX) return Broken("MissionCliRecv175", "too many tickets", key);
            t.tickets.push_back({key, value, type, std::move(name)});
        } else {
            // The first ticket of the key is overwritten as a whole. An unknown key is ignored and
            // adds nothing.
            MsCliTicket* ticket = FindTicket(key);
            if (!ticket) return true;
            *ticket = {key, value, type, std::move(name)};
        }
    }
    // Posted during a batch too, because there is just one ticket list and its changes are visible
    // at once. Notice() holds back by itself until the batch closes.
    Post(0x10000116);
    Notice();
    return true;
}

// Standings arrive one by one before anything says which round they belong to. They wait in
// `pending` until Commit names the tournament and round.
bool AddStanding(CMsCliIn* in) {
    MsCliTourns& t = Tourns();
    if (t.pending.size() >= MISSION_STANDINGS_MAX)
        return Broken("MissionCliRecv178", "too many standings before a commit", (uint32_t)t.pending.size());
    MissionCliStanding s = {};
    s.id = in->U32();
    in->Str(s.name, MISSION_TOURN_NAME_UNITS, 64);
    in->Str(s.tag, MISSION_TOURN_TAG_UNITS, 6);
    s.value3 = in->U32();
    // The 16-bit all-ones value is widened to the 32-bit one, so readers have a single marker to
    // test.
    if (s.value3 == 0xFFFF) s.value3 = 0xFFFFFFFF;
    uint32_t v[15];  // s4 to s18
    for (uint32_t& value : v) value = in->U32();
    // Stored as s4-s7, s9, s8, s10-s13, s15, s14, s16-s18.
    const uint32_t order[15] = {0, 1, 2, 3, 5, 4, 6, 7, 8, 9, 11, 10, 12, 13, 14};
    // Two pairs change places: values[4] takes v[5] and values[5] takes v[4], and 10 and 11 swap
    // in the same way.
    for (uint32_t i = 0; i < 15; ++i) s.values[i] = v[order[i]];
    s.last = in->U32();
    t.pending.push_back(s);
    return true;
}

// Gives the collected standings to one round, replacing the entries it had, and tells the
// listeners which round changed.
void Commit(CMsCliIn* in) {
    MsCliTourns& t = Tourns();
    uint32_t id = in->U32();
    uint32_t roundNumber = in->U32();
    uint32_t value = in->U32();
    // Looked up in the table being filled, so a commit inside a batch reaches the new record. For
    // an unknown tournament the standings are dropped, or they would end up in the next round
    // committed.
    MsCliTournRecord* record = Find(t.filling, id);
    if (!record) {
        t.pending.clear();
        return;
    }
    // The first commit for a round number creates its entry here.
    MsCliTournRound& round = record->rounds[roundNumber];
    round.time = TimeGetMs();
    round.value = value;
    round.entries = std::move(t.pending);
    // A moved-from vector has no promised contents, so it is emptied before the next standings are
    // added.
    t.pending.clear();
    // The rank is the order of arrival, counted from 1; nothing is sorted here.
    for (uint32_t i = 0; i < round.entries.size(); ++i) round.entries[i].rank = i + 1;
    MissionCliTournRoundNote note = {id, roundNumber};
    FrameBroadcastMsg(0x10000161, &note, nullptr);
}

const MsCliTournRound* FindRound(uint32_t tournament, uint32_t round) {
    MsCliTournRecord* record = Find(Tourns().shown, tournament);
    if (!record) return nullptr;
    auto found = record->rounds.find(round);
    return found == record->rounds.end() ? nullptr : &found->second;
}

}  // namespace

// Setting both indexes to 0 also closes a batch left open, so the next 0x16f is accepted again.
void MissionCliTournReset(MissionCliContext* context) {
    MsCliTourns& t = context->tourns;
    t.pending.clear();
    t.tickets.clear();
    t.tables[0].clear();
    t.tables[1].clear();
    t.shown = t.filling = 0;
    t.noticeFlags = 0;
}

// Takes all tournament messages and sorts them by the id in the first four bytes. A whole
// replacement runs as 0x16f, then records and tickets, then 0x170; outside such a batch the same
// messages change the shown table directly. False means that the message was refused and logged.
bool MissionCliRecvTourn(const void* message, void*) {
    CMsCliIn in(message);
    uint32_t msgId = ByteLoadLe32(message);
    MsCliTourns& t = Tourns();
    switch (msgId) {
        case 0x16f:
            if (IsBatching(t)) return Broken("MissionCliRecv16F", "a batch is open already", t.filling);
            // Takes the other of the two tables, 0 or 1, so getters keep reading the old one until
            // 0x170 switches.
            t.filling = 1 - t.shown;
            t.tables[t.filling].clear();
            // Tickets have no second list, so they are gone from here on and have to be sent again
            // within the batch.
            t.tickets.clear();
            return true;
        case 0x170:
            if (!IsBatching(t)) return Broken("MissionCliRecv170", "no batch is open", t.shown);
            // Frees the old tournaments, so pointers from MissionCliTournGet, MissionCliTournEnum
            // and MissionCliTournGetStanding end here.
            t.tables[t.shown].clear();
            t.shown = t.filling;
            Post(0x10000116);
            Post(0x10000160);
            Notice();
            return true;
        case 0x171:
        case 0x174: return StoreRecord(&in, msgId);
        case 0x172:
        case 0x173: {
            uint32_t id = in.U32();
            MsCliTournRecord* record = Find(t.filling, id);
            if (!record) return Broken("MissionCliRecvTourn", "no such tournament", id);
            // Both messages also drop the first ticket of the tournament; 0x172 then erases the
            // record, while 0x173 keeps it and forgets its rounds.
            if (MsCliTicket* ticket = FindTicket(id)) RemoveTicket(ticket);
            if (msgId == 0x172) t.tables[t.filling].erase(id);
            else record->rounds.clear();
            if (!IsBatching(t)) Post(0x10000160);
            if (msgId == 0x173) Notice();
            return true;
        }
        case 0x175:
        case 0x176:
        case 0x177: return StoreTicket(&in, msgId);
        case 0x178: return AddStanding(&in);
        default: Commit(&in); return true;  // 0x179
    }
}

const MissionCliTourn* MissionCliTournGet(uint32_t index) {
    const MsCliTournRecord* record = Find(Tourns().shown, index);
    return record ? &record->record : nullptr;
}

const MissionCliTourn* MissionCliTournEnum(uint32_t* cursor) {
    MsCliTourns& t = Tourns();
    // The cursor is the lowest id still wanted. With ids 3 and 7, cursor 0 gives 3 and becomes 4,
    // then gives 7 and becomes 8, then null. As it is an id and not an iterator, records may come
    // and go between calls.
    auto found = t.tables[t.shown].lower_bound(*cursor);
    if (found == t.tables[t.shown].end()) return nullptr;
    *cursor = found->first + 1;
    return &found->second->record;
}

uint32_t MissionCliTournGetCount() {
    MsCliTourns& t = Tourns();
    return (uint32_t)t.tables[t.shown].size();
}

// 0 stands for no ticket; with several tickets of a key, the first one's value is given.
uint32_t MissionCliTicketGetValue(uint32_t key) {
    const MsCliTicket* ticket = FindTicket(key);
    return ticket ? ticket->value : 0;
}

// Null for an unknown tournament, round or index. The pointer leads into the round's entries and
// ends when a new commit replaces them.
const MissionCliStanding* MissionCliTournGetStanding(uint32_t tournament, uint32_t round, uint32_t index) {
    const MsCliTournRound* found = FindRound(tournament, round);
    return found && index < found->entries.size() ? &found->entries[index] : nullptr;
}

uint32_t MissionCliTournGetRoundEntryCount(uint32_t tournament, uint32_t round) {
    const MsCliTournRound* found = FindRound(tournament, round);
    return found ? (uint32_t)found->entries.size() : 0;
}

// Asks for a round's standings, which arrive later through Commit. The result is the age in
// milliseconds when the request is held back, or 0 when it was sent or could not be made.
uint32_t MissionCliTournRequestRound(uint32_t tournament, uint32_t roundNumber) {
    MsCliTournRecord* record = Find(Tourns().shown, tournament);
    // Without a connection nothing goes out, so nothing may count as asked.
    if (!record || !GcSrvGetConn()) return 0;
    uint32_t now = TimeGetMs();
    auto found = record->rounds.find(roundNumber);
    MsCliTournRound* round = found == record->rounds.end() ? nullptr : &found->second;
    // Milliseconds compare by signed difference: the clock may wrap.
    int32_t age = round ? (int32_t)(now - round->time) : 0;
    // A round stamped 500 ms ago returns 500 and sends nothing; from 2,000 ms on the request goes
    // out. A time of 0 counts as no stamp.
    if (round && round->time && age < (int32_t)TOURN_REQUEST_WAIT_MS) return (uint32_t)age;
    // The stored value goes back with the request up to an age of 60,000 ms; past that, or for a
    // round not held, 0 is sent.
    uint32_t value = round && round->time && age <= (int32_t)TOURN_VALUE_FRESH_MS ? round->value : 0;
    MissionCliSendTournRoundRequest(tournament, roundNumber, value);
    // The stamp restarts the wait from this request, so further calls are held back even before
    // the answer comes.
    if (round) round->time = now;
    return 0;
}

// The notice also depends on the current mission and the party's state, which change without a
// tournament message, so outside code can ask for a new choice here.
void MissionCliTournRefreshNotice() { Notice(); }
