// Inside the character client: the context of slot 11 and the tables its parts share. Only
// the character client reads this record; the rest of the program uses CharCli.h. Game
// thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Sound/SndPlay.h"
#include "Game/Char/Cli/CharCli.h"

class CharCliChar;

// Tables indexed by agent id grow to any id the server names below this; an id at or past
// it changes nothing, is logged and fails the handler. Agent ids travel as 16 bits in the
// party and trade protocols, so no agent the server makes lies past 0xFFFF.
constexpr uint32_t CHAR_CLI_AGENT_ID_LIMIT = 0x10000;

constexpr uint32_t CHAR_STATS = 15;
constexpr uint32_t CHAR_FACTION_MAXIMUMS = 4;  // of stats 1, 3, 11 and 5, in this order
constexpr uint32_t CHAR_CLI_SOUND_FADE_MS = 500;

// Every table of the record grows by max(1, 256 / element bytes) elements at a time.
#define CHAR_CLI_CHUNK(type) (sizeof(type) >= 256 ? 1u : (uint32_t)(256 / sizeof(type)))

struct CharCliStat {
    uint32_t incoming;
    uint32_t committed;
};

struct CharCliContext {
    // --- Per connection: emptied by CharCliReset --------------------------------------------
    Array<CharCliVital> vitals{CHAR_CLI_CHUNK(CharCliVital)};  // by agent id
    float mapOrigin[2];          // +inf while unset
    uint32_t mapOriginWords[2];
    uint32_t clientFlags;
    uint32_t pendingDamage[5];
    uint32_t pendingFloat;
    uint32_t pendingStat;
    uint32_t controlledPlayerId;
    CharCliChar* playerControlledChar;
    uint32_t ownByteValue;
    uint32_t ownWordValue;
    uint32_t ownValue3;
    AgentPoint reportedStop;  // x = y = +inf while not reported
    uint32_t markedAgent;
    uint32_t playerTeamToken;
    Array<HSound> sounds{CHAR_CLI_CHUNK(HSound)};  // started by 0xa8; stopped with a fade at the reset
    CharCliStat stat[CHAR_STATS];
    uint32_t factionMax[CHAR_FACTION_MAXIMUMS];  // the fourth survives the reset
    uint32_t visibilityFlags;
    uint32_t pairedValue[2];

    // --- Kept across connections --------------------------------------------------------------
    CharCliChar* charHead;  // every live character object; they unlink themselves
    CharCliChar* charTail;
};

// The current context's record (slot 11); fatal when the slot is empty.
CharCliContext* CharCliGetContext();

// Grows the vital records to the agent; false, logged with `operation`, for an id at or past
// CHAR_CLI_AGENT_ID_LIMIT.
bool CharCliVitalEnsure(CharCliContext* context, uint32_t agent, const char* operation);

// Frees the vital records and, keeping what describes the account, empties the rest.
void CharCliResetPerConnection(CharCliContext* context);
