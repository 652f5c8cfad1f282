#include "support/fakes/FakeUiNeighbours.h"

#include <cstring>
#include <string>

#include "Base/Os/Win32/Install/In.h"
#include "Engine/Event/Event.h"
#include "Game/Download/Download.h"
#include "Game/Composite/Composite.h"
#include "Game/Friend/Friend.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/UiLanguage.h"
#include "Net/FileCli/FileCli.h"
#include "support/CallLog.h"

FakeUiKnobs g_fakeUi;

int32_t InGetTerritory() { return g_fakeUi.installTerritory; }
uint32_t NetGameClientGetAccountTerritory() { return g_fakeUi.accountTerritory; }
bool MissionCliIsGameMaster() { return g_fakeUi.gameMaster; }
uint32_t MissionCliGetMap() { return g_fakeUi.map; }
uint32_t MissionCliGetMissionKind() { return g_fakeUi.missionKind; }
uint32_t MissionCliGetDistrictRegion() { return g_fakeUi.districtLanguage; }
uint32_t NetGameClientGetTerritory() { return g_fakeUi.territory; }
void MissionCliGetReconnectInfo(uint8_t out[24]) { memcpy(out, g_fakeUi.reconnectAddress, 24); }
void MissionCliGetMissionInfo(uint8_t out[24]) { memcpy(out, g_fakeUi.missionAddress, 24); }
void NetGameClientGetLatency(uint32_t* latest, uint32_t* average) {
    *latest = g_fakeUi.pingLatest;
    *average = g_fakeUi.pingAverage;
}
bool ItemCliValidate(uint32_t itemId) { return g_fakeUi.items.count(itemId) != 0; }
const ItemCliData* ItemCliGetData(uint32_t itemId) {
    auto found = g_fakeUi.items.find(itemId);
    return found == g_fakeUi.items.end() ? nullptr : &found->second;
}
void CpsSetSlotItem(HComposite, uint32_t slot, uint32_t itemId, uint32_t dyeColor) {
    CallLogAdd("CpsSetSlotItem(" + std::to_string(slot) + "," + std::to_string(itemId) + "," +
               std::to_string(dyeColor) + ")");
}
bool DownloadIsActive() { return g_fakeUi.downloadActive; }
void DownloadTrackBegin(bool, bool) { CallLogAdd("DownloadTrackBegin"); }
void DownloadTrackEnd() { CallLogAdd("DownloadTrackEnd"); }
void DownloadTrackGetBytes(uint32_t, const FileCliProgress&, uint32_t* bytes) { *bytes = g_fakeUi.downloadBytes; }
uint32_t FileCliGetProgress(FileCliProgress* progress) {
    *progress = {};
    return 0;
}

void NetGameClientSetLanguage(uint32_t language) { CallLogAdd("NetLanguage(" + std::to_string(language) + ")"); }
void MissionCliSetLanguage(uint32_t language) { CallLogAdd("MissionLanguage(" + std::to_string(language) + ")"); }
void MissionCliSetSecondLanguage(uint32_t language) { CallLogAdd("MissionAudio(" + std::to_string(language) + ")"); }

void DownloadRequestFiles(uint32_t count, const uint32_t* baseIds, uint32_t) {
    for (uint32_t i = 0; i < count; ++i) CallLogAdd("Download(" + std::to_string(baseIds[i]) + ")");
}

void FriendGameEntered() { CallLogAdd("FriendGameEntered"); }
void FriendGameLeft() { CallLogAdd("FriendGameLeft"); }

// The event recorder's password switch, which the edit boxes compiled in reach; no window here
// holds one.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

// The event loop's quit (the restart box after a restart), logged as "EventQuit".
void EventQuit() { CallLogAdd("EventQuit"); }

void FakeUiRegisterTextFilesOnce() {
    static bool registered = (UiLanguageRegisterTextFiles(), true);
    (void)registered;
}
