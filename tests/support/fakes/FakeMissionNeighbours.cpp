// Fakes of the mission client's neighbours (FakeMissionNeighbours.h).
#include "support/fakes/FakeMissionNeighbours.h"

#include <cstdio>

#include "Base/Rtl/Array.h"
#include "Engine/Agent/AgApi.h"
#include "Base/Rtl/Exe/File.h"
#include "Engine/Frame/Frame.h"
#include "Game/AgentView/AgentView.h"
#include "Engine/Map/Map.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Comm/CommCli.h"
#include "Game/Composite/Composite.h"
#include "Game/Download/Download.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "support/fakes/FakeCallArgs.h"

using namespace IFakeCall;

FakeMissionNeighbourKnobs g_fakeMission;

namespace {

// One slot, not a list: a second DownloadAddListener replaces the first, and only the last one
// added can be run.
DownloadListener s_listener = nullptr;

// Lower case with a 0x prefix, as in 0x10000098, except that zero prints as a bare 0.
std::string Hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof(text), "%#x", value);
    return text;
}

}  // namespace

// This also drops the connection and the broadcast hook, since both are knobs. The call log is not
// touched here.
void FakeMissionReset() {
    g_fakeMission = {};
    s_listener = nullptr;
}

// The listener is copied out and the slot emptied before it runs, because the listener may itself
// call DownloadAddListener for a next download; emptying the slot afterwards would lose that one.
// Each registration therefore runs at most once.
bool FakeMissionCompleteDownload() {
    DownloadListener listener = s_listener;
    if (!listener) return false;
    s_listener = nullptr;
    listener();
    return true;
}

// --- Network client ------------------------------------------------------------------------

MsgConn* GcSrvGetConn() { return g_fakeMission.gameConn; }

// The requests to the network client are logged and answered with 1, so the caller takes them as
// started and nothing follows by itself. The extra value is passed to the log as signed:
// 0xFFFFFFFF goes in as -1.
uint32_t NetGameClientPlay(int32_t gameType, uint32_t mission, uint32_t district, int32_t territory,
                           const char16_t* characterName, const uint8_t characterId[16], const uint8_t destination[16],
                           uint32_t extra) {
    Call("NetGameClientPlay", Arg(gameType), Arg(mission), Arg(district), Arg(territory), Arg(characterName),
         Bytes(characterId, 16), Bytes(destination, 16), Arg((int32_t)extra));
    return 1;
}
uint32_t NetGameClientRequestReturn() {
    Call("NetGameClientRequestReturn");
    return 1;
}
// Of the address the log takes the first 8 bytes, so these have to be filled in for the line to be
// predictable.
uint32_t NetGameClientConnectGame(uint32_t serverValue, uint32_t mission, const ExeAddr* address,
                                  uint32_t connectionValue, uint32_t guildValue, uint32_t requestFlag) {
    Call("NetGameClientConnectGame", Arg(serverValue), Arg(mission), Bytes((const uint8_t*)address, 8),
         Arg(connectionValue), Arg(guildValue), Arg(requestFlag));
    return 1;
}
void NetGameClientCancel(uint32_t mode) { Call("NetGameClientCancel", Arg(mode)); }
void NetGameClientCloseGame(int32_t reason) { Call("NetGameClientCloseGame", Arg(reason)); }
void NetGameClientConnected() {}
// A fixed pattern, a0, a1 and so on up to af, which a test can recognise wherever the bytes turn
// up later. The call itself is not logged.
void NetGameClientGetGuid(uint8_t out[16]) {
    for (uint32_t i = 0; i < 16; ++i) out[i] = (uint8_t)(0xa0 + i);
}
void NetGameClientSetTerritory(int32_t territory) { Call("NetGameClientSetTerritory", Arg(territory)); }
void NetGameClientSetServerStats(uint32_t a, uint32_t b) { Call("NetGameClientSetServerStats", Arg(a), Arg(b)); }
// Both territory queries stay 0 whatever NetGameClientSetTerritory was given, as that call is only
// logged.
uint32_t NetGameClientGetTerritory() { return 0; }
uint32_t NetGameClientGetAccountTerritory() { return 0; }

// --- Download and composite models ---------------------------------------------------------

void DownloadRequestFiles(uint32_t count, const uint32_t* baseIds, uint32_t flags) {
    Call("DownloadRequestFiles", Words(baseIds, count), Arg(flags));
}
void DownloadClearRequests() { Call("DownloadClearRequests"); }
// Adding a listener never runs it, whatever atCompletion says; that flag is only logged. The
// listener waits for FakeMissionCompleteDownload.
void DownloadAddListener(DownloadListener callback, bool atCompletion) {
    Call("DownloadAddListener", Arg((uint32_t)atCompletion));
    s_listener = callback;
}
void DownloadRemoveListener(DownloadListener callback) {
    Call("DownloadRemoveListener");
    // Removing a callback other than the registered one is logged but leaves the registered one in
    // place.
    if (s_listener == callback) s_listener = nullptr;
}
bool DownloadIsHoldingBack() { return g_fakeMission.holdingBack; }

// A composite id's part file is the id plus 1000; every known model adds 9999.
void CpsAddManifestFiles(uint32_t count, const uint32_t* ids, Array<uint32_t>* files) {
    for (uint32_t i = 0; i < count; ++i) files->Add(ids[i] + 1000);
}
void CpsAddAllManifestFiles(Array<uint32_t>* files) { files->Add(9999); }

// --- The other clients ---------------------------------------------------------------------

void AcctCliReset() { Call("AcctCliReset"); }
void CiCliReset() { Call("CiCliReset"); }
void CommCliReset() { Call("CommCliReset"); }
void PartyCliReset() { Call("PartyCliReset"); }
bool PartyCliIsBattlePending() { return g_fakeMission.partyBattlePending; }
bool PartyCliIsFormed() { return g_fakeMission.partyFormed; }
bool PartyCliIsLeader() { return g_fakeMission.partyLeader; }
void CharCliReset() { Call("CharCliReset"); }
void ItemCliReset() { Call("ItemCliReset"); }
void ItemCliSetFileNotify() { Call("ItemCliSetFileNotify"); }
void GuildCliReset() { Call("GuildCliReset"); }
void GuildCliClearOwnGuild() { Call("GuildCliClearOwnGuild"); }
void GuildCliForgetInstance() { Call("GuildCliForgetInstance"); }
uint32_t GuildCliGetMaxValue() { return g_fakeMission.guildValue; }
void TradeCliReset() { Call("TradeCliReset"); }

// --- Preferences, map, agents, frames ------------------------------------------------------

uint32_t PrGetValue(uint32_t pref) {
    if (pref == PREF_VALUE_LANGUAGE) return g_fakeMission.language;
    if (pref == PREF_VALUE_LANGUAGE_AUDIO) return g_fakeMission.secondLanguage;
    return 0;
}
int MapIsCreated() { return g_fakeMission.mapCreated; }
int MapPathMismatch() { return g_fakeMission.pathMismatch; }
void AgentSetPathMismatch() { Call("AgentSetPathMismatch"); }
uint32_t AgentGetTime() { return g_fakeMission.agentTime; }

void MapEnvFade(uint32_t a, uint32_t b, float seconds) { Call("MapEnvFade", Arg(a), Arg(b), Arg(seconds)); }
// The log shows file ids instead of the encoded paths: each path is turned back into its id and
// the six are joined by spaces, as in [1 2 3 4 5 6]. Exactly six entries are read.
void MapEnvFireworksStart(const char16_t* const paths[6], uint32_t mode) {
    std::string ids;
    for (uint32_t i = 0; i < 6; ++i) ids += (i ? " " : "") + std::to_string(ExtractArchiveFileId(paths[i], nullptr));
    Call("MapEnvFireworksStart", "[" + ids + "]", Arg(mode));
}
void MapEnvFireworksStop() { Call("MapEnvFireworksStop"); }
void AvMusicSet(uint32_t music) { Call("AvMusicSet", Arg(music)); }
uint32_t PartyCliGetOwnPartyId() { return g_fakeMission.ownPartyId; }

// The message id decides how p1 is read, so p1 must point to the structure that belongs to the id.
// A message whose payload a test wants to see in the log needs a branch of its own here.
void FrameBroadcastMsg(uint32_t msgId, void* p1, void*) {
    // The hook runs before the map load result is written. A hook that changes mapLoadResult thus
    // affects this very load, while a value it writes through the payload's result pointer is
    // overwritten below.
    if (g_fakeMission.broadcast) g_fakeMission.broadcast(msgId, p1);
    if (msgId == MISSION_NOTIFY_MAP_LOAD) {
        // The sender reads its answer from this pointer once the broadcast returns, so result must
        // point to a writable value.
        MissionCliMapLoad* load = (MissionCliMapLoad*)p1;
        *load->result = g_fakeMission.mapLoadResult;
        Call("FrameBroadcastMsg", Hex(msgId), Arg(load->mission), Arg(load->map), Arg(load->x), Arg(load->y),
             Arg(load->heading), Arg(load->spawn));
    } else if (msgId == MISSION_NOTIFY_RESULT) {
        const MissionCliResult* result = (const MissionCliResult*)p1;
        Call("FrameBroadcastMsg", Hex(msgId), Arg(result->result), Arg(result->detail));
    } else if (msgId == MISSION_NOTIFY_CLOSED) {
        Call("FrameBroadcastMsg", Hex(msgId), Arg(*(const uint32_t*)p1));
    } else if (msgId == MISSION_NOTIFY_CONNECTING) {
        const MissionCliConnecting* note = (const MissionCliConnecting*)p1;
        Call("FrameBroadcastMsg", Hex(msgId), Arg(note->mission), Arg(note->fromOwnOutpost), Arg(note->report));
    } else if (msgId == 0x1000013d) {
        const MissionCliTournNotice* note = (const MissionCliTournNotice*)p1;
        // Only the presence of the text is logged, as 1 or 0, not its content.
        Call("FrameBroadcastMsg", Hex(msgId), Arg(note->code), Arg(note->tournament), Arg((uint32_t)(note->text != nullptr)));
    } else if (msgId == 0x10000161) {
        const MissionCliTournRoundNote* note = (const MissionCliTournRoundNote*)p1;
        Call("FrameBroadcastMsg", Hex(msgId), Arg(note->tournament), Arg(note->round));
    } else {
        // For other messages only the id is logged and p1 is not read, so it may be null.
        Call("FrameBroadcastMsg", Hex(msgId));
    }
}
