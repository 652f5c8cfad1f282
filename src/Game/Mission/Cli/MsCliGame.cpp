// The game connection: requests for a mission or a redirect, the connection the answer names,
// transfers the server orders, map loads for the game view, the ready message, the end of
// play when the connection closes, and the reconnect record that lets a client that lost its
// connection rejoin the instance within ten minutes.
#include <cstring>
#include <numbers>

#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Map/Map.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Chat/Chat.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Comm/CommCli.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Lang/Lang.h"
#include "Game/Mission/Cli/MissionCliInt.h"
#include "Game/Mission/MissionRule.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Trade/Cli/TradeCli.h"

using namespace IMissionCli;

namespace {

constexpr uint32_t MS_RECONNECT_FILE_ID = 11;
constexpr float MS_RECONNECT_PERIOD_SECONDS = 60.0f;
constexpr uint32_t MS_CANCEL_REQUEST = 15;  // the network client's play transactions
constexpr uint32_t MS_CANCEL_CONNECT = 16;  // its game connection
constexpr uint32_t MS_RESULT_NO_INSTANCE = 20;
constexpr uint32_t MS_RESULT_CANCELLED = 1;
constexpr uint32_t MS_REASON_LOST = 7;
constexpr uint32_t MS_LANGUAGE_MAX = 10;

// Mission kinds whose instances are reached as destinations of kind 1.
bool MsCliIsDestinationKind(uint32_t kind) { return kind == 2 || kind == 14 || kind == 18; }

// Lays the address out in the 24-byte form used by transfers and the connection record: family at
// 0, port at 2, address at 4 and the filler from 8, with the numbers stored lowest byte first.
// MsCliDataToAddr is the exact reverse, so the two must change together.
void MsCliAddrToData(const ExeAddr& address, uint8_t data[24]) {
    ByteStoreLe16(data, address.family);
    ByteStoreLe16(data + 2, address.port);
    ByteStoreLe32(data + 4, address.address);
    memcpy(data + 8, address.zero, sizeof(address.zero));
}

ExeAddr MsCliDataToAddr(const uint8_t data[24]) {
    ExeAddr address = {};
    address.family = ByteLoadLe16(data);
    address.port = ByteLoadLe16(data + 2);
    address.address = ByteLoadLe32(data + 4);
    memcpy(address.zero, data + 8, sizeof(address.zero));
    return address;
}

// --- Reconnect record ------------------------------------------------------------------------

bool MsCliReadReconnect(MsConnRecord* conn, uint8_t appearance[16]) {
    uint32_t error = 0;
    // A record that was never written or has been deleted fails here, which is an ordinary outcome
    // and not logged.
    HFile file = FileOpenId(MS_RECONNECT_FILE_ID, FILE_OPEN_READ, &error);
    if (!file) return false;
    uint32_t bytes = 0;
    const void* data = FileLockData(file, &bytes);
    // The build and the current minute go in with the bytes, because a record is judged by both
    // its build and its age. If this yields false, the caller must not use conn or appearance.
    bool valid = data && MsCliReconnectDecode((const uint8_t*)data, bytes, BuildGetId(), TimeGetMinutes(), conn,
                                              appearance);
    // The data is released before its file handle closes, and this runs for a rejected record too.
    if (data) FileUnlockData(file, data);
    HandleClose(HandleOf(file));
    return valid;
}

void MsCliWriteReconnect(MissionCliContext* context) {
    // A record is kept only for a connection with a destination kind, and only until the game is
    // reported ready. Otherwise an earlier record is deleted, so a stale one cannot lead back into
    // the wrong instance.
    if (!context->conn.destinationKind || (context->gameFlags & MS_GAME_READY)) {
        MissionCliDeleteReconnectRecord();
        return;
    }
    uint8_t image[MS_RECONNECT_BYTES];
    MsCliReconnectEncode(context->conn, context->characterAppearance, BuildGetId(), TimeGetMinutes(), image);
    char16_t path[3];
    MakeArchiveFilePath(MS_RECONNECT_FILE_ID, path);
    uint32_t error = 0;
    // If the file cannot be opened, the write is skipped without an error; the timer tries again
    // at its next turn.
    if (HFile file = FileOpen(path, FILE_OPEN_WRITE, &error)) {
        FileWrite(file, image, sizeof(image));
        HandleClose(HandleOf(file));
    }
}

void MsCliOnReconnectTimer(const EventRecord*, const void*) {
    MissionCliContext* context = Find();
    // Leaving here without adding the timer again ends the cycle, once the context is gone or the
    // flag has been cleared.
    if (!context || !(context->gameFlags & MS_GAME_RECONNECT_TIMER)) return;
    MsCliWriteReconnect(context);
    // The handler adds itself anew after each write, which renews the record's time every 60
    // seconds while play goes on.
    EventTimerAdd(MS_RECONNECT_PERIOD_SECONDS, MsCliOnReconnectTimer, 0);
}

// --- Connecting ------------------------------------------------------------------------------

void MsCliConnect(MissionCliContext* context, const MsConnRecord& target, uint32_t report) {
    // True when the target is the mission the player already stands in, as an outpost with a map
    // loaded, and the destination kind is 1.
    uint32_t fromOwnOutpost = MapIsCreated() && target.mission == context->mission &&
                              context->map == MISSION_MAP_OUTPOST && target.destinationKind == 1;
    MissionCliConnecting note = {target.mission, fromOwnOutpost, report};
    FrameBroadcastMsg(MISSION_NOTIFY_CONNECTING, &note, nullptr);
    // Stays set until MsCliOnConnectResult clears it; meanwhile OnTransfer queues a new target
    // instead of connecting twice.
    context->gameFlags |= MS_GAME_CONNECT_PENDING;
    context->conn = target;
    // Taken fresh at the moment of connecting, replacing whatever the target carried.
    context->conn.guildValue = GuildCliGetMaxValue();
    EventContextSetMission(target.mission);
    ExeAddr address = MsCliDataToAddr(target.data);
    NetGameClientConnectGame(target.serverValue, target.mission, &address, target.connectionValue,
                             context->conn.guildValue, target.requestFlag);
}

// Sends whatever context->request holds, which lets MissionCliRetryRequest repeat the last request
// without its arguments.
void MsCliRequest(MissionCliContext* context) {
    const MsRequest& r = context->request;
    // A redirect has no 16 bytes of data of its own, so zeros take their place.
    const uint8_t zero[16] = {};
    switch (r.kind) {
        case MS_REQUEST_RETURN: NetGameClientRequestReturn(); break;
        case MS_REQUEST_MISSION:
            NetGameClientPlay((int32_t)r.first, 0, 0, NET_TERRITORY_CURRENT, context->characterName,
                              context->characterAppearance, r.data, (uint32_t)-1);
            break;
        case MS_REQUEST_REDIRECT:
            NetGameClientPlay((int32_t)r.first, r.mission, r.district, r.territory, context->characterName,
                              context->characterAppearance, zero, r.extra);
            break;
        // With no request stored, it leaves before the pending flag is set, as no answer would
        // come to clear it.
        default: return;
    }
    context->gameFlags |= MS_GAME_REQUEST_PENDING;
}

void MsCliOnPlayResult(MissionCliContext* context, const NetPlayResult& result) {
    // Cleared before the answer is handled, because the fallback below can start a new request
    // that sets the pending flag again.
    context->gameFlags &= ~(MS_GAME_REQUEST_CANCEL_SENT | MS_GAME_REQUEST_PENDING);
    if (result.error && result.error != MS_RESULT_CANCELLED) ObserveAnswered(context);
    MsConnRecord target = {};
    MsCliAddrToData(result.address, target.data);
    switch (result.error) {
        case 0: {
            target.serverValue = result.serverValue;
            target.mission = result.mission;
            // The reply names the mission: one the tables do not know has no destination kind.
            if (result.mission < MISSIONS)
                target.destinationKind = MsCliIsDestinationKind(ConstMissionGetClientData(result.mission)->kind);
            else
                LogMsgA(LOG_ERROR, "MissionCliOnPlayResult: mission %u", result.mission);
            target.connectionValue = result.connectionValue;
            // The answer does not carry this flag; it comes from the request that is still stored.
            target.requestFlag = context->request.flag;
            MsCliConnect(context, target, 1);
            break;
        }
        case MS_RESULT_NO_INSTANCE: {
            const MsRequest& r = context->request;
            // Falls back to game type 1 with mission 0. That fallback is itself a redirect with
            // mission 0, so if it gets the same answer the condition fails and the requests do not
            // go round in a loop. The call overwrites context->request, and with it what r refers
            // to.
            if (r.kind == MS_REQUEST_MISSION || (r.kind == MS_REQUEST_REDIRECT && r.mission))
                MissionCliRedirect(1, 0, NET_TERRITORY_CURRENT, 0, (uint32_t)-1);
            break;
        }
        // A cancelled request ends quietly, with no result broadcast.
        case MS_RESULT_CANCELLED: break;
        default: {
            MissionCliResult note = {result.error, {}, result.district};
            memcpy(note.data, target.data, sizeof(note.data));
            FrameBroadcastMsg(MISSION_NOTIFY_RESULT, &note, nullptr);
            break;
        }
    }
}

void MsCliOnConnectResult(MissionCliContext* context, const NetGameConnectResult& result) {
    // Cleared first, since a queued transfer at the end may connect again and set the pending flag
    // anew.
    context->gameFlags &= ~(MS_GAME_CONNECT_CANCEL_SENT | MS_GAME_CONNECT_PENDING);
    if (result.error) ObserveAnswered(context);
    if (!result.error) {
        // EndPlay must have cleared the flag after the previous connection before a new one
        // succeeds.
        ASSERT_TEXT(!(context->playerFlags & PLAYER_FLAG_CONNECTED), "!(context->playerFlags & PLAYER_FLAG_CONNECTED)");
        context->playerFlags |= PLAYER_FLAG_CONNECTED;
        NetGameClientConnected();
        // A new instance: its guilds are announced again, so the last one's records and the
        // own guild's id and rank go.
        GuildCliForgetInstance();
        MissionCliFillSkillFiles();
    }
    // Sent for success and failure alike; error 0 means connected.
    MissionCliResult note = {result.error, {}, 0};
    MsCliAddrToData(result.address, note.data);
    FrameBroadcastMsg(MISSION_NOTIFY_RESULT, &note, nullptr);
    // A transfer that arrived during connecting starts now, whether this attempt succeeded or not.
    // ReadyCheck is left out on this path because the connection that counts is the next one, and
    // its own result will lead there.
    if (context->gameFlags & MS_GAME_TRANSFER_QUEUED) {
        context->gameFlags &= ~MS_GAME_TRANSFER_QUEUED;
        MsCliConnect(context, context->queued, 1);
    } else {
        context->gameFlags |= MS_GAME_CONNECT_ANSWERED;
        ReadyCheck(context);
    }
}

void MsCliOnClosed(MissionCliContext* context, uint32_t reason) {
    context->gameFlags |= MS_GAME_CONNECT_ANSWERED;
    // Only a lost connection with the timer running renews the record, giving the player the full
    // time to rejoin. A close for another reason removes it.
    if (reason == MS_REASON_LOST && (context->gameFlags & MS_GAME_RECONNECT_TIMER)) MsCliWriteReconnect(context);
    else MissionCliDeleteReconnectRecord();
    if (context->gameFlags & MS_GAME_RECONNECT_TIMER) {
        context->gameFlags &= ~MS_GAME_RECONNECT_TIMER;
        EventTimerRemove(MsCliOnReconnectTimer, 0);
    }
    // Listeners hear of the close before EndPlay resets the modules, so their state can still be
    // read.
    FrameBroadcastMsg(MISSION_NOTIFY_CLOSED, &reason, nullptr);
    if (context->playerFlags & PLAYER_FLAG_CONNECTED) EndPlay(context);
}

// Reads a number, or gives 0 when the payload is too short: at offset 0, four bytes are enough and
// three are not.
uint32_t MsCliLoad32(const uint8_t* payload, uint32_t bytes, uint32_t offset) {
    return offset + 4 <= bytes ? ByteLoadLe32(payload + offset) : 0;
}

// Application event 36: {u32 code, u32 target, u32 bytes, the network client's record}.
void MsCliOnAppEvent(const EventRecord* event, const void* payload) {
    MissionCliContext* context = Find();
    // The three leading numbers take 12 bytes, which must be there before they are read.
    if (!context || event->bytes < 12) return;
    const uint8_t* p = (const uint8_t*)payload;
    uint32_t code = ByteLoadLe32(p);
    uint32_t bytes = ByteLoadLe32(p + 8);
    // Subtracting is sound because the size is already known to be at least 12, whereas adding 12
    // to a large count could wrap. An event of 40 bytes leaves at most 28 for the record.
    if (bytes > event->bytes - 12) return;
    const uint8_t* record = p + 12;
    switch (code) {
        case NET_RESULT_PLAY: {
            if (bytes < sizeof(NetPlayResult)) return;
            NetPlayResult result;
            // Copied into a local because the payload need not be aligned for the structure.
            memcpy(&result, record, sizeof(result));
            MsCliOnPlayResult(context, result);
            break;
        }
        case NET_RESULT_GAME_CONNECT: {
            if (bytes < sizeof(NetGameConnectResult)) return;
            NetGameConnectResult result;
            memcpy(&result, record, sizeof(result));
            MsCliOnConnectResult(context, result);
            break;
        }
        case NET_RESULT_GAME_LOST: MsCliOnClosed(context, MsCliLoad32(record, bytes, 0)); break;
        default: break;
    }
}

// Turns a language above 10, or one the given check turns down, into 0. The range is tested first,
// so the check is not called with a number above 10.
uint32_t MsCliAcceptedLanguage(uint32_t language, bool (*allowed)(uint32_t)) {
    return language > MS_LANGUAGE_MAX || !allowed(language) ? 0 : language;
}

}  // namespace

// --- Shared steps ----------------------------------------------------------------------------

void IMissionCli::ReadyCheck(MissionCliContext* context) {
    // Both conditions can come about in either order, so each place that sets one calls
    // ReadyCheck, and the later of the two gets through.
    const uint32_t both = MS_GAME_CONNECT_ANSWERED | MS_GAME_INSTANCE_LOADED;
    if ((context->gameFlags & both) != both) return;
    // Once the game is reported ready the answer is the ready message. Before that, with the
    // instance loaded, the languages go out instead.
    if (context->gameFlags & MS_GAME_READY) {
        MissionCliSendReady();
        return;
    }
    MissionCliSendLanguages(MsCliAcceptedLanguage(PrGetValue(PREF_VALUE_LANGUAGE), ChatIsLanguageAllowed),
                  MsCliAcceptedLanguage(PrGetValue(PREF_VALUE_LANGUAGE_AUDIO), LangIsAvailable));
}

void IMissionCli::MapLoad(MissionCliContext* context, uint32_t fileId, uint32_t x, uint32_t y, uint8_t heading,
                          uint32_t spawn, bool move) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    // The listener that loads the map writes nonzero here. If none does, the load counts as
    // failed.
    uint32_t result = 0;
    // A heading of 255 is a full circle, so 51 becomes a fifth of it, about 1.257 radians.
    const float angle = heading * 2.0f * std::numbers::pi_v<float> / 255.0f;
    MissionCliMapLoad note = {path, context->mission, context->map, x, y, angle, spawn, &result};
    FrameBroadcastMsg(MISSION_NOTIFY_MAP_LOAD, &note, nullptr);
    if (result) {
        // Only a move is answered with an acceptance; for other loads a success sends nothing from
        // here.
        if (move) {
            uint8_t id[16];
            NetGameClientGetGuid(id);
            MissionCliSendMapAccepted(id);
        }
        return;
    }
    // The file may be damaged: without it the next request downloads it again.
    uint32_t lowest = 0, highest = 0;
    // A file can be known under two ids, so both ends of the range are deleted, and just once when
    // they are equal. An id of 0 means there is nothing to delete.
    FileGetIdRange(nullptr, fileId, &lowest, &highest);
    if (lowest) FileDelete(nullptr, lowest);
    if (highest && highest != lowest) FileDelete(nullptr, highest);
    MissionCliSendMapFailed();
}

// Puts the mission client and the modules tied to the game connection back to their starting
// state. The connected flag goes last, and callers test it first, so play is not ended twice.
void IMissionCli::EndPlay(MissionCliContext* context) {
    MissionCliManifestStop();
    MissionCliReset();
    AcctCliReset();
    CiCliReset();
    CommCliReset();
    PartyCliReset();
    CharCliReset();
    ItemCliReset();
    GuildCliReset();
    TradeCliReset();
    context->playerFlags &= ~PLAYER_FLAG_CONNECTED;
}

// --- Lifecycle -------------------------------------------------------------------------------

void MissionCliStartup() { EventAddHandler(EVENT_APP, MsCliOnAppEvent, 0); }

void MissionCliShutdown() {
    // Removed first, so that no late network result starts a connection while things are being
    // taken down.
    EventRemoveHandler(EVENT_APP, MsCliOnAppEvent);
    MissionCliContext* context = Get();
    if (context->playerFlags & PLAYER_FLAG_CONNECTED) {
        // As a close: the timer goes and play ends, with no record kept.
        if (context->gameFlags & MS_GAME_RECONNECT_TIMER) {
            context->gameFlags &= ~MS_GAME_RECONNECT_TIMER;
            EventTimerRemove(MsCliOnReconnectTimer, 0);
        }
        EndPlay(context);
    }
    // Also done when not connected, so a normal exit leaves no record to rejoin from.
    MissionCliDeleteReconnectRecord();
}

// --- Requests --------------------------------------------------------------------------------

void MissionCliRequestReturn(uint32_t flag) {
    MissionCliContext* context = Get();
    // Starts from an empty request, so that no field of an earlier one reaches a retry or the
    // handling of the answer.
    context->request = MsRequest{};
    context->request.kind = MS_REQUEST_RETURN;
    context->request.flag = flag;
    MsCliRequest(context);
}

void MissionCliRequestMission(uint32_t mission, const uint8_t data[16]) {
    MissionCliContext* context = Get();
    context->request = MsRequest{};
    context->request.kind = MS_REQUEST_MISSION;
    context->request.first = mission;
    // Copied, so the caller's buffer need not outlive the call while the request may be sent
    // again.
    memcpy(context->request.data, data, 16);
    MsCliRequest(context);
}

void MissionCliRedirect(uint32_t gameType, uint32_t mission, int32_t territory, uint32_t district, uint32_t extra) {
    // The game type is in the low five bits, so 0x21 is checked as type 1; the whole value, upper
    // bits included, is what gets sent. The log line comes first so that the values are on record
    // when the assertion fires.
    if ((gameType & 31) >= GAME_TYPES) {
        LogMsgA(LOG_ERROR, "RedirectMission: %d %08x", (int32_t)mission, gameType);
        ASSERT_TEXT((gameType & 31) < GAME_TYPES, "gameType < GAME_TYPES");
    }
    MissionCliContext* context = Get();
    context->request = MsRequest{};
    context->request.kind = MS_REQUEST_REDIRECT;
    context->request.first = gameType;
    context->request.mission = mission;
    context->request.territory = territory;
    context->request.district = district;
    context->request.extra = extra;
    MsCliRequest(context);
}

// Needs an earlier request; without one MsCliRequest does nothing.
void MissionCliRetryRequest() { MsCliRequest(Get()); }

// Skips the request step and connects straight from the stored record. False means there was no
// usable record and nothing has been changed.
bool MissionCliReconnect() {
    MsConnRecord conn;
    uint8_t appearance[16];
    if (!MsCliReadReconnect(&conn, appearance)) return false;
    // Must come before MsCliConnect, which reads the guild value that is sent along.
    GuildCliReset();
    MsCliConnect(Get(), conn, 0);
    return true;
}

void MissionCliCancelConnect() {
    MissionCliContext* context = Get();
    // The second flag ensures that repeated calls cancel the same attempt only once; the result
    // clears both flags.
    if ((context->gameFlags & MS_GAME_CONNECT_PENDING) && !(context->gameFlags & MS_GAME_CONNECT_CANCEL_SENT)) {
        context->gameFlags |= MS_GAME_CONNECT_CANCEL_SENT;
        NetGameClientCancel(MS_CANCEL_CONNECT);
    }
    // Done even with nothing pending, so an established connection is closed too.
    NetGameClientCloseGame(0);
}

// Cancels a pending request and a pending connection, each at most once, but leaves an established
// connection open, unlike MissionCliCancelConnect.
void MissionCliCancelAll() {
    MissionCliContext* context = Get();
    if ((context->gameFlags & MS_GAME_REQUEST_PENDING) && !(context->gameFlags & MS_GAME_REQUEST_CANCEL_SENT)) {
        context->gameFlags |= MS_GAME_REQUEST_CANCEL_SENT;
        NetGameClientCancel(MS_CANCEL_REQUEST);
    }
    if ((context->gameFlags & MS_GAME_CONNECT_PENDING) && !(context->gameFlags & MS_GAME_CONNECT_CANCEL_SENT)) {
        context->gameFlags |= MS_GAME_CONNECT_CANCEL_SENT;
        NetGameClientCancel(MS_CANCEL_CONNECT);
    }
}

void MissionCliDeleteReconnectRecord() { FileDelete(nullptr, MS_RECONNECT_FILE_ID); }

bool MissionCliReconnectRecordMatches(const uint8_t appearance[16]) {
    MsConnRecord conn;
    uint8_t stored[16];
    // The comparison runs only after a successful read, since stored is not filled otherwise.
    return MsCliReadReconnect(&conn, stored) && !memcmp(stored, appearance, 16);
}

// Gives the stored address bytes, or 24 zeros when there is no valid record.
void MissionCliGetReconnectInfo(uint8_t out[24]) {
    MsConnRecord conn;
    uint8_t appearance[16];
    if (MsCliReadReconnect(&conn, appearance)) memcpy(out, conn.data, 24);
    else memset(out, 0, 24);
}

void MissionCliGetMissionInfo(uint8_t out[24]) { memcpy(out, Get()->conn.data, 24); }

// --- Messages --------------------------------------------------------------------------------

bool IMissionCli::OnGameReady(const void*) {
    MissionCliContext* context = Get();
    // The message stands for both steps. If the connection has not been answered yet, ReadyCheck
    // does nothing now and MsCliOnConnectResult brings it about later.
    context->gameFlags |= MS_GAME_READY | MS_GAME_INSTANCE_LOADED;
    ReadyCheck(context);
    return true;
}

bool IMissionCli::OnReconnectStart(const void*) {
    MissionCliContext* context = Get();
    if (context->map == MISSION_MAP_OUTPOST && !(context->playerFlags & PLAYER_FLAG_OBSERVER))
        ManifestPrefetch(context);
    // A second start re-arms one timer, not two.
    if (context->gameFlags & MS_GAME_RECONNECT_TIMER) EventTimerRemove(MsCliOnReconnectTimer, 0);
    context->gameFlags |= MS_GAME_RECONNECT_TIMER;
    // Written at once, so that a connection lost within the first 60 seconds can be rejoined as
    // well.
    MsCliWriteReconnect(context);
    EventTimerAdd(MS_RECONNECT_PERIOD_SECONDS, MsCliOnReconnectTimer, 0);
    return true;
}

bool IMissionCli::OnErrorRedirect(const void* record) {
    uint32_t mission = CMsCliIn(record).U32();
    // Checked before the mission is looked up in the tables, which hold nothing from MISSIONS
    // upwards.
    if (mission >= MISSIONS) return Refuse("MissionCliRecv191", "mission %u", mission);
    uint32_t flag = MsCliIsDestinationKind(ConstMissionGetClientData(mission)->kind);
    uint32_t gameType = MissionCliGetGameType(mission, flag);
    // No game type fits this mission and destination kind, so the message fails here instead of
    // reaching the assertion in MissionCliRedirect.
    if (gameType >= GAME_TYPES) {
        LogMsgA(LOG_ERROR, "OnErrorRedirect: ms%d mp%d", (int32_t)mission, (int32_t)flag);
        return false;
    }
    MissionCliRedirect(gameType, mission, NET_TERRITORY_CURRENT, 0, (uint32_t)-1);
    return true;
}

bool IMissionCli::OnMapMove(const void* record) {
    MissionCliContext* context = Get();
    CMsCliIn in(record);
    uint32_t fileId = in.U32();
    if (!fileId) return Refuse("MissionCliRecv195", "map file 0");  // no file has id 0
    uint32_t x = in.U32(), y = in.U32();
    in.U32();  // the plane
    uint32_t heading = in.U32();
    uint32_t spawn = in.U32();
    // Server time minus local time. The unsigned difference is turned into a signed one, so a
    // server clock 10 units behind gives -10.
    context->serverTimeOffset = (int64_t)(ByteLoadLe64(in.Bytes(8)) - TimeGetFileTime());
    MapLoad(context, fileId, x, y, (uint8_t)heading, spawn, true);
    return true;
}

bool IMissionCli::OnTransfer(const void* record) {
    MissionCliContext* context = Get();
    CMsCliIn in(record);
    MsConnRecord target = {};
    memcpy(target.data, in.Bytes(24), 24);
    target.serverValue = in.U32();
    // The byte is signed, so it is narrowed first and then widened: 0xff becomes -1 and not 255.
    int32_t territory = (int8_t)in.U32();
    target.mission = in.U32();
    target.destinationKind = in.U32();
    target.connectionValue = in.U32();
    NetGameClientSetTerritory(territory);
    // A connection attempt is still open, so the target waits for its result. There is room for
    // one, and a later transfer replaces the one waiting.
    if (context->gameFlags & MS_GAME_CONNECT_PENDING) {
        context->gameFlags |= MS_GAME_TRANSFER_QUEUED;
        context->queued = target;
        context->queued.guildValue = GuildCliGetMaxValue();
    } else {
        MsCliConnect(context, target, 1);
    }
    return true;
}
