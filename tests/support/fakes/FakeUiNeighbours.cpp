#include "support/fakes/FakeUiNeighbours.h"

#include <cstring>
#include <string>

#include "Base/Os/Win32/Install/In.h"
#include "Engine/Event/Event.h"
#include "Game/Download/Download.h"
#include "Game/Friend/Friend.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/UiGameMap.h"
#include "Game/Ui/UiLanguage.h"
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

void NetGameClientSetLanguage(uint32_t language) { CallLogAdd("NetLanguage(" + std::to_string(language) + ")"); }
void MissionCliSetLanguage(uint32_t language) { CallLogAdd("MissionLanguage(" + std::to_string(language) + ")"); }
void MissionCliSetSecondLanguage(uint32_t language) { CallLogAdd("MissionAudio(" + std::to_string(language) + ")"); }

void DownloadRequestFiles(uint32_t count, const uint32_t* baseIds, uint32_t) {
    for (uint32_t i = 0; i < count; ++i) CallLogAdd("Download(" + std::to_string(baseIds[i]) + ")");
}

void FriendGameEntered() { CallLogAdd("FriendGameEntered"); }
void FriendGameLeft() { CallLogAdd("FriendGameLeft"); }

// The game root's map: every load is taken, with its connect flags.
bool UiGameMapLoad(MissionCliMapLoad* load, uint32_t* connectFlags) {
    CallLogAdd("MapLoad(" + std::to_string(load->spawn) + ")");
    *load->result = 1;
    *connectFlags = load->spawn;
    return true;
}
void UiGameMapRelease() { CallLogAdd("MapRelease"); }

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
