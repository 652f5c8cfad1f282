// Party records: their players, henchmen, heroes and team agents, the member index derived
// from them, the own party, the signal order, the membership lock and the building of a party
// from a burst of messages.
#include <algorithm>
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Party/Cli/PartyCliInt.h"

namespace {

// The payload depends on the code. The added and player flag codes carry a PartyCliRowNote,
// PARTY_NOTIFY_LEADER carries nothing, and the rest carry four words filled by PartyCliPostWords.
enum : uint32_t {
    PARTY_NOTIFY_OWN = 0x10000114,
    PARTY_NOTIFY_SIGNAL = 0x10000115,
    PARTY_NOTIFY_HENCHMAN_ADDED = 0x1000011b,
    PARTY_NOTIFY_HENCHMAN_REMOVED = 0x1000011c,
    PARTY_NOTIFY_HENCHMEN_CLEARED = 0x1000011d,
    PARTY_NOTIFY_HERO_ADDED = 0x1000011e,
    PARTY_NOTIFY_HERO_REMOVED = 0x1000011f,
    PARTY_NOTIFY_LEADER = 0x10000122,
    PARTY_NOTIFY_PLAYER_ADDED = 0x10000123,
    PARTY_NOTIFY_PLAYER_FLAG0_SET = 0x10000124,
    PARTY_NOTIFY_PLAYER_FLAG2_CLEARED = 0x10000125,
    PARTY_NOTIFY_PLAYER_FLAG0_CLEARED = 0x10000126,
    PARTY_NOTIFY_PLAYER_FLAG2_SET = 0x10000127,
    PARTY_NOTIFY_PLAYER_REMOVED = 0x10000128,
    PARTY_NOTIFY_PLAYER_FLAG1 = 0x10000129,
    PARTY_NOTIFY_LOCK = 0x1000012a,
    PARTY_NOTIFY_STATUS = 0x10000132,
    PARTY_NOTIFY_TEAM_AGENT_ADDED = 0x1000013b,
    PARTY_NOTIFY_TEAM_AGENT_REMOVED = 0x1000013c,
};

// The player flag bits an announcement carries; bit 2 comes only from the messages that set
// and clear it.
constexpr uint32_t PARTY_PLAYER_ANNOUNCED_FLAGS = 0x3;

// The row points straight into one of the party's arrays, so a listener that needs the data later
// must copy it: adding or removing rows may move or overwrite what it points to.
struct PartyCliRowNote {
    uint32_t partyId;
    const void* row;
};

// Call this after the row is filled in, because listeners get the row itself. The note lives on
// the stack and is gone once this returns.
void PartyCliPostRow(uint32_t code, uint32_t partyId, const void* row) {
    PartyCliRowNote note = {PartyCliShownId(partyId), row};
    FrameBroadcastMsg(code, &note, nullptr);
}

// The party the add operations act on: the one being built when it carries the id.
PartyCliParty* PartyCliAddTarget(uint32_t partyId, bool* building) {
    // The party being built wins over a stored party of the same id, so additions made between
    // PartyCliBeginParty and PartyCliCommitParty stay out of what the getters return until the
    // commit.
    PartyCliContext* context = PartyCliGetContext();
    *building = context->building && context->building->partyId == partyId;
    return *building ? context->building : PartyCliFindParty(partyId);
}

// The result is a row position, the same number that signalOrder stores for the own party; -1
// means the player is absent, so test it before casting to unsigned.
int32_t PartyCliPlayerRow(const PartyCliParty* party, uint32_t playerId) {
    for (uint32_t i = 0; i < party->players.Count(); ++i)
        if (party->players[i].playerId == playerId) return (int32_t)i;
    return -1;
}

// Closes the gap instead of moving the last row into it, because row order matters to the member
// list and to the positions in signalOrder. The index must be below the count. Removing index 1 of
// 4 rows moves 4 - 1 - 1 = 2 rows down; removing the last moves none. The rows are moved as raw
// bytes, so T must be a type that allows that.
template <typename T>
void PartyCliRemoveKeepingOrder(Array<T>* rows, uint32_t index) {
    memmove(rows->At(index), rows->At(index) + 1, (rows->Count() - index - 1) * sizeof(T));
    rows->SetCount(rows->Count() - 1);
}

// Appends one member and the pair that leads from its id back to its position. Agents and players
// have separate indexes because an agent id and a player id may be the same number. The indexes
// are unsorted until PartyCliRebuildMembers has finished.
void PartyCliMemberAdd(PartyCliParty* party, uint32_t isAgent, uint32_t id) {
    uint32_t position = party->members.Count();
    party->members.Add({position, isAgent, id});
    (isAgent ? party->agentIndex : party->playerIndex).Add({id, position});
}

// Members are derived data. Code that changes who is in a party sets membersDirty, and the list is
// built again here when a lookup next needs it, so a burst of changes costs one rebuild.
void PartyCliRebuildMembers(PartyCliParty* party) {
    if (!party->membersDirty) return;
    party->members.SetCount(0);
    party->agentIndex.SetCount(0);
    party->playerIndex.SetCount(0);
    // Positions follow this order: a player, then that player's heroes, the next player, then
    // henchmen, then team agents. With players 5 and 9, hero 40 owned by 5 and henchman 41, the
    // members are 5, 40, 9, 41 at positions 0 to 3; playerIndex gets {5,0} and {9,2}, agentIndex
    // {40,1} and {41,3}.
    for (uint32_t i = 0; i < party->players.Count(); ++i) {
        uint32_t playerId = party->players[i].playerId;
        PartyCliMemberAdd(party, 0, playerId);
        // Heroes follow their owner; a hero whose owner is not here gets no entry.
        for (uint32_t h = 0; h < party->heroes.Count(); ++h)
            if (party->heroes[h].ownerPlayerId == playerId) PartyCliMemberAdd(party, 1, party->heroes[h].agentId);
    }
    for (uint32_t i = 0; i < party->henchmen.Count(); ++i) PartyCliMemberAdd(party, 1, party->henchmen[i].agentId);
    for (uint32_t i = 0; i < party->teamAgents.Count(); ++i) PartyCliMemberAdd(party, 1, party->teamAgents[i]);
    // Sorting by id is what allows the binary search in PartyCliFindMember. It moves the pairs
    // alone; the positions inside them still lead into the members array, which keeps its order.
    auto byKey = [](const PartyCliIndexPair& a, const PartyCliIndexPair& b) { return a.key < b.key; };
    std::sort(party->agentIndex.Ptr(), party->agentIndex.Term(), byKey);
    std::sort(party->playerIndex.Ptr(), party->playerIndex.Term(), byKey);
    party->membersDirty = 0;
}

// The pointer returned leads into the members array, which the next rebuild empties and refills,
// so it should not be kept across a change to the party.
const PartyCliMember* PartyCliFindMember(uint32_t partyId, uint32_t id, bool agent) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    if (!party) return nullptr;
    PartyCliRebuildMembers(party);
    const Array<PartyCliIndexPair>& index = agent ? party->agentIndex : party->playerIndex;
    // The search stops at the first key not below the id, which may be a larger key or the end of
    // the index, hence the two tests before the position is used. With keys 40 and 43, looking for
    // 41 stops at 43 and yields null.
    const PartyCliIndexPair* at = std::lower_bound(
        index.Ptr(), index.Term(), id, [](const PartyCliIndexPair& pair, uint32_t key) { return pair.key < key; });
    return at != index.Term() && at->key == id ? &party->members[at->position] : nullptr;
}

void PartyCliRefreshAgent(uint32_t agent) { AvCharPartyRefresh(agent); }

// Accepts a null party and treats it as having no henchmen. A miss also sets the index to 0, which
// is a valid row, so callers must go by the return value.
bool PartyCliFindHenchmanIn(const PartyCliParty* party, uint32_t agentId, uint32_t* index) {
    for (uint32_t i = 0; party && i < party->henchmen.Count(); ++i) {
        if (party->henchmen[i].agentId == agentId) {
            *index = i;
            return true;
        }
    }
    *index = 0;
    return false;
}

}  // namespace

// Notices name the own party as 0, the id that PartyCliFindParty resolves to the own party, so
// listeners can pass it straight back to the getters. If the own party is 7, then 7 becomes 0 and
// 8 stays 8.
uint32_t PartyCliShownId(uint32_t partyId) {
    PartyCliParty* own = PartyCliGetContext()->own;
    return own && own->partyId == partyId ? 0 : partyId;
}

// Words not given are sent as 0: {7} goes out as 7, 0, 0, 0. The array holds four, so a longer
// list must be stopped before the copy.
void PartyCliPostWords(uint32_t code, std::initializer_list<uint32_t> words) {
    uint32_t note[4] = {};
    ASSERT(words.size() <= 4);
    std::copy(words.begin(), words.end(), note);
    FrameBroadcastMsg(code, note, nullptr);
}

// The result is false in every case, so a caller can log the broken rule and report failure in one
// return statement.
bool PartyCliBroken(const char* operation, const char* contract, uint32_t partyId, uint32_t id) {
    LogMsgA(LOG_ERROR, "%s: %s (party %u, id %u)", operation, contract, partyId, id);
    return false;
}

// Ids index the table directly, except that 0 stands for the own party. The result is null when
// there is no own party or the id lies past the table, so callers have to check it.
PartyCliParty* PartyCliFindParty(uint32_t partyId) {
    PartyCliContext* context = PartyCliGetContext();
    if (!partyId) return context->own;
    return partyId < context->parties.Count() ? context->parties[partyId] : nullptr;
}

// --- Getters -----------------------------------------------------------------------------------

uint32_t PartyCliGetOwnPartyId() {
    PartyCliParty* own = PartyCliGetContext()->own;
    return own ? own->partyId : 0;
}

bool PartyCliIsLeader() { return PartyCliGetContext()->flags & PARTY_FLAG_LEADER; }
bool PartyCliIsReady() { return PartyCliGetContext()->flags & PARTY_FLAG_READY; }
bool PartyCliIsHardMode() { return PartyCliGetContext()->flags & PARTY_FLAG_HARD_MODE; }
bool PartyCliIsMarked() { return PartyCliGetContext()->flags & PARTY_FLAG_MARKED; }
bool PartyCliIsFormed() { return PartyCliGetContext()->partyState != 0; }

// Also true while a ready request or its cancellation waits for an answer, since both set
// PARTY_FLAG_READY_REQUEST in PartyCliReadyGuarded.
bool PartyCliIsBattlePending() {
    PartyCliContext* context = PartyCliGetContext();
    return context->partyState == PARTY_STATE_BATTLE || (context->flags & PARTY_FLAG_READY_REQUEST);
}

bool PartyCliIsMembershipLocked() { return PartyCliGetContext()->membershipLockRefCount != 0; }

uint32_t PartyCliGetPlayerCount(uint32_t partyId) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    return party ? party->players.Count() : 0;
}

uint32_t PartyCliGetHenchmanCount(uint32_t partyId) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    return party ? party->henchmen.Count() : 0;
}

uint32_t PartyCliGetHeroCount(uint32_t partyId) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    return party ? party->heroes.Count() : 0;
}

uint32_t PartyCliGetTeamAgentCount(uint32_t partyId) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    return party ? party->teamAgents.Count() : 0;
}

// As with the other row getters here, an unknown party and an index past the end both give null,
// and the pointer is borrowed from the party's array until its rows change.
const PartyCliPlayer* PartyCliGetPlayer(uint32_t partyId, uint32_t index) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    return party && index < party->players.Count() ? &party->players[index] : nullptr;
}

const PartyCliHenchman* PartyCliGetHenchman(uint32_t partyId, uint32_t index) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    return party && index < party->henchmen.Count() ? &party->henchmen[index] : nullptr;
}

const PartyCliHero* PartyCliGetHero(uint32_t partyId, uint32_t index) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    return party && index < party->heroes.Count() ? &party->heroes[index] : nullptr;
}

const uint32_t* PartyCliGetTeamAgent(uint32_t partyId, uint32_t index) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    return party && index < party->teamAgents.Count() ? &party->teamAgents[index] : nullptr;
}

uint32_t PartyCliGetPartyStatus(uint32_t partyId) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    return party ? party->status : 0;
}

// The index is optional. A player who is not found gives 0 there, the same as the first row, so
// the return value decides.
bool PartyCliFindPlayer(uint32_t partyId, uint32_t playerId, uint32_t* index) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    int32_t row = party ? PartyCliPlayerRow(party, playerId) : -1;
    if (index) *index = row < 0 ? 0 : (uint32_t)row;
    return row >= 0;
}

bool PartyCliFindHenchman(uint32_t partyId, uint32_t agentId, uint32_t* index) {
    uint32_t found = 0;
    bool result = PartyCliFindHenchmanIn(PartyCliFindParty(partyId), agentId, &found);
    if (index) *index = found;
    return result;
}

bool PartyCliFindHeroOwner(uint32_t partyId, uint32_t agentId, uint32_t* owner) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    for (uint32_t i = 0; party && i < party->heroes.Count(); ++i) {
        if (party->heroes[i].agentId == agentId) {
            if (owner) *owner = party->heroes[i].ownerPlayerId;
            return true;
        }
    }
    if (owner) *owner = 0;
    return false;
}

// An unknown party answers 1, while an unknown player in a known party breaks the caller's
// contract. The shift isolates bit 1: flags 6 give 1, flags 5 give 0.
uint32_t PartyCliGetPlayerFlag1(uint32_t partyId, uint32_t playerId) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    if (!party) return 1;
    int32_t row = PartyCliPlayerRow(party, playerId);
    ASSERT_TEXT(row >= 0, "player != term");
    return (party->players[(uint32_t)row].flags >> 1) & 1;
}

const PartyCliMember* PartyCliGetMember(uint32_t partyId, uint32_t position) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    if (!party) return nullptr;
    PartyCliRebuildMembers(party);
    return position < party->members.Count() ? &party->members[position] : nullptr;
}

const PartyCliMember* PartyCliFindAgentMember(uint32_t partyId, uint32_t agentId) {
    return PartyCliFindMember(partyId, agentId, true);
}

const PartyCliMember* PartyCliFindPlayerMember(uint32_t partyId, uint32_t playerId) {
    return PartyCliFindMember(partyId, playerId, false);
}

// Counts back from the newest signal: with three entries, n = 0 reads entry 2 and n = 2 reads
// entry 0. The entries are row positions in the own party's players, which is why
// PartyCliRemovePlayer has to renumber them.
const PartyCliPlayer* PartyCliFindPlayerRecord(uint32_t n) {
    PartyCliContext* context = PartyCliGetContext();
    uint32_t count = context->signalOrder.Count();
    if (n >= count || !context->own) return nullptr;
    return &context->own->players[context->signalOrder[count - 1 - n]];
}

// --- Changes from the character client ----------------------------------------------------------

void PartyCliSetPlayerSignal(uint32_t playerId, uint32_t value) {
    // Signals are tracked for the own party alone; a player outside it is ignored without a
    // notice.
    PartyCliContext* context = PartyCliGetContext();
    PartyCliParty* own = context->own;
    if (!own) return;
    int32_t row = PartyCliPlayerRow(own, playerId);
    if (row < 0) return;
    uint32_t pos = (uint32_t)row;
    // The old value is read before it is overwritten because a nonzero one means the row is
    // already listed in signalOrder and has to be taken out first.
    uint32_t old = own->players[pos].signal;
    own->players[pos].signal = value;
    bool wasNewest = false;
    if (old) {
        Array<uint32_t>& order = context->signalOrder;
        for (uint32_t i = 0; i < order.Count(); ++i) {
            if (order[i] == pos) {
                // This must be worked out before the removal, which changes the count it compares
                // against.
                wasNewest = i + 1 == order.Count();
                PartyCliRemoveKeepingOrder(&order, i);
                break;
            }
        }
    }
    // Signalling again moves the player to the end, even with the same value. With the order 0, 2,
    // 1, a new signal from row 2 gives 0, 1, 2, and PartyCliFindPlayerRecord(0) then returns that
    // player.
    if (value) {
        context->signalOrder.Add(pos);
        // The three words are the player to show, that player's signal, and the player whose
        // signal ended, with 0 where there is none.
        PartyCliPostWords(PARTY_NOTIFY_SIGNAL, {playerId, value, 0});
    } else if (wasNewest && context->signalOrder.Count()) {
        // The newest signal has ended and older ones remain, so the next newest takes its place in
        // the notice.
        const PartyCliPlayer& newest = own->players[*context->signalOrder.Top()];
        PartyCliPostWords(PARTY_NOTIFY_SIGNAL, {newest.playerId, newest.signal, playerId});
    } else {
        // Reached when no signal is left, and also when the ended signal was not the newest or the
        // player had none; listeners are given no signal to show in its place.
        PartyCliPostWords(PARTY_NOTIFY_SIGNAL, {0, 0, playerId});
    }
}

// A team agent may be announced before its party, so a missing party is created here with no
// players. PartyCliCommitParty later fills that same record and leaves its team agents in place.
void PartyCliAddTeamAgent(uint32_t partyId, uint32_t agentId) {
    PartyCliContext* context = PartyCliGetContext();
    PartyCliParty* party = PartyCliFindParty(partyId);
    if (!party) {
        // The id becomes the size of the table, so it has to be bounded before the table grows.
        ASSERT_TEXT(partyId < PARTY_ID_LIMIT, "partyId < PARTY_ID_LIMIT");
        context->parties.GrowCount(partyId, true);
        party = new PartyCliParty;
        party->partyId = partyId;
        context->parties[partyId] = party;
    }
    // An agent already listed changes nothing and causes neither a notice nor a refresh.
    for (uint32_t i = 0; i < party->teamAgents.Count(); ++i)
        if (party->teamAgents[i] == agentId) return;
    party->membersDirty = 1;
    party->teamAgents.Add(agentId);
    PartyCliPostRow(PARTY_NOTIFY_TEAM_AGENT_ADDED, partyId, party->teamAgents.Top());
    PartyCliRefreshAgent(agentId);
}

void PartyCliRemoveTeamAgent(uint32_t partyId, uint32_t agentId) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    if (!party) return;
    for (uint32_t i = 0; i < party->teamAgents.Count(); ++i) {
        if (party->teamAgents[i] == agentId) {
            PartyCliRemoveKeepingOrder(&party->teamAgents, i);
            party->membersDirty = 1;
            PartyCliPostWords(PARTY_NOTIFY_TEAM_AGENT_REMOVED, {PartyCliShownId(partyId), agentId});
            break;
        }
    }
    // Runs even if the agent was not in the list, though not when the party itself is unknown.
    PartyCliRefreshAgent(agentId);
}

// --- Record operations of the party protocol ------------------------------------------------------

bool PartyCliBeginParty(uint32_t partyId, const char* operation) {
    // One party can be built at a time. The new record is held by the context and stays out of the
    // party table until PartyCliCommitParty, so lookups by id go on seeing the previous state.
    PartyCliContext* context = PartyCliGetContext();
    if (context->building) return PartyCliBroken(operation, "a party is being built already", partyId, 0);
    context->building = new PartyCliParty;
    context->building->partyId = partyId;
    return true;
}

bool PartyCliCommitParty(uint32_t partyId, const char* operation) {
    PartyCliContext* context = PartyCliGetContext();
    PartyCliParty* building = context->building;
    if (!building || building->partyId != partyId)
        return PartyCliBroken(operation, "no party of that id is being built", partyId, 0);
    // An existing record is refilled rather than replaced because context->own and the table hold
    // its address; swapping the object would leave the own pointer dangling.
    PartyCliParty* target = PartyCliFindParty(partyId);
    if (target) {
        // Team agents, the status and list links of the party stay.
        target->players.Copy(building->players.Ptr(), building->players.Count());
        target->players.SetChunk(building->players.Chunk());
        target->henchmen.Copy(building->henchmen.Ptr(), building->henchmen.Count());
        target->henchmen.SetChunk(building->henchmen.Chunk());
        target->heroes.Copy(building->heroes.Ptr(), building->heroes.Count());
        target->heroes.SetChunk(building->heroes.Chunk());
        // The member list still describes the rows from before the copy.
        target->membersDirty = 1;
        delete building;
    } else {
        // With no earlier record the table takes over the built object, so it is not deleted on
        // this path.
        context->parties.GrowCount(partyId, true);
        building->membersDirty = 1;
        context->parties[partyId] = building;
    }
    context->building = nullptr;
    // Additions to a party being built post no notice and refresh no agent, so one refresh of
    // everything makes up for them here.
    AvCharPartyRefreshAll();
    return true;
}

bool PartyCliAddPlayer(uint32_t partyId, uint32_t playerId, uint32_t flagsByte, const char* operation) {
    bool building = false;
    PartyCliParty* party = PartyCliAddTarget(partyId, &building);
    if (!party) return PartyCliBroken(operation, "no such party", partyId, playerId);
    // Keeps the two low bits of the byte: 7 becomes 1 + 2 = 3, so bit 2 cannot be set through an
    // announcement.
    const uint32_t announced = (flagsByte & 1) + (flagsByte & 2);
    PartyCliPlayer* row = nullptr;
    if (int32_t existing = PartyCliPlayerRow(party, playerId); existing >= 0) {
        // Announced again: the one row takes the announced bits, keeping its signal and bit 2,
        // so the party size stays right and one removal takes the player out.
        LogMsgA(LOG_DEBUG, "%s: player announced again, its row updated (party %u, id %u)", operation, partyId,
                playerId);
        row = &party->players[(uint32_t)existing];
        // Flags 5 announced again with 2 become (5 & ~3) | 2 = 6: bit 0 goes, bit 1 comes and bit
        // 2 stays.
        row->flags = (row->flags & ~PARTY_PLAYER_ANNOUNCED_FLAGS) | announced;
    } else {
        // Needed for a new row alone; an update leaves the player ids and their order as they
        // were.
        party->membersDirty = 1;
        row = party->players.New();
        *row = {playerId, 0, announced};
    }
    // A repeated announcement posts the added notice too, so listeners must cope with a player
    // they already know.
    if (!building) PartyCliPostRow(PARTY_NOTIFY_PLAYER_ADDED, partyId, row);
    return true;
}

// Removing from an unknown party counts as done, but a known party without the player is reported
// as broken.
bool PartyCliRemovePlayer(uint32_t partyId, uint32_t playerId, const char* operation) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    if (!party) return true;
    int32_t row = PartyCliPlayerRow(party, playerId);
    if (row < 0) return PartyCliBroken(operation, "the party holds no such player", partyId, playerId);
    party->membersDirty = 1;
    PartyCliRemoveKeepingOrder(&party->players, (uint32_t)row);
    if (party == PartyCliGetContext()->own) {
        // Positions past the row moved down by one; the row itself signals no more.
        Array<uint32_t>& order = PartyCliGetContext()->signalOrder;
        // Walks from the end so that a removal shifts entries already handled and skips none. If
        // row 2 leaves and the order is 2, 0, 3, then 3 becomes 2, 0 stays and the 2 at the front
        // is dropped, giving 0, 2.
        for (uint32_t i = order.Count(); i-- > 0;) {
            if (order[i] == (uint32_t)row) PartyCliRemoveKeepingOrder(&order, i);
            else if (order[i] > (uint32_t)row) --order[i];
        }
    }
    // The row no longer exists, so the notice carries ids instead of a pointer.
    PartyCliPostWords(PARTY_NOTIFY_PLAYER_REMOVED, {PartyCliShownId(partyId), playerId});
    if (uint32_t agent = CharCliPlayerGetAgentId(playerId)) PartyCliRefreshAgent(agent);
    return true;
}

void PartyCliAddHenchman(uint32_t partyId, uint32_t agentId, const char16_t* name, uint32_t value1, uint32_t value2) {
    bool building = false;
    PartyCliParty* party = PartyCliAddTarget(partyId, &building);
    if (!party) return;
    uint32_t existing = 0;
    // A henchman announced again keeps the first row unchanged, unlike players and heroes, whose
    // rows are updated.
    if (PartyCliFindHenchmanIn(party, agentId, &existing)) return;
    party->membersDirty = 1;
    PartyCliHenchman* row = party->henchmen.New();
    *row = {};
    row->agentId = agentId;
    // Copies at most PARTY_HENCHMAN_NAME_UNITS - 1 units into the zeroed row, so a longer name is
    // cut and still ends with a zero. The name must not be null.
    for (uint32_t i = 0; i + 1 < PARTY_HENCHMAN_NAME_UNITS && name[i]; ++i) row->name[i] = name[i];
    row->value1 = value1;
    row->value2 = value2;
    if (building) return;
    PartyCliPostRow(PARTY_NOTIFY_HENCHMAN_ADDED, partyId, row);
    PartyCliRefreshAgent(agentId);
}

void PartyCliRemoveHenchman(uint32_t partyId, uint32_t agentId) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    uint32_t index = 0;
    if (!PartyCliFindHenchmanIn(party, agentId, &index)) return;
    PartyCliRemoveKeepingOrder(&party->henchmen, index);
    party->membersDirty = 1;
    PartyCliPostWords(PARTY_NOTIFY_HENCHMAN_REMOVED, {PartyCliShownId(partyId), agentId});
    PartyCliRefreshAgent(agentId);
}

void PartyCliClearHenchmen(uint32_t partyId) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    if (!party) return;
    party->henchmen.SetCount(0);
    party->membersDirty = 1;
    PartyCliPostWords(PARTY_NOTIFY_HENCHMEN_CLEARED, {PartyCliShownId(partyId)});
    // The agent ids went with the rows, so everything is refreshed instead of each former
    // henchman.
    AvCharPartyRefreshAll();
}

void PartyCliAddHero(uint32_t partyId, uint32_t owner, uint32_t agentId, uint32_t heroId, uint32_t value) {
    bool building = false;
    PartyCliParty* party = PartyCliAddTarget(partyId, &building);
    if (!party) return;
    party->membersDirty = 1;  // a hero announced again may follow another owner
    PartyCliHero* row = nullptr;
    // Heroes are matched by agent id; the loop ends as soon as a row is found.
    for (uint32_t i = 0; i < party->heroes.Count() && !row; ++i)
        if (party->heroes[i].agentId == agentId) row = &party->heroes[i];
    if (row) {
        LogMsgA(LOG_DEBUG, "PartyCliAddHero: hero announced again, its row updated (party %u, id %u)", partyId,
                agentId);
        row->ownerPlayerId = owner;
        row->heroId = heroId;
        row->value = value;
    } else {
        row = party->heroes.New();
        *row = {agentId, owner, heroId, {0, 0}, value};
    }
    if (building) return;
    PartyCliPostRow(PARTY_NOTIFY_HERO_ADDED, partyId, row);
    PartyCliRefreshAgent(agentId);
}

// The owner plays no part in finding the hero: it is passed on in the notice, and the match is by
// agent id.
void PartyCliRemoveHero(uint32_t partyId, uint32_t owner, uint32_t agentId) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    if (!party) return;
    uint32_t heroId = 0;
    bool removed = false;
    for (uint32_t i = 0; i < party->heroes.Count(); ++i) {
        if (party->heroes[i].agentId == agentId) {
            // Read before the removal, which overwrites this row with the next one. The notice
            // below needs the id and is left out when it is 0.
            heroId = party->heroes[i].heroId;
            PartyCliRemoveKeepingOrder(&party->heroes, i);
            removed = true;
            break;
        }
    }
    party->membersDirty = 1;
    if (removed && heroId)
        PartyCliPostWords(PARTY_NOTIFY_HERO_REMOVED, {PartyCliShownId(partyId), agentId, owner, heroId});
    PartyCliRefreshAgent(agentId);
}

// The parameter on matters to the default case alone; the four named messages carry their
// direction in the id. Flags are not part of the member list, so membersDirty stays untouched.
bool PartyCliChangePlayerFlag(uint32_t msgId, uint32_t partyId, uint32_t playerId, uint32_t on, const char* operation) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    if (!party) {
        // Clearing bit 0 in a party that is unknown here has nothing to undo and counts as
        // success.
        if (msgId == 0x1cf) return true;
        return PartyCliBroken(operation, "no such party", partyId, playerId);
    }
    int32_t row = PartyCliPlayerRow(party, playerId);
    if (row < 0) return PartyCliBroken(operation, "the party holds no such player", partyId, playerId);
    PartyCliPlayer* player = &party->players[(uint32_t)row];
    uint32_t code = 0;
    switch (msgId) {
        case 0x1ce: player->flags |= 1, code = PARTY_NOTIFY_PLAYER_FLAG0_SET; break;
        case 0x1cf: player->flags &= ~1u, code = PARTY_NOTIFY_PLAYER_FLAG0_CLEARED; break;
        case 0x1cd: player->flags |= 4, code = PARTY_NOTIFY_PLAYER_FLAG2_SET; break;
        case 0x1cc: player->flags &= ~4u, code = PARTY_NOTIFY_PLAYER_FLAG2_CLEARED; break;
        default:
            player->flags = on ? player->flags | 2 : player->flags & ~2u;
            code = PARTY_NOTIFY_PLAYER_FLAG1;
            break;
    }
    PartyCliPostRow(code, partyId, player);
    return true;
}

void PartyCliSetPartyStatus(uint32_t partyId, uint32_t value) {
    PartyCliParty* party = PartyCliFindParty(partyId);
    if (!party) return;
    party->status = value;
    PartyCliPostWords(PARTY_NOTIFY_STATUS, {PartyCliShownId(partyId), value});
}

bool PartyCliSetOwnParty(uint32_t partyId, uint32_t leader, const char* operation) {
    PartyCliContext* context = PartyCliGetContext();
    PartyCliParty* party = PartyCliFindParty(partyId);
    if (!party) return PartyCliBroken(operation, "no such party", partyId, 0);
    // Requests made for the former party no longer hold back new ones. This happens even if the
    // own party stays the same.
    context->flags &= ~PARTY_FLAG_REQUESTS;
    if (context->own != party) context->signalOrder.SetCount(0);  // positions of another party
    context->own = party;
    if (leader) {
        context->flags |= PARTY_FLAG_LEADER;
        // The id is sent as it is. Through PartyCliShownId it would come out as 0, because own has
        // just been set to this party.
        PartyCliPostWords(PARTY_NOTIFY_OWN, {partyId, leader});
        FrameBroadcastMsg(PARTY_NOTIFY_LEADER, nullptr, nullptr);
    } else {
        context->flags &= ~PARTY_FLAG_LEADER;
        PartyCliPostWords(PARTY_NOTIFY_OWN, {partyId, leader});
    }
    AvCharPartyRefreshAll();
    return true;
}

// The lock nests, and listeners hear of the first acquire and the last release. Two acquires and
// two releases post 1 once and 0 once.
void PartyCliLockAcquire() {
    if (++PartyCliGetContext()->membershipLockRefCount == 1) PartyCliPostWords(PARTY_NOTIFY_LOCK, {1});
}

bool PartyCliLockRelease(const char* operation) {
    PartyCliContext* context = PartyCliGetContext();
    // Decrementing a count of 0 would wrap round to a huge value and leave membership locked.
    if (!context->membershipLockRefCount) return PartyCliBroken(operation, "the membership lock is not held", 0, 0);
    if (--context->membershipLockRefCount == 0) PartyCliPostWords(PARTY_NOTIFY_LOCK, {0});
    return true;
}
