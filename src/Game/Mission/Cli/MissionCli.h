// The mission client: where the player is (the loaded instance, its map type, district and
// the player's id and flags), the game connection and its redirects and reconnect record, the
// manifests of the data an instance needs, the score and team tables of a competitive game
// and the server's named values. Kept in slot 17 of the game's event context and fed by the
// mission protocol and the network client's results. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Net/Cli/FeatureValue.h"

struct MissionCliContext;
struct GameMsgTable;
struct CharSummary;
template <typename T>
class Array;

// --- Slot and lifecycle --------------------------------------------------------------------

// The context of slot 17: created when the game's event context is created (with it current)
// and freed when it is destroyed. Never null.
MissionCliContext* MissionCliCreate();
void MissionCliDestroy(MissionCliContext* context);
// Empties what belongs to one instance (clock, flags, district, mission, map, the score, team
// and manifest state); keeps the played mission and map, the player id, the character's
// appearance, the account name, the named values and the manifest cache.
void MissionCliReset();
// The game UI's start and end: the handler of the network client's results comes and goes;
// the end also ends play when connected and deletes the reconnect record.
void MissionCliStartup();
void MissionCliShutdown();

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* MissionCliGetMsgTable();

// --- Tournaments ----------------------------------------------------------------------------

// The server replaces the whole table through a batch (0x16f to 0x170); the getters read the
// table last completed. Records, tickets and pending standings stop at stated caps: a message
// past one fails its connection.
constexpr uint32_t MISSION_TOURNS_MAX = 4096;
constexpr uint32_t MISSION_TICKETS_MAX = 1024;
constexpr uint32_t MISSION_STANDINGS_MAX = 4096;  // pending before a commit, and per round
constexpr uint32_t MISSION_TOURN_NAME_UNITS = 32;
constexpr uint32_t MISSION_TOURN_TAG_UNITS = 6;  // five units and the terminator

// A tournament record (message 0x171 or 0x174, fields w0 to w22 in wire order).
struct MissionCliTourn {
    uint32_t id;          // w0
    uint32_t kind;        // w1: 1 ties it to mission kind 4, 0 to kind 15
    uint32_t nameTextId;  // w2
    uint32_t value3;      // w3
    uint32_t value5, value6;
    uint32_t start;  // w7: server seconds since 2001-01-01
    uint32_t value8, value9;
    uint32_t numberA;  // w10
    uint32_t value11;
    uint32_t numberC;    // w12
    uint32_t values[6];  // w13 to w18
    uint32_t value20, value19;
    uint32_t value21;
    uint32_t state;   // w22: 1, 2 or 3 for the notice
    int64_t offset;   // local seconds minus the server's (w4) when the record came
};

// One standings entry of a round (message 0x178, fields s0 to s19).
struct MissionCliStanding {
    uint32_t id;  // s0
    char16_t name[MISSION_TOURN_NAME_UNITS];
    char16_t tag[MISSION_TOURN_TAG_UNITS];
    uint32_t value3;       // s3; 0xFFFF became 0xFFFFFFFF
    uint32_t values[15];   // s4-s7, s9, s8, s10-s13, s15, s14, s16-s18
    uint32_t rank;         // from 1, in commit order
    uint32_t last;         // s19
};

// 0x1000013d's payload; all zero when the notice goes.
struct MissionCliTournNotice {
    const char16_t* text;
    uint32_t code;
    uint32_t tournament;
    uint32_t remainingSeconds;
};
// 0x10000161's payload.
struct MissionCliTournRoundNote {
    uint32_t tournament;
    uint32_t round;
};

const MissionCliTourn* MissionCliTournGet(uint32_t index);
// The next record at or after *cursor (start at 0), moving the cursor past it; null at the end.
const MissionCliTourn* MissionCliTournEnum(uint32_t* cursor);
uint32_t MissionCliTournGetCount();
// The value of the first ticket with that key, or 0.
uint32_t MissionCliTicketGetValue(uint32_t key);
const MissionCliStanding* MissionCliTournGetStanding(uint32_t tournament, uint32_t round, uint32_t index);
uint32_t MissionCliTournGetRoundEntryCount(uint32_t tournament, uint32_t round);
// Asks for a round's standings (0x96) unless they were asked for or came less than 2000 ms
// ago; then answers those milliseconds instead of 0. Without a game-server connection it does
// nothing and answers 0.
uint32_t MissionCliTournRequestRound(uint32_t tournament, uint32_t round);
// The next-tournament notice recomputed (the party client calls it when its state changes).
void MissionCliTournRefreshNotice();

// --- Instance state ------------------------------------------------------------------------

constexpr uint32_t MISSION_MAP_OUTPOST = 0;
constexpr uint32_t MISSION_MAP_GAME = 1;
constexpr uint32_t MISSION_MAPS = 2;  // as a map type: none loaded

uint32_t MissionCliGetMap();
uint32_t MissionCliGetMissionId();        // MISSIONS (880) between loads
uint32_t MissionCliGetPlayedMissionId();  // the last mission played, not observed
int32_t MissionCliGetDistrict();          // -1 before a load
uint32_t MissionCliGetDistrictRegion();   // 18 before a load
uint32_t MissionCliGetPlayerId();
bool MissionCliIsConnected();
bool MissionCliIsDeveloper();
bool MissionCliIsGameMaster();
bool MissionCliIsObserver();
// Whether the current map and district let chat use every character set.
bool MissionCliIsChatUnrestricted();
bool MissionCliGetGameReadyFlag();
bool MissionCliIsRedirectPending();
const uint8_t* MissionCliGetCharacterAppearance();  // 16 bytes
const char16_t* MissionCliGetCharacterName();
const char16_t* MissionCliGetAccountName();
uint32_t MissionCliGetCreateParam();
// The server's file time now: the local one moved by the offset the last load carried.
uint64_t MissionCliGetServerTime();
// Columns of the loaded mission's row. Fatal between loads (no row for MISSIONS).
uint32_t MissionCliGetMissionFlags();
uint32_t MissionCliGetMissionKind();
uint32_t MissionCliGetMissionRegion();
bool MissionCliIsChapterFive();
bool MissionCliIsLoginKindSpecial();
bool MissionCliTestMapRule();
// The game type that serves a mission's kind (GAME_TYPES when none). Fatal: mission from
// MISSIONS on.
uint32_t MissionCliGetGameType(uint32_t mission, uint32_t flag);

// The pre-game screens: the character to play (the first 16 bytes of its character-list
// record), its name (at most 19 units kept) and the account's (at most 63).
void MissionCliSetCharacter(const uint8_t* record);
void MissionCliSetCharacterName(const char16_t* name);
void MissionCliSetAccountName(const char16_t* name);
// The character summary codec, for the screens (see CharSummary.h).
void MissionCliCharSummaryEncode(const CharSummary& summary, Array<uint8_t>* bytes);
bool MissionCliCharSummaryDecode(uint32_t bytes, const uint8_t* data, CharSummary* summary, uint32_t* upgraded);

// --- Named values ---------------------------------------------------------------------------

// The value the server sent under `name` with message 0x185, or `defaultValue`.
// MissionCliGetFeatureFlag (FeatureValue.h) is the same reduced to 0 or 1.
uint32_t MissionCliGetFeatureValue(const char* name, uint32_t defaultValue);

// --- Game connection ------------------------------------------------------------------------

// Requests, answered by the network client's play result: the return (kind 1), a mission
// (kind 2) and a redirect (kind 3; fatal: a game type whose low five bits reach GAME_TYPES).
void MissionCliRequestReturn(uint32_t flag);
void MissionCliRequestMission(uint32_t mission, const uint8_t data[16]);
void MissionCliRedirect(uint32_t gameType, uint32_t mission, int32_t territory, uint32_t district, uint32_t extra);
void MissionCliRetryRequest();
// Connects from the reconnect record when it is valid; false otherwise.
bool MissionCliReconnect();
// Cancels a pending connection, then closes the game connection whatever was pending.
void MissionCliCancelConnect();
void MissionCliCancelAll();
void MissionCliDeleteReconnectRecord();
bool MissionCliReconnectRecordMatches(const uint8_t appearance[16]);
void MissionCliGetReconnectInfo(uint8_t out[24]);  // zeros when the record is not valid
void MissionCliGetMissionInfo(uint8_t out[24]);     // the last connection's data

// --- Manifests ------------------------------------------------------------------------------

// The interface language changed (at most 10; others ignored): tells the server when
// connected and makes every mission's manifest be fetched again.
void MissionCliSetLanguage(uint32_t language);
void MissionCliSetSecondLanguage(uint32_t language);
// End of play: drops the active manifest's downloads and saves the cache, which the next use
// reads from its file again.
void MissionCliManifestStop();
// Fills the set of skill icon files once per context.
void MissionCliFillSkillFiles();

// --- Senders --------------------------------------------------------------------------------

// Each sends its message at once on the game connection, and nothing without one.
void MissionCliSendManifestDone();                                                 // 0x88
void MissionCliSendReady();                                                        // 0x89
void MissionCliSendAck8a();                                                        // 0x8a
void MissionCliSendCharacterChoice(const char16_t* name, uint32_t choice, uint32_t options);  // 0x8b
void MissionCliSendMapFailed();                                                    // 0x8c
void MissionCliSendFeatRequest(uint32_t feat, uint32_t kind);                      // 0x8d
void MissionCliObserveGame(uint32_t gameKey);                                      // 0x8e
void MissionCliSendObserveListRequest();                                           // 0x8f
void MissionCliSendMapAccepted(const uint8_t id[16]);                              // 0x90
void MissionCliSendLanguages(uint32_t language, uint32_t secondLanguage);          // 0x91
// Fatal: more than 112 bytes ("missionMaskBytes <= MISSION_MASK_BYTES").
void MissionCliSendMissionMask(uint32_t bytes, const uint8_t* mask);               // 0x92
void MissionCliSendManifestRequest(uint32_t mission);                              // 0x93
void MissionCliSendLanguage(uint32_t language);                                    // 0x94
void MissionCliSendSecondLanguage(uint32_t language);                              // 0x95
void MissionCliSendTournRoundRequest(uint32_t tournament, uint32_t round, uint32_t value);  // 0x96

// --- Score and team tables (a competitive game) ----------------------------------------------

// Milliseconds a score timer shows: counting up (duration 0) or down to 0; 0 for an entry
// that is missing or no timer.
uint32_t MissionCliScoreGetTimer(uint32_t index);
// The team getters are fatal unless a game map is loaded ("context->map == MISSION_MAP_GAME").
uint32_t MissionCliGetTeamCount();
bool MissionCliValidateTeam(uint32_t teamToken);
uint32_t MissionCliFindTeamParty(uint32_t teamToken, uint32_t n);  // 0: fewer than n + 1
// Appends the team key of every party record in the order they came (a team twice for two
// parties); returns how many were appended.
uint32_t MissionCliEnumTeamParties(uint32_t* keys, uint32_t capacity);
uint32_t MissionCliGetPartyTeamColor(uint32_t partyId);  // 0: unknown party
uint32_t MissionCliGetPartyValue(uint32_t partyId);      // 7: unknown party
uint32_t MissionCliGetPartyRating(uint32_t partyId);
uint32_t MissionCliGetPartyRating2(uint32_t partyId);
const uint32_t* MissionCliGetPartyGuildCape(uint32_t partyId);  // 7 words, or null
// Coded text naming the party (scratch of the calling context).
const char16_t* MissionCliGetPartyDisplayName(uint32_t partyId);

// --- Mission clock ------------------------------------------------------------------------

// Milliseconds the clock shows: elapsed when it counts up (duration 0), else what remains (0
// once run out). False with 0 when there is no clock.
bool MissionCliGetClockRemaining(uint32_t* remaining);
// The instance's own clock in ms: the agent engine's server-confirmed world time, which the
// server keeps in step with the instance (the score boxes' instance-clock timers read it).
void MissionCliGetInstanceTimeMs(uint32_t* out);

// --- Progress indicators (ids 0 to 31) -------------------------------------------------------

struct MissionCliProgress {
    uint32_t id;
    const char16_t* text1;  // null: the server sent an empty text
    const char16_t* text2;
    int32_t value;
    float rate;  // fill per second
    float fill;  // 0 to 1
    uint32_t x;
    uint32_t y;
};
// Fills *out and answers true for an indicator that exists; zeroes *out otherwise.
bool MissionCliProgressGet(uint32_t id, MissionCliProgress* out);
// Once per frame from the game view: moves every fill on by its rate, kept within 0 to 1.
void MissionCliProgressAdvance(float seconds);

// --- Observer game list ----------------------------------------------------------------------

struct MissionCliObserveTeam {
    uint32_t value;   // the second byte of the team's fields
    uint32_t bit0;    // bits 0 and 1 of its first byte
    uint32_t bit1;
    uint32_t values[7];
    const char16_t* name;  // null for an absent team
};
struct MissionCliObserveGameInfo {
    uint32_t gameKey;
    uint32_t a, b;
    uint32_t c, d, e;
    uint32_t teamCount;  // at most 2
    MissionCliObserveTeam teams[2];
};
// Sends the request (0x8f) at most once in 15 s; a request within that time re-raises the
// list notification at once instead.
void MissionCliObserveRequestList();
uint32_t MissionCliObserveGetGameCount();
const MissionCliObserveGameInfo* MissionCliObserveGetGame(uint32_t index);  // null past the end
const MissionCliObserveGameInfo* MissionCliObserveFindGame(uint32_t gameKey);
// MissionCliObserveGame (the sender, 0x8e) is fatal for a game not in the current list; without
// a game-server connection it sends nothing. A request sent is answered once with
// MISSION_NOTIFY_OBSERVE_DONE: when an instance loads as observer, or when the server refuses
// it (a mission request or connection answered with an error while it is open).

// --- Feat boards ---------------------------------------------------------------------------

constexpr uint32_t MISSION_FEAT_NAMES = 8;
struct MissionCliFeatEntry {
    uint32_t feat;
    uint32_t extra;
    uint32_t kind;
    uint32_t position;
    uint32_t value;
    const char16_t* text;
    uint32_t nameCount;
    const char16_t* names[MISSION_FEAT_NAMES];  // unused ones null
};
// A board completed less than a minute ago is answered from memory (0x10000085 at once);
// otherwise it is asked for (0x8d).
void MissionCliFeatRequest(uint32_t feat, uint32_t kind);
const MissionCliFeatEntry* MissionCliFeatGetEntry(uint32_t feat, uint32_t kind, uint32_t position);

// --- UI notifications and their payloads ------------------------------------------------------

enum MissionCliNotify : uint32_t {
    MISSION_NOTIFY_CHAT_LINE = 0x10000029,     // MissionCliChatLine*
    MISSION_NOTIFY_FEAT_BOARD = 0x10000085,    // MissionCliFeatBoard*
    MISSION_NOTIFY_CLOCK_REMOVED = 0x10000093, // none
    MISSION_NOTIFY_CLOCK = 0x10000094,         // MissionCliClockNote*
    MISSION_NOTIFY_ACK_8A = 0x10000095,        // none
    MISSION_NOTIFY_188 = 0x10000096,           // MissionCliNote188*
    MISSION_NOTIFY_18B = 0x10000097,           // u32* value
    MISSION_NOTIFY_18C = 0x10000099,           // u32* value
    MISSION_NOTIFY_194 = 0x1000009a,           // uint32_t[2]
    MISSION_NOTIFY_1B1 = 0x1000009b,           // uint32_t[3]
    MISSION_NOTIFY_MESSAGE_BOX = 0x100000a2,   // const char16_t** text
    MISSION_NOTIFY_19C = 0x100000aa,           // const char16_t** text
    MISSION_NOTIFY_PROGRESS_ADDED = 0x100000ae,    // u32* id
    MISSION_NOTIFY_PROGRESS_REMOVED = 0x100000af,  // u32* id
    MISSION_NOTIFY_PROGRESS_CHANGED = 0x100000b0,  // u32* id
    MISSION_NOTIFY_OBSERVE_LIST = 0x1000010f,  // none
    MISSION_NOTIFY_OBSERVE_DONE = 0x1000010d,  // none: an observe request was answered
    MISSION_NOTIFY_PLAYER_FLAGS = 0x1000008c,  // none
    MISSION_NOTIFY_MAP_LOAD = 0x10000098,      // MissionCliMapLoad*
    MISSION_NOTIFY_SCORE_SET = 0x100000b1,     // MissionCliScoreNote*
    MISSION_NOTIFY_SCORE_REMOVED = 0x100000b2, // u32* index
    MISSION_NOTIFY_DISTRICT = 0x100000c5,      // the district number itself
    MISSION_NOTIFY_CLOSED = 0x10000110,        // u32* reason
    MISSION_NOTIFY_CONNECTING = 0x10000111,    // MissionCliConnecting*
    MISSION_NOTIFY_RESULT = 0x10000112,        // MissionCliResult*
    MISSION_NOTIFY_SKILL_FILES = 0x10000113,   // MissionCliSkillFiles*
};

// The map the game view is to load; it writes a non-zero *result when it took the map.
struct MissionCliMapLoad {
    const char16_t* path;  // the map file's archive path
    uint32_t mission;      // also the map's area value, for the map and the music
    uint32_t map;          // the map's kind (MISSION_MAP_OUTPOST, MISSION_MAP_GAME)
    uint32_t x;  // the position words as the server sent them
    uint32_t y;
    float heading;  // radians
    uint32_t spawn;
    uint32_t* result;
};
struct MissionCliConnecting {
    uint32_t mission;
    uint32_t fromOwnOutpost;
    uint32_t report;
};
struct MissionCliResult {
    uint32_t result;
    uint8_t data[24];
    uint32_t detail;
};
struct MissionCliSkillFiles {
    uint32_t count;
    const uint32_t* ids;
};
struct MissionCliScoreNote {
    uint32_t index;
    const struct MsnScoreEntry* entry;
};
// A line for the chat: the first text, a second one or null, and an ARGB colour.
struct MissionCliChatLine {
    const char16_t* text;
    const char16_t* second;
    uint32_t zero;
    float value;  // -1
    uint32_t color;
};
struct MissionCliClockNote {
    uint32_t flag0;  // the server's flag bits 0 and 1
    uint32_t flag1;
    const char16_t* text;
};
struct MissionCliNote188 {
    uint32_t words[4];  // the message's 16 bytes
    const char16_t* text;
    uint32_t value;
    uint32_t bytes;
    const uint8_t* blob;
};
struct MissionCliFeatBoard {
    uint32_t feat;
    uint32_t kind;
};
