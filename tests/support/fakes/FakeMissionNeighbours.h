// Fakes of what the mission client drives (FakeMissionNeighbours.cpp): the network client's
// requests, the download, the composite models' manifest files, the other clients' resets,
// the preferences it reads, the map and agent flags, the map's environment effects, the music
// and the UI broadcasts. Each call goes to
// the call log ("NetGameClientPlay(...)", "DownloadRequestFiles([16 17],3)", "AcctCliReset()",
// "FrameBroadcastMsg(0x10000098)"); the knobs below give the answers.
#pragma once

#include <cstdint>
#include <string>

struct MsgConn;

struct FakeMissionNeighbourKnobs {
    MsgConn* gameConn = nullptr;  // what GcSrvGetConn answers
    uint32_t mapLoadResult = 1;   // written to a map load's result
    bool holdingBack = false;     // DownloadIsHoldingBack
    int mapCreated = 0;
    int pathMismatch = 0;
    uint32_t language = 0;        // preference values 10 and 11
    uint32_t secondLanguage = 0;
    uint32_t guildValue = 0;
    uint32_t ownPartyId = 0;  // PartyCliGetOwnPartyId
    // Sees every UI broadcast with its payload, before the call log records it.
    void (*broadcast)(uint32_t msgId, void* p1) = nullptr;
    bool partyBattlePending = false;  // PartyCliIsBattlePending, PartyCliIsFormed, PartyCliIsLeader
    bool partyFormed = false;
    bool partyLeader = false;
    uint32_t agentTime = 0;  // AgentGetTime: the server-confirmed world's clock
};

extern FakeMissionNeighbourKnobs g_fakeMission;

// Runs the download listener last added (and not removed) as the download would once the
// requested files are in; false when none is registered.
bool FakeMissionCompleteDownload();
void FakeMissionReset();  // knobs to their defaults, no listener
