// The character client: the characters and agents the player sees or controls, kept in slot 11
// of the game's event context and fed by the character protocol's stubs (the handlers of
// Game/Char/CharMsgCli.h). Game thread.
#pragma once

#include <cstdint>

#include "Game/Char/CharPool.h"

struct AgentPoint;
struct CharCliContext;
class CharCliChar;

// The context of slot 11: created when the game's event context is created (with it current)
// and freed when it is destroyed. Never null. Creating it registers the character objects'
// factory as agent definition 1 with the agent engine.
CharCliContext* CharCliCreate();
void CharCliDestroy(CharCliContext* context);
// At the end of every game-server connection: empties what belongs to the connection and
// keeps what describes the account and character (explored map, challenge and mission bits,
// titles, unlock bits, the score store, the fourth faction maximum).
void CharCliReset();

// Sends the character preference block through the character protocol when a character
// is active and returns true; otherwise returns false and the caller keeps the block
// waiting.
bool CharCliSendPrefs(uint32_t bytes, const void* data);

// --- Agent vital records ---------------------------------------------------------------------

constexpr uint32_t CHAR_STATUS_DEAD = 0x10;      // pools at 0, no movement input
constexpr uint32_t CHAR_STATUS_NO_MOVE = 0x100;  // the agent may not move
constexpr uint32_t CHAR_VITAL_POOLS = 3;

// Three pools that regenerate with the agent clock, and the status word as the server set it.
struct CharCliVital {
    CharPool pool[CHAR_VITAL_POOLS];
    uint32_t status;
};

// The agent's record, or null when none was made (no message named the agent).
const CharCliVital* CharCliVitalGet(uint32_t agent);

// --- Stats -------------------------------------------------------------------------------------

uint32_t CharCliStatGet(uint32_t stat);  // committed value; "stat < arrsize(context->stat)"
uint32_t CharCliGetFactionMax1();
uint32_t CharCliGetFactionMax3();
uint32_t CharCliGetFactionMax11();
uint32_t CharCliGetFactionMax5();

// --- The controlled character ------------------------------------------------------------------

// The character object under the player's control, or null.
CharCliChar* CharCliGetControlledChar();
// The agent id of the controlled character, 0 when none.
uint32_t CharCliAgentGetControlled();
// Where the controlled character last reported standing still; x = y = +inf when not.
void CharCliGetReportedStop(AgentPoint* out);
