// Inside the character client: the context of slot 11 and the tables its parts share. Only
// the character client reads this record; the rest of the program uses CharCli.h. Game
// thread only.
#pragma once

#include <cstdint>
#include <cstring>

#include "Base/Rtl/Array.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Sound/SndPlay.h"
#include "Game/Char/Cli/CharCli.h"

class CharCliChar;
class CharCliObserver;

// Tables indexed by agent id grow to any id the server names below this; an id at or past
// it changes nothing, is logged and fails the handler. Agent ids travel as 16 bits in the
// party and trade protocols, so no agent the server makes lies past 0xFFFF.
constexpr uint32_t CHAR_CLI_AGENT_ID_LIMIT = 0x10000;

// Player ids and NPC class indexes name rows of tables the server fills; they travel as 16
// bits in most messages that name them (0x3c, 0xb0, 0xb1, 0xf4, the party protocol), so no
// row lies at or past these. A message naming one is logged and fails its handler.
constexpr uint32_t CHAR_CLI_PLAYER_ID_LIMIT = 0x10000;
constexpr uint32_t CHAR_CLI_NPC_INDEX_LIMIT = 0x10000;
// Sounds placed by 0xa8 that still play at once: far more than the mixer has voices, so only
// a server that floods the store reaches it.
constexpr uint32_t CHAR_CLI_SOUND_LIMIT = 256;

constexpr uint32_t CHAR_PLAYER_DATA_WORDS = 8;
constexpr uint32_t CHAR_PLAYER_FLAG_WORD = 4;
constexpr uint32_t CHAR_PLAYER_FLAG_JOINED = 0x8;
constexpr uint32_t CHAR_PLAYER_LOOK_WORD = 5;       // appearance slot 3 of the packed word 3
constexpr uint32_t CHAR_PLAYER_JOIN_BYTE_WORD = 6;  // the join message's byte field
constexpr uint32_t CHAR_PLAYER_FLAG_PVP = 0x800;
constexpr uint32_t CHAR_NPC_DATA_WORDS = 8;
constexpr uint32_t CHAR_NPC_FLAG_WORD = 4;  // of the NPC row's words: its flags
constexpr uint32_t CHAR_MAP_GAME = 1;       // the mission client's map type of a game map
constexpr uint32_t CHAR_APPEARANCE_PARTS = 5;

constexpr uint32_t CHAR_STATS = 15;
constexpr uint32_t CHAR_FACTION_MAXIMUMS = 4;  // of stats 1, 3, 11 and 5, in this order
constexpr uint32_t CHAR_CLI_SOUND_FADE_MS = 500;

// Every table of the record grows by max(1, 256 / element bytes) elements at a time.
#define CHAR_CLI_CHUNK(type) (sizeof(type) >= 256 ? 1u : (uint32_t)(256 / sizeof(type)))

// The stores' records grow by the same rule.
#include "Game/Char/Cli/CharCliStoreInt.h"
#include "Game/Char/Cli/CharCliTablesInt.h"

struct CharCliStat {
    uint32_t incoming;
    uint32_t committed;
};

// The players whose group head is a player, kept in the head's row.
struct CharCliPlayerGroup {
    uint32_t owner;
    uint32_t value;
    Array<uint32_t> members{64};  // player ids, once per move into the group
};

// A row of the player table, by player id. A name with no elements is none (null); a set
// name holds at least its terminator.
struct CharCliPlayer {
    uint32_t agent = 0;
    uint32_t data[CHAR_PLAYER_DATA_WORDS] = {};
    Array<char16_t> codedName{CHAR_CLI_CHUNK(char16_t)};
    Array<char16_t> plainName{CHAR_CLI_CHUNK(char16_t)};
    uint32_t groupHead = 0;
    uint32_t extraValue = 0;
    uint32_t badgeBits = 0;
    CharCliPlayerGroup group = {};
};

// A row of the NPC table, by NPC class index.
struct CharCliNpc {
    uint32_t data[CHAR_NPC_DATA_WORDS] = {};
    Array<char16_t> name{CHAR_CLI_CHUNK(char16_t)};
    Array<uint32_t> composite{CHAR_CLI_CHUNK(uint32_t)};
};

// Per-agent overrides of look, level and name, by agent id.
struct CharCliAppearance {
    uint32_t value;
    uint32_t partA[CHAR_APPEARANCE_PARTS];
    uint32_t partB[CHAR_APPEARANCE_PARTS];
    uint32_t level;
    uint32_t modelFile;  // taken only when its top byte is nonzero
    char16_t* name;      // coded, owned; null when none
};

// A row of the agent display table.
struct CharCliDisplayRow {
    uint32_t agent;
    uint32_t teamKey;
    uint32_t value;
};

// A row of the profession table, sorted by agent.
struct CharCliProfession {
    uint32_t agent;
    uint32_t primary;
    uint32_t secondary;
    uint32_t secondaryBits;
    uint32_t flag;
};

constexpr uint32_t CHAR_HERO_WORDS = 8;
constexpr uint32_t CHAR_HERO_LOOK_SLOTS = 5;
constexpr uint32_t CHAR_HERO_NAME_UNITS = 20;
constexpr uint32_t CHAR_HERO_FLAG_DISABLED = 0x1;

// A hero of the pool, sorted by hero id.
struct CharCliHeroData {
    uint32_t hero;
    uint32_t agent;  // while active, else 0
    uint32_t level;
    uint32_t valueA;
    uint32_t valueB;
    uint32_t valueC;
    uint32_t valueD;
    uint32_t valueE;
    uint32_t wordCount;
    uint32_t words[CHAR_HERO_WORDS];
    uint32_t flags;
    uint32_t lookFlags;
    uint32_t look[CHAR_HERO_LOOK_SLOTS];
    uint32_t lookColours[CHAR_HERO_LOOK_SLOTS];
    char16_t name[CHAR_HERO_NAME_UNITS];
};

// A hero present as an agent, sorted by agent.
struct CharCliHeroActive {
    uint32_t hero;
    uint32_t agent;
    uint32_t inventory;
    uint32_t aiMode;
    float moveX;  // x = y = +inf when no point was commanded
    float moveY;
    uint32_t movePlane;
    uint32_t moveReserved;
    uint32_t commandValue;
};

// The account-name record of messages 0x30 to 0x32.
struct CharCliAccountName {
    const char16_t* name;  // the buffer's text
    uint32_t values[6];
    uint32_t reserved;
    Array<char16_t> buffer{CHAR_CLI_CHUNK(char16_t)};
};

struct CharCliContext {
    // --- Per connection: emptied by CharCliReset --------------------------------------------
    Array<CharCliVital> vitals{CHAR_CLI_CHUNK(CharCliVital)};  // by agent id
    float mapOrigin[2];                                        // +inf while unset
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
    Array<CharCliPlayer*> players{CHAR_CLI_CHUNK(CharCliPlayer*)};            // owned rows; row 0 never a player
    Array<CharCliNpc*> npcs{CHAR_CLI_CHUNK(CharCliNpc*)};                     // owned rows
    Array<uint32_t> henchmen{CHAR_CLI_CHUNK(uint32_t)};                       // sorted agent ids
    Array<CharCliAppearance> appearances{CHAR_CLI_CHUNK(CharCliAppearance)};  // by agent id
    CharCliAccountName* accountName;                                          // null until 0x30
    Array<char16_t> overrideName{CHAR_CLI_CHUNK(char16_t)};                   // none while empty
    Array<CharCliDisplayRow> displayed{CHAR_CLI_CHUNK(CharCliDisplayRow)};    // sorted by agent
    Array<CharCliProfession> professions{CHAR_CLI_CHUNK(CharCliProfession)};  // sorted by agent
    Array<CharCliHeroData> heroData{CHAR_CLI_CHUNK(CharCliHeroData)};         // sorted by hero
    Array<CharCliHeroActive> heroActive{CHAR_CLI_CHUNK(CharCliHeroActive)};   // sorted by agent
    CharCliStores stores;  // skills, attributes, buffs, pets, morale
    Array<char16_t> codedTextAccum{CHAR_CLI_CHUNK(char16_t)};  // 0x5d's pieces, terminated
    Array<char16_t> dialogTextAccum{CHAR_CLI_CHUNK(char16_t)};  // 0x80's pieces, terminated
    bool codedTextOverflow;  // pieces were dropped: the closing message posts nothing
    bool dialogTextOverflow;
    Array<uint32_t> accumIntList[2]{Array<uint32_t>{CHAR_CLI_CHUNK(uint32_t)}, Array<uint32_t>{CHAR_CLI_CHUNK(uint32_t)}};
    bool accumIntOverflow;
    Array<uint8_t> accumMapInitData{CHAR_CLI_CHUNK(uint8_t)};  // sized to the announced byte count
    uint32_t accumMapInitDims[2];
    uint32_t accumMapInitOffset;
    bool accumMapInitPending;  // a byte count was announced and not yet filled
    Array<uint32_t> eventRows{CHAR_CLI_CHUNK(uint32_t)};  // CHAR_EVENT_ROW_WORDS words a row
    bool eventRowOverflow;
    Array<uint32_t> scoreWords{CHAR_CLI_CHUNK(uint32_t)};
    bool scoreWordOverflow;
    Array<CharCliBundleText> bundleTexts{CHAR_CLI_CHUNK(CharCliBundleText)};
    uint32_t activeChallenge;  // 0 none; 0xFFFFFFFF cleared by the player
    Array<CharCliChallenge> challengeSortArray{CHAR_CLI_CHUNK(CharCliChallenge)};
    Array<uint32_t> requestedFiles{CHAR_CLI_CHUNK(uint32_t)};  // sorted archive file ids
    Array<CharCliQuestRow> questList{CHAR_CLI_CHUNK(CharCliQuestRow)};
    Array<CharCliKeyedValue> keyedValues{CHAR_CLI_CHUNK(CharCliKeyedValue)};
    Array<CharCliMarkerRow> markers{CHAR_CLI_CHUNK(CharCliMarkerRow)};  // by marker id
    Array<CharCliNamedRow> namedRows{CHAR_CLI_CHUNK(CharCliNamedRow)};  // by row id
    CharCliObserver* observer;  // made at the first focus; cleared by the reset

    // --- Kept across connections --------------------------------------------------------------
    BitArray challengeBits;
    BitArray mapBits;  // one bit per explored cell
    uint32_t mapDims[2];
    BitArray missionBits[CHAR_MISSION_BIT_SETS];
    Array<CharCliTitleRow> titles{CHAR_CLI_CHUNK(CharCliTitleRow)};  // by row
    BitArray unlockBits;
    CharCliScoreStore score;
    CharCliChar* charHead;  // every live character object; they unlink themselves
    CharCliChar* charTail;
};

// The current context's record (slot 11); fatal when the slot is empty.
CharCliContext* CharCliGetContext();

// Grows the vital records to the agent; false, logged with `operation`, for an id at or past
// CHAR_CLI_AGENT_ID_LIMIT.
bool CharCliVitalEnsure(CharCliContext* context, uint32_t agent, const char* operation);

// Owned text: reallocated to exactly the text and its terminator (an empty text is a lone
// terminator, never none).
void CharCliCopyText(Array<char16_t>* text, const char16_t* value);
// A player id a message names: false, logged with `operation`, for an id with class-base bits
// or at or past CHAR_CLI_PLAYER_ID_LIMIT.
bool CharCliPlayerIdValid(uint32_t playerId, const char* operation);
// The row of a valid player id, the table grown to it.
CharCliPlayer* CharCliPlayerEnsure(CharCliContext* context, uint32_t playerId);
// What the removal of an agent (message 0x3e) does to the player-side tables: the henchman
// set loses it (posting 0x10000037), its appearance record is freed, its view is told.
void CharCliAgentRemoved(CharCliContext* context, uint32_t agent);
// An agent id a message names: false, logged with `operation`, at or past
// CHAR_CLI_AGENT_ID_LIMIT.
bool CharCliAgentIdValid(uint32_t agent, const char* operation);
// The appearance record of an agent id below the limit, the table grown to it (zeroed rows).
CharCliAppearance* CharCliAppearanceEnsure(CharCliContext* context, uint32_t agent);

// Rows of the tables for the class getters; "index < m_count" for rows past the count.
const uint32_t* CharCliNpcGetRecord(uint32_t index);
const char16_t* CharCliNpcGetName(uint32_t index);
const Array<uint32_t>& CharCliNpcGetComposite(uint32_t index);
const char16_t* CharCliPlayerGetCodedNameRow(uint32_t playerId);

// The coded name of the hero an agent stands for, null when the agent is no active hero.
const char16_t* CharCliHeroGetName(uint32_t agent);
// Agent value code 37: the active hero's pool row takes the level.
void CharCliHeroOnLevel(uint32_t agent, uint32_t level);
// Message 0xf8 for the hero tables (the agent leaves; silent when it is no active hero).
void CharCliHeroOnAgentGone(uint32_t agent);

// The position of the first row whose key member is not below `value`, in rows sorted by it.
template <typename T>
uint32_t CharCliSortedFind(const Array<T>& rows, uint32_t T::*key, uint32_t value) {
    uint32_t low = 0, high = rows.Count();
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        if (rows[mid].*key < value) low = mid + 1;
        else high = mid;
    }
    return low;
}
// The row with that key, or null.
template <typename T>
T* CharCliSortedGet(Array<T>& rows, uint32_t T::*key, uint32_t value) {
    uint32_t at = CharCliSortedFind(rows, key, value);
    return at < rows.Count() && rows[at].*key == value ? &rows[at] : nullptr;
}
// Inserts a zeroed row at the sorted place of `value` and returns it.
template <typename T>
T* CharCliSortedInsert(Array<T>& rows, uint32_t T::*key, uint32_t value) {
    uint32_t at = CharCliSortedFind(rows, key, value);
    rows.New();
    memmove(rows.At(at) + 1, rows.At(at), (rows.Count() - 1 - at) * sizeof(T));
    *rows.At(at) = T{};
    rows[at].*key = value;
    return rows.At(at);
}
template <typename T>
void CharCliSortedRemove(Array<T>& rows, T* row) {
    uint32_t at = (uint32_t)(row - rows.Ptr());
    memmove(row, row + 1, (rows.Count() - 1 - at) * sizeof(T));
    rows.SetCount(rows.Count() - 1);
}

// Frees the player, NPC, henchman, appearance, profession and hero tables and the
// account-name record.
void CharCliFreePlayerTables(CharCliContext* context);
// The character object of an agent, or null when the engine has no character there.
CharCliChar* CharCliCharOf(uint32_t agent);
// The same for an agent the program asks about: it must exist ("result") and be a character.
CharCliChar* CharCliCharRequired(uint32_t agent);
// The NPC row's words or the player row's data block of a class id; null for a row the server
// never sent or a class of neither base.
const uint32_t* CharCliClassFind(uint32_t charClass);
// NPC class indexes a message names: false, logged with `operation`, at or past
// CHAR_CLI_NPC_INDEX_LIMIT; the row of a valid one, the table grown to it.
bool CharCliNpcIndexValid(uint32_t index, const char* operation);
CharCliNpc* CharCliNpcEnsure(CharCliContext* context, uint32_t index);
// The display table loses the agent, and the team parties of its key on a game map with it.
void CharCliDisplayRemove(CharCliContext* context, uint32_t agent);

// The presentation of agent events: false while CHAR_CLIENT_FLAG_SYNTH is set (state only).
bool CharCliPresentsEvents(const CharCliContext* context);
// The character view entry of an integer (code up to 66) or float agent value, after the state
// took it; codes 14 and 15 need a source below CHAR_APPEARANCE_PARTS.
void CharCliPresentValue(CharCliContext* context, uint32_t code, uint32_t agent, uint32_t source, uint32_t value);
void CharCliPresentFloat(CharCliContext* context, uint32_t code, uint32_t agent, uint32_t a, float x);
// The observer's focus: an agent or a map marker (0 each: none); each runs an update.
void CharCliObserverFollowAgent(uint32_t agent);
void CharCliObserverFollowMarker(uint32_t marker);
// Context teardown: the timer unlinked, the scores freed, the focus cleared.
void CharCliObserverClear(CharCliContext* context);
void CharCliObserverFree(CharCliContext* context);

// Frees the vital records and, keeping what describes the account, empties the rest.
void CharCliResetPerConnection(CharCliContext* context);
