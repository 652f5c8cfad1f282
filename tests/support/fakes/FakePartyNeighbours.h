// Fakes of what the party client drives besides the agent views (FakeAgentView.h): UI
// broadcasts go to the call log as "Note(code,w0,w1,...)" with the payload's first words
// (FakePartyNoteWords(code) says how many; a row pointer is shown as "row"; result records
// as their code and text), chat lines as "Chat(type,text)", coded texts read "text:<id>"
// (with a formatted text's arguments after it), and the character client's player agents,
// the mission client's tournaments, tickets and mission come from tables the test fills.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "Game/Const/ConstMission.h"

struct MsgConn;

struct FakePartyNeighbourKnobs {
    std::map<uint32_t, uint32_t> playerAgents;  // CharCliPlayerGetAgentId; 0 when absent
    MsgConn* gameConn = nullptr;                // GcSrvGetConn
    std::set<uint32_t> tournaments;             // MissionCliTournGet answers non-null for these
    std::map<uint32_t, uint32_t> tickets;       // MissionCliTicketGetValue; 0 when absent
    uint32_t missionId = 880;                   // MissionCliGetMissionId
    ConstMissionClientData missionRow = {};     // ConstMissionGetClientData, for every mission
    std::function<void(uint32_t code, void* payload)> onNote;  // after the note is logged
};

extern FakePartyNeighbourKnobs g_fakePartyNeighbours;
