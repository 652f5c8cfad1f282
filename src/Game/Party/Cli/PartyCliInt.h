// Inside the party client: the context of slot 19 and the party records. Game thread only.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "Base/Rtl/Array.h"
#include "Game/Party/Cli/PartyCli.h"

// Party ids travel as 16 bits: no party lies past this.
constexpr uint32_t PARTY_ID_LIMIT = 0x10000;

// Client flag bits.
constexpr uint32_t PARTY_FLAG_REQUESTS = 0x7;  // bits 0-2: a request in flight
constexpr uint32_t PARTY_FLAG_READY_REQUEST = 0x1;
constexpr uint32_t PARTY_FLAG_ENTER_REQUEST = 0x2;
constexpr uint32_t PARTY_FLAG_BATTLE_REQUEST = 0x4;  // battle, formation and redirect requests
constexpr uint32_t PARTY_FLAG_TEXT = 0x8;
constexpr uint32_t PARTY_FLAG_REDIRECT = 0x20;
constexpr uint32_t PARTY_FLAG_HARD_MODE = 0x10;
constexpr uint32_t PARTY_FLAG_READY = 0x40;
constexpr uint32_t PARTY_FLAG_LEADER = 0x80;
constexpr uint32_t PARTY_FLAG_MARKED = 0x100;
constexpr uint32_t PARTY_STATE_BATTLE = 3;

struct PartyCliIndexPair {
    uint32_t key;
    uint32_t position;
};

struct PartyCliParty {
    uint32_t partyId = 0;
    Array<PartyCliPlayer> players{21};
    Array<PartyCliHenchman> henchmen{4};
    Array<PartyCliHero> heroes{10};
    Array<uint32_t> teamAgents{64};
    Array<PartyCliMember> members{21};         // derived
    Array<PartyCliIndexPair> agentIndex{32};   // derived, sorted by agent id
    Array<PartyCliIndexPair> playerIndex{32};  // derived, sorted by player id
    uint32_t status = 0;
    uint32_t membersDirty = 0;
    uint32_t listed = 0;  // the invitation list holding the party: PARTY_LIST_*
};

enum : uint32_t { PARTY_LIST_NONE, PARTY_LIST_INCOMING, PARTY_LIST_OUTGOING };

// A bit per search id; clearing trims trailing zero words.
struct PartyCliBits {
    Array<uint32_t> words{64};
    bool Has(uint32_t bit) const;
    void Set(uint32_t bit);
    void Clear(uint32_t bit);
};

struct PartyCliSearchTable {
    uint32_t ownSearchId = 0;
    PartyCliBits sentTo;
    PartyCliBits receivedFrom;
    Array<PartyCliSearchParty*> entries{64};  // by search id; empty slots null
};

struct PartyCliContext {
    uint32_t contextFlags = 0;
    uint32_t flags = 0;
    uint32_t serverValue = 0;
    uint32_t membershipLockRefCount = 0;
    Array<PartyCliParty*> parties{64};  // by party id; empty slots null
    PartyCliParty* building = nullptr;
    PartyCliParty* own = nullptr;
    uint32_t partyState = 0;
    Array<uint32_t> signalOrder{64};  // row positions of the own party, oldest first
    Array<PartyCliParty*> incoming{16};  // parties that invited the own party, oldest first
    Array<PartyCliParty*> outgoing{16};  // parties the own party invited
    Array<PartyCliBattle*> battles{64};  // by index; empty slots null
    Array<uint32_t> formationIds{64};
    Array<PartyCliFormationRow> formationRows{21};
    PartyCliSearchTable search;
};

PartyCliContext* PartyCliGetContext();

// The party of an id: the own party for 0, else the slot (null when empty or past the array).
PartyCliParty* PartyCliFindParty(uint32_t partyId);
// Frees every record and empties the invitation lists; the context's other members stay.
void PartyCliFreeParties(PartyCliContext* context);
void PartyCliFreeBattles(PartyCliContext* context);
void PartyCliFreeSearchEntries(PartyCliContext* context);

// The id a notification carries: 0 for the own party.
uint32_t PartyCliShownId(uint32_t partyId);
void PartyCliPostWords(uint32_t code, std::initializer_list<uint32_t> words);
// Logs a message that breaks a contract and returns false, failing its handler.
bool PartyCliBroken(const char* operation, const char* contract, uint32_t partyId, uint32_t id);
// Sends {id, values...} on the game-server connection; nothing without one.
void PartyCliSend(std::initializer_list<uintptr_t> values);

// The record operations the party protocol drives. Those that return bool return false, with
// a log naming `operation`, when the message breaks a contract (an unknown party where one is
// required, a missing row, a build begun while one is open, a commit without its build, the
// lock released at zero); nothing has changed then. A player or hero announced again updates
// its one row and posts its added notice again (the windows take it as an update); a henchman
// announced again is left as it was.
bool PartyCliBeginParty(uint32_t partyId, const char* operation);
bool PartyCliCommitParty(uint32_t partyId, const char* operation);
bool PartyCliAddPlayer(uint32_t partyId, uint32_t playerId, uint32_t flagsByte, const char* operation);
bool PartyCliRemovePlayer(uint32_t partyId, uint32_t playerId, const char* operation);
void PartyCliAddHenchman(uint32_t partyId, uint32_t agentId, const char16_t* name, uint32_t value1, uint32_t value2);
void PartyCliRemoveHenchman(uint32_t partyId, uint32_t agentId);
void PartyCliClearHenchmen(uint32_t partyId);
void PartyCliAddHero(uint32_t partyId, uint32_t owner, uint32_t agentId, uint32_t heroId, uint32_t value);
void PartyCliRemoveHero(uint32_t partyId, uint32_t owner, uint32_t agentId);
// Messages 0x1cc-0x1cf and 0x1d1.
bool PartyCliChangePlayerFlag(uint32_t msgId, uint32_t partyId, uint32_t playerId, uint32_t on, const char* operation);
void PartyCliSetPartyStatus(uint32_t partyId, uint32_t value);
bool PartyCliSetOwnParty(uint32_t partyId, uint32_t leader, const char* operation);
void PartyCliLockAcquire();
bool PartyCliLockRelease(const char* operation);

// Messages of the invitation lists, the requests' answers, the battle table, the formation
// list, the party state and the search table, by message id; false when the message breaks a
// contract (logged, nothing changed).
bool PartyCliRecvList(uint32_t msgId, uint32_t partyId);
bool PartyCliRecvResult(uint32_t msgId, uint32_t value);
bool PartyCliStoreBattle(uint32_t msgId, const PartyCliBattle& battle);
bool PartyCliDeleteBattle(uint32_t index);
void PartyCliClearBattles();
bool PartyCliSetPartyState(uint32_t state, uint32_t flag, const char16_t* text);
void PartyCliSetFormations(const uint32_t* ids, uint32_t idCount, const PartyCliFormationRow* rows, uint32_t rowCount);
void PartyCliSetOwnSearch(uint32_t searchId);
void PartyCliStoreSearch(const PartyCliSearchParty& entry);
bool PartyCliUpdateSearch(uint32_t msgId, uint32_t searchId, uint32_t a, uint32_t b);
bool PartyCliRemoveSearch(uint32_t searchId);
void PartyCliSearchRelation(uint32_t msgId, uint32_t from, uint32_t to);
