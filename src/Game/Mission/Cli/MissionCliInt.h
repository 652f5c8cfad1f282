// The mission client's context record and what its files share. Game thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Base/Os/Win32/Exe/ExeSock.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Prop.h"
#include "Base/Services/IdCache.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Mission/Cli/MsCliRecord.h"
#include "Game/Mission/Cli/MsCliTourn.h"
#include "Game/Mission/MsnScore.h"
#include "Game/Mission/MsnTeam.h"

// gameFlags bits.
constexpr uint32_t MS_GAME_READY = 1u << 0;
constexpr uint32_t MS_GAME_CONNECT_CANCEL_SENT = 1u << 1;
constexpr uint32_t MS_GAME_REQUEST_CANCEL_SENT = 1u << 2;
constexpr uint32_t MS_GAME_RECONNECT_TIMER = 1u << 3;
constexpr uint32_t MS_GAME_TRANSFER_QUEUED = 1u << 4;
constexpr uint32_t MS_GAME_CONNECT_PENDING = 1u << 5;
constexpr uint32_t MS_GAME_CONNECT_ANSWERED = 1u << 6;
constexpr uint32_t MS_GAME_INSTANCE_LOADED = 1u << 7;
constexpr uint32_t MS_GAME_REQUEST_PENDING = 1u << 9;

// playerFlags bits.
constexpr uint32_t PLAYER_FLAG_SERVER_BIT0 = 1u << 0;
constexpr uint32_t PLAYER_FLAG_CONNECTED = 1u << 1;
constexpr uint32_t PLAYER_FLAG_DEVELOPER = 1u << 2;
constexpr uint32_t PLAYER_FLAG_GAME_MASTER = 1u << 3;
constexpr uint32_t PLAYER_FLAG_OBSERVER = 1u << 4;

constexpr uint32_t MS_CHARACTER_NAME_CHARS = 20;
// The player id of an instance load names a row of the character client's player table,
// which reaches no further (and a class-base bit would make it a class id).
constexpr uint32_t MS_PLAYER_ID_LIMIT = 0x10000;
constexpr uint32_t MS_ACCOUNT_NAME_CHARS = 64;
constexpr uint32_t MS_DISTRICT_REGION_NONE = 18;

// Manifests.
constexpr uint32_t MANIFEST_PHASE_NONE = 2;
constexpr uint32_t MANIFEST_TYPES = 4;  // as the active type: none

enum MsRequestKind : uint32_t { MS_REQUEST_NONE = 0, MS_REQUEST_RETURN = 1, MS_REQUEST_MISSION = 2, MS_REQUEST_REDIRECT = 3 };

struct MsRequest {
    uint32_t kind;
    uint32_t first;  // the mission (kind 2) or the game type (kind 3)
    uint32_t mission;
    uint8_t data[16];
    int32_t territory;
    uint32_t district;
    uint32_t extra;
    uint32_t flag;  // the return request's
};

// Colours of chat lines the mission client shows.
constexpr uint32_t MS_COLOR_GREEN = 0xFF00FF00;
constexpr uint32_t MS_COLOR_RED = 0xFFFF0000;
constexpr uint32_t MS_COLOR_WHITE = 0xFFFFFFFF;

// The mission clock: while running, base is the ms clock value at elapsed 0; while stopped,
// the elapsed ms.
constexpr uint32_t MS_CLOCK_FLAG_SERVER = 0x3;
constexpr uint32_t MS_CLOCK_FLAG_RUNNING = 1u << 2;
struct MsClock {
    uint32_t duration;  // 0: counts up
    uint32_t base;
    uint32_t flags;
    std::u16string text;
};

// Progress indicators by id (0 to MS_PROGRESS_IDS - 1) and in creation order.
constexpr uint32_t MS_PROGRESS_IDS = 32;
struct MsProgressBar {
    int32_t value;
    uint32_t x, y;
    std::u16string text1, text2;  // empty: none
    uint32_t id;
    float rate;
    float fill;
};

// One observable game; its team names live in `names`, which does not change once built.
struct MsObserveGame {
    MissionCliObserveGameInfo info;
    std::u16string names;
};

// One feat board entry; text and names point into `buffer`, which does not change once built.
struct MsFeatEntry {
    MissionCliFeatEntry info;
    std::u16string buffer;
};
struct MsFeatBoard {
    uint32_t key;  // feat << 16 | kind
    uint32_t feat;
    uint32_t kind;
    std::vector<std::unique_ptr<MsFeatEntry>> entries;  // by position; gaps null
    uint32_t completionTime;
    bool completed;  // completionTime is set
    bool complete;
};

struct MissionCliContext {
    uint8_t characterAppearance[16] = {};
    char16_t characterName[MS_CHARACTER_NAME_CHARS] = {};

    // Named values: A (0x183) and B (0x185, the one read) and texts C (0x184).
    std::unordered_map<std::string, uint32_t> valuesA;
    std::unordered_map<std::string, uint32_t> valuesB;
    std::unordered_map<std::string, std::u16string> textsC;

    uint32_t noticeNumber = 0;

    // Manifest download.
    std::vector<uint8_t> phaseBuffer[2];
    uint32_t phase = MANIFEST_PHASE_NONE;
    uint32_t manifestMission = MISSIONS;
    uint32_t manifestValue = 0;
    uint32_t manifestType = MANIFEST_TYPES;
    std::deque<uint32_t> manifestQueue;
    std::vector<uint32_t> skillFiles;

    uint32_t gameFlags = 0;
    MsConnRecord conn = {};
    MsConnRecord queued = {};
    MsRequest request = {};

    int32_t district = -1;
    uint32_t districtRegion = MS_DISTRICT_REGION_NONE;
    uint32_t mission = MISSIONS;
    uint32_t playedMission = MISSIONS;
    uint32_t map = MISSION_MAPS;
    uint32_t playedMap = MISSION_MAPS;
    uint32_t observerRequestTime = 0;
    // An observe request (0x8e) is out and unanswered. The reset keeps it: the answer may be
    // the load of the observed instance after a change of connection.
    bool observeAsked = false;
    uint32_t playerFlags = 0;
    uint32_t playerId = 0;

    MsManifestCache cache;
    CMsnScore score;
    int64_t serverTimeOffset = 0;
    IdCache skillFileIds;
    uint32_t createParam = 0;
    CMsnTeam team;
    MsCliTourns tourns;
    char16_t accountName[MS_ACCOUNT_NAME_CHARS] = {};

    std::unique_ptr<MsClock> clock;
    std::u16string collectedText;  // 0x1af's pieces, without terminators
    std::vector<std::unique_ptr<MsProgressBar>> progress;  // by id; unused slots null
    std::vector<MsProgressBar*> progressOrder;
    std::vector<std::unique_ptr<MsObserveGame>> observeGames;  // the current list, in order
    std::unordered_map<uint32_t, MsObserveGame*> observeByKey;
    std::vector<std::unique_ptr<MsObserveGame>> observePending;
    std::unordered_map<uint32_t, std::unique_ptr<MsFeatBoard>> featBoards;
};

namespace IMissionCli {

// Null only where no game context is current (a program part that has no slot 17).
inline MissionCliContext* Find() { return (MissionCliContext*)PropGetSlot(PROP_SLOT_MISSION); }
inline MissionCliContext* Get() {  // fatal without one
    MissionCliContext* context = Find();
    ASSERT_TEXT(context, "context");
    return context;
}

// A value from outside that the client cannot take: logs the operation with its values and
// returns false, which fails the handler and closes the connection.
bool Refuse(const char* operation, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Message handlers of the files that share the context.
bool OnPlayerFlags(const void* record);     // 0x16e
bool OnCharacterName(const void* record);   // 0x17d
bool OnNamedValue(const void* record);      // 0x183, 0x185
bool OnNamedText(const void* record);       // 0x184
bool OnNoticeNumber(const void* record);    // 0x187
bool OnGameReady(const void* record);       // 0x189
bool OnReconnectStart(const void* record);  // 0x18e
bool OnErrorRedirect(const void* record);   // 0x191
bool OnMapMove(const void* record);         // 0x195
bool OnManifestBytes(const void* record);   // 0x196
bool OnManifestRequest(const void* record); // 0x197
bool OnManifestPhase(const void* record);   // 0x198
bool OnInstanceLoad(const void* record);    // 0x199
bool OnServerStats(const void* record);     // 0x19a
bool OnManifestVersions(const void* record);// 0x19f
bool OnScoreSet(const void* record);        // 0x1a6
bool OnScoreRemove(const void* record);     // 0x1a7
bool OnScoreStart(const void* record);      // 0x1a8
bool OnScoreStop(const void* record);       // 0x1a9
bool OnInstanceLoadMap(const void* record); // 0x1a4
bool OnTransfer(const void* record);        // 0x1a5
bool OnCreateParam(const void* record);     // 0x1ab
bool OnTeamAccount(const void* record);     // 0x1ac
bool OnTeamParty(const void* record);       // 0x1ad
bool OnTeamGuild(const void* record);       // 0x1ae
bool OnDistrict(const void* record);        // 0x1b0
bool OnTextShowChat(const void* record);    // 0x17a
bool OnTextShowBox(const void* record);     // 0x17b
bool OnClockRemove(const void* record);     // 0x17e
bool OnClockElapsed(const void* record);    // 0x17f
bool OnClockStart(const void* record);      // 0x180
bool OnClockStop(const void* record);       // 0x181
bool OnClockText(const void* record);       // 0x182
bool OnNote188(const void* record);         // 0x188
bool OnAck8a(const void* record);           // 0x18a
bool OnNote18B(const void* record);         // 0x18b
bool OnNote18C(const void* record);         // 0x18c
bool OnEnvFade(const void* record);         // 0x18f
bool OnTeamNotice(const void* record);      // 0x190
bool OnFeatEntry(const void* record);       // 0x192
bool OnFeatComplete(const void* record);    // 0x193
bool OnNote194(const void* record);         // 0x194
bool OnMusic(const void* record);           // 0x19b
bool OnNote19C(const void* record);         // 0x19c, and the party table's 0x1d4
bool OnObserveGame(const void* record);     // 0x19d
bool OnObserveDone(const void* record);     // 0x19e
bool OnProgressAdd(const void* record);     // 0x1a0
bool OnProgressRemove(const void* record);  // 0x1a1
bool OnProgressUpdate(const void* record);  // 0x1a2
bool OnProgressTexts(const void* record);   // 0x1a3
bool OnFireworks(const void* record);       // 0x1aa
bool OnTextAppend(const void* record);      // 0x1af
bool OnNote1B1(const void* record);         // 0x1b1

// The game connection's steps the instance state runs.
void ReadyCheck(MissionCliContext* context);
void MapLoad(MissionCliContext* context, uint32_t fileId, uint32_t x, uint32_t y, uint8_t heading, uint32_t spawn,
             bool move);
void EndPlay(MissionCliContext* context);

// The manifests' parts of the context's life.
void ManifestReset(MissionCliContext* context);
void ManifestPrefetch(MissionCliContext* context);

// 0x8e, sent by MissionCliObserveGame once the game is known to be listed.
void SendObserveGame(uint32_t gameKey);

// What a reset empties of the smaller services.
void ClockReset(MissionCliContext* context);
void ProgressReset(MissionCliContext* context);
void ObserveReset(MissionCliContext* context);
// Ends an open observe request: posts MISSION_NOTIFY_OBSERVE_DONE once; nothing otherwise.
void ObserveAnswered(MissionCliContext* context);
void FeatReset(MissionCliContext* context);

}  // namespace IMissionCli

// Reads a received message record {u32 id, fields} field by field in the layout the message
// layer gives it: a 32-bit slot per integer, n units for a string of fewer than n, n bytes
// for fixed bytes, a u32 count and room for the maximum for a counted field.
class CMsCliIn {
public:
    explicit CMsCliIn(const void* record) : m_at((const uint8_t*)record + 4) {}
    uint32_t U32();
    // Copies the string (terminated within `units`).
    std::u16string Str(uint32_t units);
    void Str(char16_t* dst, uint32_t dstChars, uint32_t units);
    const uint8_t* Bytes(uint32_t n);
    // The count (bounded by the layer to at most max), and the bytes.
    const uint8_t* Counted(uint32_t max, uint32_t* count);

private:
    const uint8_t* m_at;
};
