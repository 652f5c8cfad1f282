// The character client: the characters and agents the player sees or controls, kept in slot 11
// of the game's event context and fed by the character protocol's stubs (the handlers of
// Game/Char/CharMsgCli.h). Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Game/Char/CharPool.h"

struct AgentPoint;
struct CharCliContext;
struct CharCliPlayerGroup;
struct CharCliAccountName;
struct CharCliHeroData;
struct CharCliHeroActive;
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
// Which faction the player's points lean to: 0 when stat 1 is greater than stat 3, 1 when
// stat 3 is, CHAR_FACTION_LEANING_BOTH when they are equal.
constexpr uint32_t CHAR_FACTION_LEANING_BOTH = 4;
uint32_t CharCliGetFactionLeaning();
uint32_t CharCliGetFactionMax1();
uint32_t CharCliGetFactionMax3();
uint32_t CharCliGetFactionMax11();
uint32_t CharCliGetFactionMax5();
// What the player shows of the costume (0x10: the body costume, 0x40: the hat), 0 until the
// server says.
uint32_t CharCliGetVisibilityFlags();
// Asks the server to change the visibility bits under mask to value; the word changes (and
// UI_MSG_VISIBILITY_CHANGED follows) only when the server answers. Least body: no message of
// the character protocol is known to carry the request, so it is logged and not sent.
void CharCliSetVisibilityFlags(uint32_t value, uint32_t mask);

// --- The controlled character ------------------------------------------------------------------

// The character object under the player's control, or null.
CharCliChar* CharCliGetControlledChar();
// The agent id of the local player's character: 0 while the mission client names no player
// id or the player's row has no agent yet.
uint32_t CharCliAgentGetControlled();
// Where the controlled character last reported standing still; x = y = +inf when not.
void CharCliGetReportedStop(AgentPoint* out);

// --- Players, NPC classes and agent names ----------------------------------------------------
// Player ids handed in must carry no class-base bits and lie below 0x10000 (fatal); the
// getters that grow make the table reach the id.

uint32_t CharCliPlayerGetAgentId(uint32_t playerId);        // grows
const uint32_t* CharCliPlayerGetRecord(uint32_t playerId);  // 8 words; grows
// Coded name; the override name for the local player while one is set; null past the table.
const char16_t* CharCliPlayerGetName(uint32_t playerId);
const char16_t* CharCliPlayerGetPlainName(uint32_t playerId);  // null past the table
const char16_t* CharCliPlayerGetPlainNameForChat(uint32_t playerId);
// The first player id from 1 up whose plain name equals `name` exactly; 0 none or null.
uint32_t CharCliFindPlayerByName(const char16_t* name);
uint32_t CharCliPlayerGetBadge(uint32_t playerId);
uint32_t CharCliPlayerGetExtraValue(uint32_t playerId);
// The group record of the player's group head; null when the player's or the head's row is
// not there.
const CharCliPlayerGroup* CharCliPlayerGetLinkedRecord(uint32_t playerId);
uint32_t CharCliIsPvpCharacter();
// The next agent of the henchman set, 0 at the end; advances the cursor.
uint32_t CharCliHenchmanEnum(uint32_t* cursor);

// The NPC row's 8 words or the player row's data block for a class id; another base fails.
const uint32_t* CharCliClassGetRecord(uint32_t charClass);
// The same for a character agent's effective class / its class alone.
const uint32_t* CharCliCharacterGetRecord(uint32_t agent);
const uint32_t* CharCliCharacterGetBaseRecord(uint32_t agent);
// 1 with the next composite part id of an NPC character not hidden by its code-13 value.
uint32_t CharCliCharacterEnumCompositeData(uint32_t agent, uint32_t* cursor, uint32_t* compositeId);
uint32_t CharCliAgentGetModelFileId(uint32_t agent);
uint32_t CharCliAgentGetLevel(uint32_t agent);
// Coded name: override name, appearance name, hero, unknown agent (text 3), class row.
const char16_t* CharCliAgentGetName(uint32_t agent);

// --- Agent records -----------------------------------------------------------------------------

// The appearance word; 0 for an agent with no record.
uint32_t CharCliAgentGetAppearance(uint32_t agent);
uint32_t CharCliAgentGetAppearancePartA(uint32_t agent, uint32_t id);
uint32_t CharCliAgentGetAppearancePartB(uint32_t agent, uint32_t id);
uint32_t CharCliAgentIsDisplayed(uint32_t agent);
// The item a character wears in a view slot 0..8 (any other fails); the agent must be a character.
uint32_t CharCliAgentGetEquippedItem(uint32_t agent, uint32_t prop);
// The bundle a character carries in its weapon slot; 0 for none or for an agent that is no character.
uint32_t CharCliAgentGetBundle(uint32_t agent);

// --- Observer ------------------------------------------------------------------------------------

// Ranks the teams around the observer's focus now and posts them (0x1000010e); 0 when nothing
// is followed (the ranking timer then stops).
uint32_t CharCliObserverGet();

// --- Account-name record and own values --------------------------------------------------------

const CharCliAccountName* CharCliGetAccountNameRecord();  // null before 0x30
uint32_t CharCliGetOwnByteValue();
uint32_t CharCliGetOwnWordValue();
const char16_t* CharCliGetOverrideName();
uint32_t CharCliGetMarkedAgent();
uint32_t CharCliGetControlledBundle();
float* CharCliGetControlledFacing(float out[2]);
uint32_t CharCliControlledHadRecentInput();
uint32_t CharCliIsControlledMovementLocked();
// The camera hides the controlled character while it fades it out completely (it stands
// inside it); non-zero while hidden.
void CharCliSetControlledHidden(uint32_t hidden);
uint32_t CharCliIsControlledHidden();
// Non-zero for the local player's own agents: the controlled character and its pets.
uint32_t CharCliIsOwnAgent(uint32_t agent);
// Non-zero while the own guild's tag is hidden from the own name; no message of the character
// protocol hides it, so it shows.
uint32_t CharCliGuildTagHidden();

// --- Professions ---------------------------------------------------------------------------------
// An agent without a row has primary and secondary CHAR_PROFESSIONS (11), bits and flag 0.

uint32_t CharCliAgentGetPrimaryProfession(uint32_t agent);
uint32_t CharCliAgentGetSecondaryProfession(uint32_t agent);
uint32_t CharCliAgentGetSecondaryProfessionBits(uint32_t agent);
// The same bits: the professions open to the agent as its secondary one.
uint32_t CharCliAgentGetProfessionValue3(uint32_t agent);
uint32_t CharCliAgentGetProfessionFlag(uint32_t agent);
bool CharCliAgentHasProfession(uint32_t agent, uint32_t profession);

// --- Heroes -------------------------------------------------------------------------------------

// The next active hero / hero of the pool by cursor (0 first), null at the end.
const CharCliHeroActive* CharCliHeroEnum(uint32_t* cursor);
const CharCliHeroData* CharCliHeroDataEnum(uint32_t* cursor);
const CharCliHeroData* CharCliHeroGet(uint32_t hero);      // null when not pooled
const CharCliHeroActive* CharCliHeroFind(uint32_t agent);  // null when no active hero
uint32_t CharCliHeroIsDisabled(uint32_t hero);             // 0 for an unknown hero
uint32_t CharCliHeroCount();                               // active heroes
uint32_t CharCliHeroDataCount();                           // heroes of the pool
// The most heroes the player may bring into a party. No message of the character protocol
// carries a lower one, so it is the party's hero slots per player.
constexpr uint32_t CHAR_HERO_PARTY_LIMIT = 7;
uint32_t CharCliHeroGetLimit();
