// The context of slot 17, its reset, the getters and setters, and the instance-load messages.
#include "Game/Mission/Cli/MissionCli.h"

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Map/Map.h"
#include "Game/Const/ConstMission.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCliInt.h"
#include "Game/Mission/MissionRule.h"
#include "Game/Net/Cli/NetGameClient.h"

using namespace IMissionCli;

namespace {

// The row follows the current mission, not the played one. After a reset the id asked for is
// MISSIONS, a value that MsCliCheckLoad never lets a load store.
const ConstMissionClientData* MsCliRow() { return ConstMissionGetClientData(Get()->mission); }

// What every instance load stores, in the order the messages carry it.
void MsCliStoreLoad(MissionCliContext* context, CMsCliIn* in) {
    // Each read moves the reader on by one field, so these lines cannot be reordered. The observer
    // field comes next and is left to the caller.
    context->playerId = in->U32();
    context->mission = in->U32();
    context->map = in->U32();
    context->district = (int32_t)in->U32();
    context->districtRegion = in->U32();
}

// The observer byte: an observed instance leaves the played mission and map alone.
void MsCliApplyObserver(MissionCliContext* context, uint32_t observer) {
    // Needs the mission and map already stored by MsCliStoreLoad, since it copies them from the
    // context. A zero observer value does not clear the flag; MissionCliReset does.
    if (observer) {
        context->playerFlags |= PLAYER_FLAG_OBSERVER;
        ObserveAnswered(context);
    } else {
        context->playedMission = context->mission;
        context->playedMap = context->map;
    }
}

// An instance whose mission or map type is past the tables is no instance this client knows;
// a player id past the player table would reach the character client's own checks of the
// ids the program hands it (the controlled agent, the focus) long after this message.
bool MsCliCheckLoad(const char* operation, const void* record) {
    // Uses a reader of its own, so the handler can read the record again from the start. Nothing
    // in the context has changed when a record is refused.
    CMsCliIn in(record);
    uint32_t playerId = in.U32();
    uint32_t mission = in.U32(), map = in.U32();
    if (mission >= MISSIONS || map >= MISSION_MAPS)
        return Refuse(operation, "mission %u map %u", mission, map);
    if (playerId >= MS_PLAYER_ID_LIMIT) return Refuse(operation, "player id %#x", playerId);
    return true;
}

void MsCliSetServerTime(MissionCliContext* context, const uint8_t* fileTime) {
    // The difference of two unsigned file times, taken as signed: the server may be behind.
    context->serverTimeOffset = (int64_t)(ByteLoadLe64(fileTime) - TimeGetFileTime());
}

}  // namespace

// --- Lifecycle -----------------------------------------------------------------------------

// The record's initial values are those of a reset, with no mission played yet.
MissionCliContext* MissionCliCreate() { return new MissionCliContext; }

void MissionCliDestroy(MissionCliContext* context) { delete context; }

// Puts the context back to no instance, then lets each part reset its own share. The played
// mission and map, the player id, the account name and the appearance are not assigned in this
// function.
void MissionCliReset() {
    MissionCliContext* context = Get();
    ManifestReset(context);
    context->characterName[0] = 0;
    context->gameFlags = 0;
    context->playerFlags = 0;
    context->serverTimeOffset = 0;
    context->createParam = 0;
    context->district = -1;
    context->districtRegion = MS_DISTRICT_REGION_NONE;
    // MISSIONS and MISSION_MAPS are one past the last valid ids and stand for none, as -1 does for
    // the district.
    context->mission = MISSIONS;
    context->map = MISSION_MAPS;
    context->team.Clear();
    context->score.Clear();
    ClockReset(context);
    ProgressReset(context);
    ObserveReset(context);
    FeatReset(context);
    MissionCliTournReset(context);
}

// --- Getters -------------------------------------------------------------------------------

uint32_t MissionCliGetMap() { return Get()->map; }
uint32_t MissionCliGetMissionId() { return Get()->mission; }
uint32_t MissionCliGetPlayedMissionId() { return Get()->playedMission; }
int32_t MissionCliGetDistrict() { return Get()->district; }
uint32_t MissionCliGetDistrictRegion() { return Get()->districtRegion; }
uint32_t MissionCliGetPlayerId() { return Get()->playerId; }
bool MissionCliIsConnected() { return Get()->playerFlags & PLAYER_FLAG_CONNECTED; }
bool MissionCliIsDeveloper() { return Get()->playerFlags & PLAYER_FLAG_DEVELOPER; }
bool MissionCliIsGameMaster() { return Get()->playerFlags & PLAYER_FLAG_GAME_MASTER; }
bool MissionCliIsObserver() { return Get()->playerFlags & PLAYER_FLAG_OBSERVER; }
bool MissionCliGetGameReadyFlag() { return Get()->gameFlags & MS_GAME_READY; }
// True while either bit is set, so both must be clear before no redirect is pending.
bool MissionCliIsRedirectPending() {
    return Get()->gameFlags & (MS_GAME_CONNECT_PENDING | MS_GAME_REQUEST_PENDING);
}
const uint8_t* MissionCliGetCharacterAppearance() { return Get()->characterAppearance; }
const char16_t* MissionCliGetCharacterName() { return Get()->characterName; }
const char16_t* MissionCliGetAccountName() { return Get()->accountName; }
uint32_t MissionCliGetCreateParam() { return Get()->createParam; }
// Undoes the subtraction in MsCliSetServerTime. With a local time of 1600 and a server time of
// 1000 the offset is -600; adding it as an unsigned value wraps around 2^64 and gives 1000 again.
// After a reset the offset is 0 and this is the local time.
uint64_t MissionCliGetServerTime() { return TimeGetFileTime() + (uint64_t)Get()->serverTimeOffset; }
uint32_t MissionCliGetMissionFlags() { return MsCliRow()->flags; }
uint32_t MissionCliGetMissionKind() { return MsCliRow()->kind; }
uint32_t MissionCliGetMissionRegion() { return MsCliRow()->region; }
bool MissionCliIsChatUnrestricted() {
    // Maps where players of every region meet: any character set may be typed there.
    const uint32_t kind = MsCliRow()->kind;
    // Either condition is enough by itself. Otherwise the district region must be 1 and the row
    // must have the flag or be of kind 6, so kind 6 in another district region gives false.
    if (kind == 4 || (int32_t)NetGameClientGetTerritory() == -2) return true;
    return MissionCliGetDistrictRegion() == 1 && ((MsCliRow()->flags & 0x40000) || kind == 6);
}
bool MissionCliIsChapterFive() { return MissionRuleIsChapterFive(MsCliRow()->chapter); }
bool MissionCliIsLoginKindSpecial() {
    return MissionRuleIsTerritorySpecial((int32_t)NetGameClientGetAccountTerritory());
}
bool MissionCliTestMapRule() {
    const ConstMissionClientData* row = MsCliRow();
    return MissionRuleTestMap((int32_t)NetGameClientGetTerritory(), Get()->map, row->kind, row->flags);
}
// Looks up the mission it is given, which need not be the current one.
uint32_t MissionCliGetGameType(uint32_t mission, uint32_t flag) {
    return MissionRuleGetGameType(flag, ConstMissionGetClientData(mission)->kind);
}

// --- Setters -------------------------------------------------------------------------------

void MissionCliSetCharacter(const uint8_t* record) { memcpy(Get()->characterAppearance, record, 16); }

void MissionCliSetCharacterName(const char16_t* name) {
    // The size passed is the capacity of the context's own buffer and bounds the copy.
    StrCopy(Get()->characterName, name, MS_CHARACTER_NAME_CHARS);
}

void MissionCliSetAccountName(const char16_t* name) { StrCopy(Get()->accountName, name, MS_ACCOUNT_NAME_CHARS); }

// --- Instance state messages ---------------------------------------------------------------

bool IMissionCli::OnInstanceLoad(const void* record) {
    // Checked before the context is touched, so a refused message leaves the previous state whole.
    if (!MsCliCheckLoad("MissionCliRecv199", record)) return false;
    MissionCliContext* context = Get();
    CMsCliIn in(record);
    MsCliStoreLoad(context, &in);
    MsCliApplyObserver(context, in.U32());
    // Set before ReadyCheck, so that the check sees this load.
    context->gameFlags |= MS_GAME_INSTANCE_LOADED;
    ReadyCheck(context);
    return true;
}

bool IMissionCli::OnInstanceLoadMap(const void* record) {
    if (!MsCliCheckLoad("MissionCliRecv1A4", record)) return false;
    CMsCliIn peek(record);
    // Skips player id, mission, map, district, district region and observer to reach the file id.
    // It is tested on a separate reader so that a refusal comes before anything is stored.
    for (int i = 0; i < 6; ++i) peek.U32();  // the six fields of every load
    if (!peek.U32()) return Refuse("MissionCliRecv1A4", "map file 0");  // no file has id 0
    MissionCliContext* context = Get();
    CMsCliIn in(record);
    MsCliStoreLoad(context, &in);
    uint32_t observer = in.U32();
    uint32_t fileId = in.U32();
    uint32_t x = in.U32(), y = in.U32();
    // Read and dropped: without this the heading would be taken from the plane's field.
    in.U32();  // the plane: the game view places the player by x and y
    uint32_t heading = in.U32();
    uint32_t spawn = in.U32();
    in.Str(context->characterName, MS_CHARACTER_NAME_CHARS, MS_CHARACTER_NAME_CHARS);
    MsCliSetServerTime(context, in.Bytes(8));
    // Comes after MsCliStoreLoad, whose mission and map it may copy as the played ones. The map
    // load is started last, with the context already describing the new instance.
    MsCliApplyObserver(context, observer);
    MapLoad(context, fileId, x, y, (uint8_t)heading, spawn, false);
    return true;
}

bool IMissionCli::OnPlayerFlags(const void* record) {
    MissionCliContext* context = Get();
    uint32_t flags = CMsCliIn(record).U32();
    // Clears just the three bits this message governs, so each message replaces them while the
    // observer and connected bits stay. A value of 5 sets the first and the game master bit and
    // leaves developer clear.
    context->playerFlags &= ~(PLAYER_FLAG_SERVER_BIT0 | PLAYER_FLAG_DEVELOPER | PLAYER_FLAG_GAME_MASTER);
    if (flags & 1) context->playerFlags |= PLAYER_FLAG_SERVER_BIT0;
    if (flags & 2) context->playerFlags |= PLAYER_FLAG_DEVELOPER;
    if (flags & 4) context->playerFlags |= PLAYER_FLAG_GAME_MASTER;
    if (MapPathMismatch()) {
        LogMsgA(LOG_ERROR,
                "Client pathing data out of sync with server.  You may observe your character 'warping' during "
                "movement.");
        AgentSetPathMismatch();
    }
    // Sent after the flags are stored, so a frame that asks the getters while handling it sees the
    // new values.
    FrameBroadcastMsg(MISSION_NOTIFY_PLAYER_FLAGS, nullptr, nullptr);
    return true;
}

bool IMissionCli::OnCharacterName(const void* record) {
    CMsCliIn(record).Str(Get()->characterName, MS_CHARACTER_NAME_CHARS, MS_CHARACTER_NAME_CHARS);
    return true;
}

bool IMissionCli::OnNoticeNumber(const void* record) {
    Get()->noticeNumber = CMsCliIn(record).U32();
    return true;
}

bool IMissionCli::OnCreateParam(const void* record) {
    ItemCliSetFileNotify();
    Get()->createParam = CMsCliIn(record).U32();
    return true;
}

bool IMissionCli::OnDistrict(const void* record) {
    uint32_t district = CMsCliIn(record).U32();
    Get()->district = (int32_t)district;
    // The number itself travels in the pointer argument; it is not an address and must not be
    // dereferenced.
    FrameBroadcastMsg(MISSION_NOTIFY_DISTRICT, (void*)(uintptr_t)district, nullptr);
    return true;
}

bool IMissionCli::OnServerStats(const void* record) {
    CMsCliIn in(record);
    // Read in a statement of its own because C++ does not fix the order in which call arguments
    // are evaluated; two reads inside the call could swap the values.
    uint32_t a = in.U32();
    NetGameClientSetServerStats(a, in.U32());
    return true;
}
