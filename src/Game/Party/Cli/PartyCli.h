// The party client: the parties, invitations, battles and search, kept in slot 19 of the game's
// event context and fed by the party protocol. Game thread.
//
// A party id of 0 names the local player's own party; every notification that carries a party
// id carries 0 for the own party's id (0x10000114, which announces the own party, carries the
// id as received).
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

struct PartyCliContext;
struct GameMsgTable;

// The context of slot 19: created when the game's event context is created (with it current)
// and freed when it is destroyed. Never null.
PartyCliContext* PartyCliCreate();
void PartyCliDestroy(PartyCliContext* context);

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* PartyCliGetMsgTable();

// Empties the parties of the instance when the player leaves it (the mission client). Posts
// nothing.
void PartyCliReset();

// --- Party records -------------------------------------------------------------------------------

constexpr uint32_t PARTY_HENCHMAN_NAME_UNITS = 20;

struct PartyCliPlayer {
    uint32_t playerId;
    uint32_t signal;
    uint32_t flags;  // bits 0-2 as the server set them
};

struct PartyCliHenchman {
    uint32_t agentId;
    char16_t name[PARTY_HENCHMAN_NAME_UNITS];  // terminated, cut to fit
    uint32_t value1;
    uint32_t value2;
};

struct PartyCliHero {
    uint32_t agentId;
    uint32_t ownerPlayerId;
    uint32_t heroId;
    uint32_t reserved[2];
    uint32_t value;
};

// Players in order, each followed by the heroes it owns, then henchmen, then team agents.
struct PartyCliMember {
    uint32_t position;
    uint32_t isAgent;  // 0 player, 1 hero, henchman or team agent
    uint32_t id;       // player id or agent id
};

uint32_t PartyCliGetOwnPartyId();
bool PartyCliIsLeader();
bool PartyCliIsReady();
bool PartyCliIsHardMode();
bool PartyCliIsMarked();
bool PartyCliIsFormed();
bool PartyCliIsBattlePending();
bool PartyCliIsMembershipLocked();

// Unknown parties give 0 or null; so do indexes past the rows.
uint32_t PartyCliGetPlayerCount(uint32_t partyId);
uint32_t PartyCliGetHenchmanCount(uint32_t partyId);
uint32_t PartyCliGetHeroCount(uint32_t partyId);
uint32_t PartyCliGetTeamAgentCount(uint32_t partyId);
const PartyCliPlayer* PartyCliGetPlayer(uint32_t partyId, uint32_t index);
const PartyCliHenchman* PartyCliGetHenchman(uint32_t partyId, uint32_t index);
const PartyCliHero* PartyCliGetHero(uint32_t partyId, uint32_t index);
const uint32_t* PartyCliGetTeamAgent(uint32_t partyId, uint32_t index);
uint32_t PartyCliGetPartyStatus(uint32_t partyId);
bool PartyCliFindPlayer(uint32_t partyId, uint32_t playerId, uint32_t* index);
bool PartyCliFindHenchman(uint32_t partyId, uint32_t agentId, uint32_t* index);
bool PartyCliFindHeroOwner(uint32_t partyId, uint32_t agentId, uint32_t* owner);
// Bit 1 of the player's flags; 1 for an unknown party. The player must be in the party.
uint32_t PartyCliGetPlayerFlag1(uint32_t partyId, uint32_t playerId);
const PartyCliMember* PartyCliGetMember(uint32_t partyId, uint32_t position);
const PartyCliMember* PartyCliFindAgentMember(uint32_t partyId, uint32_t agentId);
const PartyCliMember* PartyCliFindPlayerMember(uint32_t partyId, uint32_t playerId);
// The own party's player row that signalled n-th most recently (0 newest), null past them.
const PartyCliPlayer* PartyCliFindPlayerRecord(uint32_t n);

// From the character client: a player's signal in the own party (message 0x34), and agents
// joining and leaving the parties of their team on a game map.
void PartyCliSetPlayerSignal(uint32_t playerId, uint32_t value);
void PartyCliAddTeamAgent(uint32_t partyId, uint32_t agentId);
void PartyCliRemoveTeamAgent(uint32_t partyId, uint32_t agentId);

// --- Invitations, requests, battles, formations and search ---------------------------------------

// Result codes of the leader's requests. PARTY_RESULT_ALLOWED never names a text: the request
// went out.
constexpr uint32_t PARTY_RESULT_IN_FLIGHT = 2;  // a request is in flight already
constexpr uint32_t PARTY_RESULT_STATE = 43;     // not possible in the current state
constexpr uint32_t PARTY_RESULT_LEADER = 56;    // only the leader may do this
constexpr uint32_t PARTY_RESULT_ALLOWED = 81;
constexpr uint32_t PARTY_RESULT_CODES = 81;
constexpr uint32_t PARTY_DETAILS = 8;
constexpr uint32_t PARTY_DETAIL_REQUEST = 8;  // the detail of a request's own result
constexpr uint32_t PARTY_BATTLE_SLOTS = 20;   // the battle table takes nothing past this many slots
constexpr uint32_t PARTY_BATTLE_KINDS = 11;   // battle types 0-10; the guide offers no other
constexpr uint32_t PARTY_FORMATIONS_MAX = 16;
constexpr uint32_t PARTY_BATTLE_NAME_UNITS = 32;
constexpr uint32_t PARTY_SEARCH_TEXT_UNITS = 32;
constexpr uint32_t PARTY_SEARCH_NAME_UNITS = 20;
constexpr uint32_t PARTY_MISSION_NONE = 880;  // PartyCliSelectMission without a mission

struct PartyCliBattle {
    uint32_t index;
    uint32_t kind;
    char16_t name[PARTY_BATTLE_NAME_UNITS];
    uint32_t valueA;
    uint32_t valueB;
    uint32_t tournament;  // a tournament record's index, 0 for none
};

struct PartyCliFormationRow {
    uint32_t values[3];
};
// 0x1000012e's payload.
struct PartyCliFormations {
    const uint32_t* ids;
    uint32_t idCount;
    const PartyCliFormationRow* rows;
    uint32_t rowCount;
};

struct PartyCliSearchParty {
    uint32_t searchId;
    uint32_t value5;
    uint32_t value6;
    uint32_t value1;
    uint32_t value2;
    uint32_t value3;
    uint32_t value4;
    char16_t text[PARTY_SEARCH_TEXT_UNITS];
    char16_t name[PARTY_SEARCH_NAME_UNITS];
    uint32_t value7;
    uint32_t value8;
    uint32_t value9;
    uint32_t value10;
};

// Notification payloads.
struct PartyCliResultNote {  // 0x10000117, 0x10000119, 0x1000012c
    uint32_t code;
    const char16_t* text;
};
struct PartyCliRequestNote {  // 0x1000013a
    uint32_t code;
    uint32_t detail;
    const char16_t* text;
};
struct PartyCliTextNote {  // 0x1000012d
    const char16_t* text;
    uint32_t flag;
    uint32_t id;
};
struct PartyCliDetailNote {  // 0x1000013e
    uint32_t detail;
    const char16_t* text;
};
struct PartyCliSearchNote {  // 0x10000136
    const PartyCliSearchParty* entry;
    uint32_t mask;  // 0 replaced, 1 first pair, 4 and/or 2 second pair
};

// The coded text of a result code (PARTY_RESULT_CODES of them) or of a detail; null past them.
const char16_t* PartyCliResultText(uint32_t code);
const char16_t* PartyCliDetailText(uint32_t detail);

// Invitations and membership. Those that send need the own party and do nothing unless the
// player leads it; accept and decline name a party of the incoming list, cancel one of the
// outgoing list.
void PartyCliInviteAgent(uint32_t agentId);
void PartyCliInvitePlayer(uint32_t playerId);
void PartyCliInviteByName(const char16_t* name);
void PartyCliAcceptInvite(uint32_t partyId);
void PartyCliDeclineInvite(uint32_t partyId);
void PartyCliCancelInvite(uint32_t partyId);
void PartyCliKickAgent(uint32_t agentId);
void PartyCliKickPlayer(uint32_t playerId);
// Appends the party ids of a list, oldest first.
void PartyCliEnumIncoming(Array<uint32_t>* out);
void PartyCliEnumOutgoing(Array<uint32_t>* out);
bool PartyCliIsPlayerInvited(uint32_t playerId);
// Sends only while the own party counts at least two players, henchmen and heroes together.
void PartyCliLeave();
void PartyCliSetHardMode(uint32_t on);
void PartyCliSendPlayerValue(uint32_t value);
// The party's forms of the mission requests, sent unconditionally.
void PartyCliTravelById(const uint8_t data[16], uint32_t value);
void PartyCliTravelToMap(uint32_t missionId, uint32_t territory, uint32_t district, uint32_t extra, uint32_t value);
void PartyCliTravelOther(uint32_t value);

// Requests guarded by the in-flight flags: a refused one reports its code and sends nothing.
void PartyCliReadyRequest();
void PartyCliReadyCancel();
void PartyCliRequestReady();
void PartyCliJoinBattle(uint32_t index, const char16_t* text);
void PartyCliJoinBattleForTournament(uint32_t tournament);
void PartyCliSelectMission(uint32_t missionId, uint32_t value, uint32_t value2);
void PartyCliAcceptRedirect();
// Posts the formation list once it came, else asks for it (again on every call until it comes).
void PartyCliRequestFormationList();

// The battle table: an entry or null; the enumeration yields the entries the battle guide
// shows, *iterator becoming the entry's index + 1. A battle of a type past the known ones is
// kept, logged once when it arrives and never enumerated.
const PartyCliBattle* PartyCliBattleGet(uint32_t index);
const PartyCliBattle* PartyCliBattleEnum(uint32_t* iterator);

// Party search.
const PartyCliSearchParty* PartyCliSearchGet(uint32_t searchId);
uint32_t PartyCliSearchGetOwnId();
const PartyCliSearchParty* PartyCliSearchEnum(uint32_t* iterator);
bool PartyCliSearchHasReceived(uint32_t searchId);
bool PartyCliSearchHasSent(uint32_t searchId);
void PartyCliSearchRequestA(uint32_t searchId);
void PartyCliSearchRequestB(uint32_t searchId);
void PartyCliSearchUpdateOwn(uint32_t value);
void PartyCliSearchPost(uint32_t value, const char16_t* text, uint32_t searchId);
void PartyCliSearchToggle();
