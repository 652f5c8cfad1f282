/*
 * Drives the mission client along its way into a game server: the request for a mission, the play
 * answer, the connection, the map and instance loads, the reconnect record and the close. Results
 * of the network layer come in through Result() and Closed(), server messages through a fake
 * connection's Receive(). What the client does in return is read from the call log and from the
 * messages it sent. Both are emptied when read, so a test takes them after each step to see that
 * step's effects alone. The order matters, since a play answer needs a request before it and a
 * connection result needs the play answer.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Mission/MissionRule.h"
#include "MissionCliFixture.h"

namespace {

using MissionCliGame = MissionCliFixture;

const uint8_t DATA16[16] = {0xd0, 0xd1, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7,
                            0xd8, 0xd9, 0xda, 0xdb, 0xdc, 0xdd, 0xde, 0xdf};

// Builds the answer to a play request. The values 70 and 71 are distinct so that they can be
// recognised as the first and fourth arguments of the connect call in the log.
NetPlayResult Play(uint32_t error, uint32_t mission) {
    NetPlayResult result = {};
    result.error = error;
    result.serverValue = 70;
    result.mission = mission;
    result.district = 4;
    result.address.family = EXE_ADDR_FAMILY_IPV4;
    // Port and address are stored in network byte order, so 6112, which is 0x17e0, appears in the
    // log as the bytes 17 e0 right after the family.
    result.address.port = htons(6112);
    result.address.address = htonl(0x7F000001);
    result.connectionValue = 71;
    return result;
}

NetGameConnectResult Connected(uint32_t error) {
    NetGameConnectResult result = {};
    result.error = error;
    return result;
}

// Compares just the start of each call, for tests that care that a call was made, or with which
// first argument, but not about the rest.
bool HasCall(const std::vector<std::string>& calls, const std::string& prefix) {
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

// A mission that a destination of kind 1 reaches (kind 2, 14 or 18), or MISSIONS.
uint32_t DestinationMission() {
    for (uint32_t m = 0; m < MISSIONS; ++m) {
        uint32_t kind = ConstMissionGetClientData(m)->kind;
        if (kind == 2 || kind == 14 || kind == 18) return m;
    }
    return MISSIONS;
}

}  // namespace

// The road into a map and out of it: request, answer, connection, load, ready, close.
TEST_F(MissionCliGame, EntersAMapAndLeavesIt) {
    uint32_t mission = DestinationMission();
    ASSERT_LT(mission, MISSIONS);
    g_fakeMission.guildValue = 12;
    g_fakeMission.language = 7;        // refused by the chat: 0
    g_fakeMission.secondLanguage = 7;  // available: kept
    MissionCliSetCharacterName(u"Thorn");
    MissionCliRequestMission(mission, DATA16);
    // The redirect counts as pending from the request on, before any answer has come.
    EXPECT_TRUE(MissionCliIsRedirectPending());
    std::vector<std::string> calls = CallLogTake();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].substr(0, 18), "NetGameClientPlay(");
    EXPECT_NE(calls[0].find(",Thorn,"), std::string::npos);
    EXPECT_NE(calls[0].find(",-1)"), std::string::npos);

    Result(NET_RESULT_PLAY, Play(0, mission));
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{
                                 "FrameBroadcastMsg(0x10000111," + std::to_string(mission) + ",0,1)",
                                 "NetGameClientConnectGame(70," + std::to_string(mission) + ",[020017e07f000001],71,12,0)"}));
    // Success completes the connection but starts no instance yet, so nothing is sent until the
    // loads below.
    Result(NET_RESULT_GAME_CONNECT, Connected(0));
    EXPECT_TRUE(MissionCliIsConnected());
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"GuildCliForgetInstance()", "FrameBroadcastMsg(0x10000112,0,0)"}));
    EXPECT_TRUE(Sent().empty());  // no instance yet

    ASSERT_TRUE(m_conn.Receive(0x1a4, {9u, mission, MISSION_MAP_OUTPOST, 2u, 1u, 0u, 5000u, 0x41200000u, 0x41a00000u,
                                       0u, 64u, 3u, u"Thorn", FakeGameBytes(std::string(8, '\0'))}));
    // The position is sent as float bits and logged as plain integers: 0x41200000, which is 10.0,
    // reads 1092616192. The facing is one byte scaled so that 255 is a full turn: 64 / 255 of 2 pi
    // is 1.57695639.
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"FrameBroadcastMsg(0x10000098," + std::to_string(mission) +
                                                       ",0,1092616192,1101004800,1.57695639,3)"}));
    EXPECT_TRUE(Sent().empty());  // a map load answers nothing; the instance load below does
    ASSERT_TRUE(Load(9, mission, MISSION_MAP_OUTPOST, 2, 1, 0));
    // The two languages set at the top: the first was refused and goes out as 0, the second was
    // kept as 7.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x91:0, 7"}));

    // The server starts the reconnect cycle; a lost connection keeps the record.
    ASSERT_TRUE(m_conn.Receive(0x18e, {}));
    // Drops what the message made the client send. The timer and the record are what matter from
    // here on.
    m_conn.Sent();
    EXPECT_EQ(FakeAppTimerCount(), 1u);
    CallLogTake();
    Closed(NET_ERROR_CONNECTION_LOST);
    // The close is broadcast before the other clients are reset, and the order of those resets is
    // fixed by this list.
    EXPECT_EQ(CallLogTake(),
              (std::vector<std::string>{"FrameBroadcastMsg(0x10000110,7)",
                                        "AcctCliReset()", "CiCliReset()", "CommCliReset()", "PartyCliReset()",
                                        "CharCliReset()", "ItemCliReset()", "GuildCliReset()", "TradeCliReset()"}));
    EXPECT_FALSE(MissionCliIsConnected());
    EXPECT_EQ(MissionCliGetMissionId(), MISSIONS);
    EXPECT_EQ(FakeAppTimerCount(), 0u);
    // The record belongs to a character: it matches while the current appearance is the one it was
    // written for.
    EXPECT_TRUE(MissionCliReconnectRecordMatches(MissionCliGetCharacterAppearance()));
    uint8_t info[24];
    MissionCliGetReconnectInfo(info);
    EXPECT_EQ(info[0], EXE_ADDR_FAMILY_IPV4);

    // It brings the player back to the same server.
    ASSERT_TRUE(MissionCliReconnect());
    calls = CallLogTake();
    EXPECT_EQ(calls[0], "GuildCliReset()");
    // 70 is the server value of the first play answer. It can come from the record alone, as no
    // new play request was made.
    EXPECT_TRUE(HasCall(calls, "NetGameClientConnectGame(70,"));
}

TEST_F(MissionCliGame, AnyOtherCloseDeletesTheRecord) {
    uint32_t mission = DestinationMission();
    ASSERT_LT(mission, MISSIONS);
    MissionCliRequestMission(mission, DATA16);
    Result(NET_RESULT_PLAY, Play(0, mission));
    Result(NET_RESULT_GAME_CONNECT, Connected(0));
    ASSERT_TRUE(m_conn.Receive(0x18e, {}));
    // A code other than a lost connection ends the cycle: the record goes, and a later reconnect
    // has nothing to use and returns false.
    Closed(3);
    EXPECT_FALSE(MissionCliReconnectRecordMatches(MissionCliGetCharacterAppearance()));
    EXPECT_FALSE(MissionCliReconnect());
}

TEST_F(MissionCliGame, TheTimerWritesTheRecordAgain) {
    uint32_t mission = DestinationMission();
    ASSERT_LT(mission, MISSIONS);
    MissionCliRequestMission(mission, DATA16);
    Result(NET_RESULT_PLAY, Play(0, mission));
    Result(NET_RESULT_GAME_CONNECT, Connected(0));
    ASSERT_TRUE(m_conn.Receive(0x18e, {}));
    // Removes the record by hand, so that finding it again after the minute proves that the timer
    // wrote it.
    MissionCliDeleteReconnectRecord();
    FakeAppAdvance(60.0f);
    EXPECT_TRUE(MissionCliReconnectRecordMatches(MissionCliGetCharacterAppearance()));
    EXPECT_EQ(FakeAppTimerCount(), 1u);  // re-armed
}

TEST_F(MissionCliGame, ATransferDuringAPendingConnectionWaitsForItsAnswer) {
    MissionCliRequestMission(10, DATA16);
    // The connection is now under way but not answered, which is the state the transfer has to
    // wait in.
    Result(NET_RESULT_PLAY, Play(0, 10));
    CallLogTake();
    std::string data(24, '\0');
    data[0] = 2;
    // The transfer names server value 80, mission 11 and connection value 81. 0xFE is read as a
    // signed byte, so the territory is set to -2 at once, while the connection itself waits.
    ASSERT_TRUE(m_conn.Receive(0x1a5, {FakeGameBytes(data), 80u, 0xFEu, 11u, 1u, 81u}));
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"NetGameClientSetTerritory(-2)"}));
    Result(NET_RESULT_GAME_CONNECT, Connected(0));
    // The first connection is finished and announced before the transfer starts. Reversed, the
    // answer to the first would be taken for that of the second.
    EXPECT_EQ(CallLogTake(),
              (std::vector<std::string>{"GuildCliForgetInstance()", "FrameBroadcastMsg(0x10000112,0,0)",
                                        "FrameBroadcastMsg(0x10000111,11,0,1)",
                                        "NetGameClientConnectGame(80,11,[0200000000000000],81,0,0)"}));
}

TEST_F(MissionCliGame, NoInstanceRedirectsToGameTypeOne) {
    MissionCliRequestMission(10, DATA16);
    CallLogTake();
    // Error 20 does not reach the interface. The client asks again by itself, this time with game
    // type 1 and -3 in place of the mission's own values.
    Result(NET_RESULT_PLAY, Play(20, 10));
    std::vector<std::string> calls = CallLogTake();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].substr(0, 29), "NetGameClientPlay(1,0,0,-3,,[");
    EXPECT_NE(calls[0].find("[00000000000000000000000000000000],-1)"), std::string::npos);
    Result(NET_RESULT_PLAY, Play(1, 10));  // cancelled: silent
    EXPECT_TRUE(CallLogTake().empty());
    // Unlike 20 and 1, this error is handed on to the interface with its number.
    Result(NET_RESULT_PLAY, Play(9, 10));
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"FrameBroadcastMsg(0x10000112,9,4)"}));
}

TEST_F(MissionCliGame, CancelClosesEvenWithNothingPending) {
    MissionCliCancelConnect();
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"NetGameClientCloseGame(0)"}));
    MissionCliRequestMission(10, DATA16);
    Result(NET_RESULT_PLAY, Play(0, 10));
    CallLogTake();
    MissionCliCancelConnect();
    MissionCliCancelConnect();
    // The first cancel withdraws the pending connection and then closes. The second finds nothing
    // to withdraw and just closes.
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"NetGameClientCancel(16)", "NetGameClientCloseGame(0)",
                                                       "NetGameClientCloseGame(0)"}));
}

TEST_F(MissionCliGame, AFailedMapLoadDeletesTheFileAndTellsTheServer) {
    char16_t path[3];
    MakeArchiveFilePath(4321, path);
    HFile file = FileOpen(path, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(file);
    // Puts a real file under the id the message will name, so that its removal can be seen.
    FileWrite(file, "map", 3);
    HandleClose(HandleOf(file));
    ASSERT_TRUE(FileExistsId(nullptr, 4321, 0));
    // Makes the fake map refuse the load.
    g_fakeMission.mapLoadResult = 0;
    ASSERT_TRUE(m_conn.Receive(0x1a4, {9u, 10u, MISSION_MAP_GAME, 2u, 1u, 0u, 4321u, 0u, 0u, 0u, 0u, 0u, u"",
                                       FakeGameBytes(std::string(8, '\0'))}));
    EXPECT_FALSE(FileExistsId(nullptr, 4321, 0));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x8c"}));
}

TEST_F(MissionCliGame, AMapFileOfIdZeroFailsTheLoad) {
    // Gives the client a state to lose: if the refused message were taken in part, mission 10
    // would already have become 11.
    ASSERT_TRUE(Load(5, 10, MISSION_MAP_OUTPOST, 3, 2, 0));
    EXPECT_FALSE(m_conn.Receive(0x1a4, {9u, 11u, MISSION_MAP_GAME, 2u, 1u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, u"",
                                        FakeGameBytes(std::string(8, '\0'))}));
    EXPECT_EQ(MissionCliGetMissionId(), 10u);  // nothing of it was taken
    FakeGameConn other;
    EXPECT_FALSE(other.Receive(0x195, {0u, 0u, 0u, 0u, 0u, 0u, FakeGameBytes(std::string(8, '\0'))}));
    EXPECT_TRUE(CallLogTake().empty());
}

TEST_F(MissionCliGame, AMoveTheViewTookSendsTheId) {
    ASSERT_TRUE(m_conn.Receive(0x195, {77u, 0u, 0u, 0u, 0u, 0u, FakeGameBytes(std::string(8, '\0'))}));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x90:[a0a1a2a3a4a5a6a7a8a9aaabacadaeaf]"}));
}

TEST_F(MissionCliGame, AnErrorRedirectWithoutAGameTypeFails) {
    // One pass finds the first mission with a game type and the first without. GAME_TYPES as a
    // result means that the kind has no type.
    uint32_t none = MISSIONS, some = MISSIONS;
    for (uint32_t m = 0; m < MISSIONS; ++m) {
        uint32_t kind = ConstMissionGetClientData(m)->kind;
        uint32_t type = MissionRuleGetGameType(kind == 2 || kind == 14 || kind == 18, kind);
        if (type == GAME_TYPES && none == MISSIONS) none = m;
        if (type < GAME_TYPES && some == MISSIONS) some = m;
    }
    ASSERT_LT(some, MISSIONS);
    ASSERT_TRUE(m_conn.Receive(0x191, {some}));
    EXPECT_TRUE(HasCall(CallLogTake(), "NetGameClientPlay("));
    FakeGameConn other;
    // MISSIONS is one past the last index, so it must be refused before the mission table is read.
    EXPECT_FALSE(other.Receive(0x191, {MISSIONS}));
    if (none == MISSIONS) GTEST_SKIP() << "every mission kind has a game type";
    FakeGameConn third;
    EXPECT_FALSE(third.Receive(0x191, {none}));
    EXPECT_TRUE(CallLogTake().empty());
}

// The player id names a row of the character client's player table: an id with class-base
// bits or past the table is refused before anything of the load is taken.
TEST_F(MissionCliGame, AnInstanceLoadOfNoPlayerIdFails) {
    ASSERT_TRUE(Load(5, 10, MISSION_MAP_OUTPOST, 3, 2, 0));
    const FakeGameValue fileTime = FakeGameBytes(std::string(8, '\0'));
    // 0x10000 is the first id past the table. 0x30000005 has the current id 5 in its low bits, so
    // a check that masked the upper bits away would let it through.
    for (uint32_t playerId : {0x10000u, 0x30000005u, 0x20000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(playerId);
        FakeGameConn first, second;  // each refusal closes its connection
        EXPECT_FALSE(first.Receive(0x199, {playerId, 11u, MISSION_MAP_GAME, 0u, 0u, 0u}));
        EXPECT_FALSE(second.Receive(0x1a4, {playerId, 11u, MISSION_MAP_GAME, 2u, 1u, 0u, 4321u, 0u, 0u, 0u, 0u, 0u,
                                            u"", fileTime}));
        EXPECT_EQ(MissionCliGetPlayerId(), 5u);
        EXPECT_EQ(MissionCliGetMissionId(), 10u);
    }
    EXPECT_TRUE(CallLogTake().empty());
    ASSERT_TRUE(m_conn.Receive(0x199, {0xFFFFu, 11u, MISSION_MAP_GAME, 0u, 0u, 0u}));  // the table's last row
    EXPECT_EQ(MissionCliGetPlayerId(), 0xFFFFu);
}
