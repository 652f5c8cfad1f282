// Fakes of what the UI root's services read and tell below the frame system: the
// installation's and the account's territories, the game-master flag, and the language the
// network and mission clients are told (logged as "NetLanguage(n)", "MissionLanguage(n)",
// "MissionAudio(n)"; requested files as "Download(id)"; the friend list's
// "FriendGameEntered" and "FriendGameLeft"; the game root's map as "MapLoad(connect flags)",
// always taken, and "MapRelease").
#pragma once

#include <cstdint>

struct FakeUiKnobs {
    int32_t installTerritory = -1;      // InGetTerritory
    uint32_t accountTerritory = 0;      // NetGameClientGetAccountTerritory
    bool gameMaster = false;            // MissionCliIsGameMaster
    uint8_t reconnectAddress[24] = {};  // MissionCliGetReconnectInfo
    uint32_t map = 2;                   // MissionCliGetMap (MISSION_MAPS: none loaded)
    uint32_t missionKind = 0;           // MissionCliGetMissionKind
    uint32_t districtLanguage = 18;     // MissionCliGetDistrictRegion
    uint32_t territory = 0;             // NetGameClientGetTerritory
};

extern FakeUiKnobs g_fakeUi;

// Registers the string files of every language once per process (UiLanguageRegisterTextFiles),
// so coded texts of the windows resolve (to empty texts: the files are missing).
void FakeUiRegisterTextFilesOnce();
