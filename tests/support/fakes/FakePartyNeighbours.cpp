// Fakes of the party client's other neighbours (FakePartyNeighbours.h); its notices and
// texts are in FakePartyBus.cpp.
#include "support/fakes/FakePartyNeighbours.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Comm/CommCli.h"
#include "Game/Const/ConstMission.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Party/Cli/PartyCliMission.h"
#include "support/CallLog.h"

FakePartyNeighbourKnobs g_fakePartyNeighbours;

uint32_t CharCliPlayerGetAgentId(uint32_t playerId) {
    // Looks up with find rather than the index operator, which would add an entry for each absent
    // player and change the test's table.
    auto found = g_fakePartyNeighbours.playerAgents.find(playerId);
    return found == g_fakePartyNeighbours.playerAgents.end() ? 0 : found->second;
}

MsgConn* GcSrvGetConn() { return g_fakePartyNeighbours.gameConn; }

void CommCliShowCodedMessage(uint32_t commType, const char16_t* codedText) {
    CallLogAdd("Chat(" + std::to_string(commType) + "," + CallLogUtf8(codedText) + ")");
}

// The same row serves every mission number, so a test that changes it changes it for all missions.
// The pointer leads into the knobs, not to a copy.
const ConstMissionClientData* ConstMissionGetClientData(uint32_t) { return &g_fakePartyNeighbours.missionRow; }

const MissionCliTourn* MissionCliTournGet(uint32_t index) {
    // The address of the knobs serves as a mark that the tournament exists. It may be compared
    // with null but not read through, as no tournament record lies behind it.
    return g_fakePartyNeighbours.tournaments.count(index) ? (const MissionCliTourn*)&g_fakePartyNeighbours : nullptr;
}

uint32_t MissionCliTicketGetValue(uint32_t key) {
    auto found = g_fakePartyNeighbours.tickets.find(key);
    // An absent ticket and one stored with value 0 give the same answer.
    return found == g_fakePartyNeighbours.tickets.end() ? 0 : found->second;
}

void MissionCliTournRefreshNotice() { CallLogAdd("MissionCliTournRefreshNotice()"); }

uint32_t MissionCliGetMissionId() { return g_fakePartyNeighbours.missionId; }
