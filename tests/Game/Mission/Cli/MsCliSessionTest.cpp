#include "Game/Mission/Cli/MissionCli.h"

#include <gtest/gtest.h>

#include "Engine/Frame/Frame.h"
#include "Game/AgentView/AvManager.h"
#include "Game/Char/Cli/CharCli.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Game/Const/ConstMission.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "support/FakeGameMsg.h"
#include "support/FakeGameServer.h"
#include "support/InChild.h"
#include "support/fakes/FakeAppEvents.h"

// The mission client on the real network client, message layer and sockets against the
// scripted game server on loopback: a mission request's answer becomes a connection, an
// instance load a map the game view (a test frame) takes, the ready message goes out, and a
// closed connection ends play.

namespace {

uint32_t s_mapLoads = 0;

// The game view's part: takes every map it is offered.
void TestView(const FrameMsgHdr* hdr, void* p1, void*) {
    if (hdr->msgId != MISSION_NOTIFY_MAP_LOAD) return;
    MissionCliMapLoad* load = (MissionCliMapLoad*)p1;
    ++s_mapLoads;
    *load->result = 1;
}

uint32_t DestinationMission() {
    for (uint32_t m = 0; m < MISSIONS; ++m) {
        uint32_t kind = ConstMissionGetClientData(m)->kind;
        if (kind == 2 || kind == 14 || kind == 18) return m;
    }
    return MISSIONS;
}

}  // namespace

TEST(MissionCliSession, EntersAMapAndLeavesIt) {
    EXPECT_IN_CHILD({
        FakeGameServer server;
        FrameTestCoreStart();
        FrameSubscribeMsg(FrameCreate(0, 0, 0, TestView, nullptr, nullptr), MISSION_NOTIFY_MAP_LOAD);
        PrSetMappingProc(UiPrefGetValueTable);
        PrInitialize();
        PrSetValue(PREF_VALUE_LANGUAGE, 17);       // a language past 10: sent as 0
        PrSetValue(PREF_VALUE_LANGUAGE_AUDIO, 2);  // available: kept
        MissionCliStartup();
        uint32_t mission = DestinationMission();
        ASSERT_LT(mission, MISSIONS);

        const uint8_t data[16] = {};
        MissionCliSetCharacterName(u"Thorn");
        MissionCliRequestMission(mission, data);
        NetPlayResult play = {};
        play.serverValue = 70;
        play.mission = mission;
        play.address = server.Address();
        play.connectionValue = 71;
        server.InjectResult(NET_RESULT_PLAY, play);
        ASSERT_TRUE(server.AcceptConnect());
        EXPECT_TRUE(MissionCliIsConnected());
        EXPECT_FALSE(MissionCliIsRedirectPending());

        ASSERT_TRUE(server.Send(0x1a4, {9u, mission, MISSION_MAP_OUTPOST, 2u, 1u, 0u, 5000u, 0u, 0u, 0u, 0u, 0u,
                                        u"Thorn", FakeGameBytes(std::string(8, '\0'))}));
        ASSERT_TRUE(server.Send(0x199, {9u, mission, MISSION_MAP_OUTPOST, 2u, 1u, 0u}));
        FakeGameMessage sent;
        ASSERT_TRUE(server.RecvId(0x91, &sent));
        EXPECT_EQ(sent.fields, (FakeGameFields{0u, 2u}));
        EXPECT_EQ(s_mapLoads, 1u);
        EXPECT_EQ(MissionCliGetMissionId(), mission);
        EXPECT_EQ(MissionCliGetPlayerId(), 9u);

        uint32_t reason = NET_ERROR_CONNECTION_LOST;
        server.InjectResult(NET_RESULT_GAME_LOST, reason);
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_GAME_LOST));
        EXPECT_FALSE(MissionCliIsConnected());
        EXPECT_EQ(MissionCliGetMissionId(), MISSIONS);
        EXPECT_EQ(MissionCliGetPlayedMissionId(), mission);
        MissionCliShutdown();
        FrameTestCoreStop();
    });
}

// The player id of an instance load is what the character client later grows its player
// table to, whenever the controlled agent is asked for: an id no player can have is refused
// with its load, and the messages and calls that ask for the controlled agent afterwards
// find the id of the last load that was taken.
TEST(MissionCliSession, AnInstanceLoadOfNoPlayerIdLeavesTheLastOne) {
    EXPECT_IN_CHILD({
        FakeGameServer server;  // the game modules' tables and contexts, current here
        const FakeGameValue fileTime = FakeGameBytes(std::string(8, '\0'));
        FakeGameConn first;
        ASSERT_TRUE(first.Receive(0x199, {9u, 10u, MISSION_MAP_OUTPOST, 0u, 0u, 0u}));
        for (uint32_t playerId : {0x30000009u, 0x10000u}) {
            SCOPED_TRACE(playerId);
            FakeGameConn bad, badMap;  // each refusal closes its connection
            EXPECT_FALSE(bad.Receive(0x199, {playerId, 10u, MISSION_MAP_OUTPOST, 0u, 0u, 0u}));
            EXPECT_FALSE(badMap.Receive(0x1a4, {playerId, 10u, MISSION_MAP_OUTPOST, 0u, 0u, 0u, 4321u, 0u, 0u, 0u,
                                                0u, 0u, u"", fileTime}));
        }
        EXPECT_EQ(MissionCliGetPlayerId(), 9u);
        const struct {
            uint32_t id;
            FakeGameFields fields;
        } after[] = {
            {0x5c, {3u, 4u, 5u}},  // forwarded when it names the controlled agent
            {0xbe, {3u}},          // the observer's view, noted when the controlled agent
            {0xd6, {1u, 2u, 0u}},  // a skill replaced on the controlled agent's bar
            {0xe4, {3u, 1u, 2u}},  // ignored for the controlled agent
        };
        FakeGameConn conn;
        for (const auto& m : after) EXPECT_TRUE(conn.Receive(m.id, m.fields)) << m.id;
        EXPECT_EQ(CharCliAgentGetControlled(), 0u);  // player 9 has no agent yet
        EXPECT_NE(CharCliAgentGetName(3), nullptr);
        AvSetFocusAgent(3);  // asks for the own player's agent by the stored id
    });
}
