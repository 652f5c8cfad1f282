// The party client: the parties, invitations, battles and search, kept in slot 19 of the game's
// event context and fed by the party protocol. Game thread.
//
// A party id of 0 names the local player's own party; every notification that carries a party
// id carries 0 for the own party's id (0x10000114, which announces the own party, carries the
// id as received).
#pragma once

#include <cstdint>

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
