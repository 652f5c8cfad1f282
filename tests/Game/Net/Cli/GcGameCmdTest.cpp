#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "GcTestSupport.h"
#include "support/InChild.h"

using namespace GcTest;

namespace {

ExeAddr LoopbackAddress() {
    ExeAddr address = {};
    address.family = EXE_ADDR_FAMILY_IPV4;
    address.address = htonl(0x7F000001);
    return address;
}

// A game connection through its handshake; returns the preamble.
std::string GameConnect(FakeGcServer* game) {
    RunClientWhileWaiting(game);
    std::string preamble;
    EXPECT_TRUE(game->Accept());
    EXPECT_TRUE(game->ReadRaw(64, &preamble));
    EXPECT_TRUE(game->Handshake());
    return preamble;
}

TEST(GcGameCmd, TheMachineIsReportedOnceAndTheFrameRateQueryIsAnswered) {
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        FakeGcServer game(SERVER_SEED, FAKE_GC_GAME);
        Start(auth, auth.Port(), game.Port());
        ExeAddr address = LoopbackAddress();
        uint32_t transId = NetGameClientConnectGame(11, 12, &address, 13, 14, 15);
        std::string preamble = GameConnect(&game);
        std::string words;
        for (uint32_t word : {0x000C0500u, 38092u, 1u, 11u, 12u, 13u}) words += Le32(word);
        words += std::string(32, '\0');  // no account and no character yet
        words += Le32(14) + Le32(15);
        EXPECT_EQ(preamble, words);

        FakeGcMessage report = Next(&game);
        ASSERT_EQ(report.id, 10u);
        EXPECT_NE(report.bytes[0], std::string(16, '\0'));  // the machine id
        FakeGcMessage client;
        ASSERT_TRUE(game.Recv(&client));
        ASSERT_EQ(client.id, 11u);
        EXPECT_EQ(client.bytes[0], report.bytes[0]);
        EXPECT_EQ(client.values[0], 0u);  // not a Steam Deck
        EXPECT_EQ(client.texts, (std::vector<std::u16string>{u"Windows", u"Tv/38092.0 (Win32)"}));
        ASSERT_TRUE(game.Send(FakeGcWriter(10).U32(transId).U32(0)));
        EXPECT_EQ(WaitError(NET_RESULT_GAME_CONNECT), 0u);

        // Nothing has measured a frame: the answer is 40, and the gamepad is not in use.
        ASSERT_TRUE(game.Send(FakeGcWriter(12)));
        FakeGcMessage answer = Next(&game);
        ASSERT_EQ(answer.id, 9u);
        EXPECT_EQ(answer.values, (std::vector<uint32_t>{40, 0}));

        ASSERT_TRUE(game.Send(FakeGcWriter(13).U32(120)));
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_LATENCY));
        uint32_t latest = 0, average = 0;
        NetGameClientGetLatency(&latest, &average);
        EXPECT_EQ(latest, 120u);
        EXPECT_EQ(average, 120u);

        // A second connection in the same process: the old one logs out and goes, the new
        // one reports nothing.
        uint32_t secondId = NetGameClientConnectGame(11, 12, &address, 13, 14, 15);
        FakeGcMessage logout;
        ASSERT_TRUE(game.Recv(&logout));
        EXPECT_EQ(logout.id, 8u);
        FakeAppAdvance(4.0f);
        EXPECT_TRUE(game.WaitClosed());
        FakeAppTake();
        GameConnect(&game);
        ASSERT_TRUE(FakeAppWaitFor(GC_APP_DATA));  // the key answer is in
        Frame();
        EXPECT_TRUE(game.IsQuiet());
        ASSERT_TRUE(game.Send(FakeGcWriter(10).U32(secondId).U32(0)));
        EXPECT_EQ(WaitError(NET_RESULT_GAME_CONNECT), 0u);
        NetGameClientShutdown();
    });
}

TEST(GcGameCmd, ALogoutClosesTheConnectionFourSecondsLater) {
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        FakeGcServer game(SERVER_SEED, FAKE_GC_GAME);
        Start(auth, auth.Port(), game.Port());
        ExeAddr address = LoopbackAddress();
        uint32_t transId = NetGameClientConnectGame(1, 2, &address, 3, 4, 5);
        GameConnect(&game);
        EXPECT_EQ(Next(&game).id, 10u);
        FakeGcMessage client;
        ASSERT_TRUE(game.Recv(&client));
        ASSERT_TRUE(game.Send(FakeGcWriter(10).U32(transId).U32(0)));
        EXPECT_EQ(WaitError(NET_RESULT_GAME_CONNECT), 0u);

        NetGameClientDisconnect();
        FakeGcMessage logout;
        ASSERT_TRUE(game.Recv(&logout));  // sent at once, not at the next frame
        EXPECT_EQ(logout.id, 8u);
        FakeAppAdvance(3.9f);
        Frame();
        EXPECT_TRUE(game.IsQuiet());  // the server may still answer
        FakeAppAdvance(0.1f);
        EXPECT_TRUE(game.WaitClosed());
        EXPECT_EQ(WaitError(NET_RESULT_GAME_LOST), NET_ERROR_CANCELLED);
        EXPECT_EQ(FakeAppTimerCount(), 0u);
        NetGameClientShutdown();
    });
}

struct LateConnectCase {
    const char* name;
    bool reconnect;  // the cancel is the next connect's own, else the disconnect's
};
constexpr LateConnectCase LATE_CONNECT_CASES[] = {{"cancelled by the next connect", true},
                                                  {"cancelled by the disconnect", false}};

// The socket layer has connected and queued its event, but the game thread has not seen it
// when the cancel comes: the event arrives for a connect that is over. Its link closes, and
// the next connect is not kept waiting for it.
TEST(GcGameCmd, AConnectCancelledBeforeItsConnectedEventLeavesTheNextOneFree) {
    for (const LateConnectCase& c : LATE_CONNECT_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_IN_CHILD({
            Archive archive;
            FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
            FakeGcServer game(SERVER_SEED, FAKE_GC_GAME);
            Start(auth, auth.Port(), game.Port());
            ExeAddr address = LoopbackAddress();
            NetGameClientConnectGame(1, 2, &address, 3, 4, 5);
            std::string preamble;
            ASSERT_TRUE(game.Accept());  // no idle step yet: the client's events stay queued
            ASSERT_TRUE(game.ReadRaw(64, &preamble));
            ASSERT_TRUE(FakeAppWaitQueued(GC_APP_CONNECTED));

            uint32_t secondId = 0;
            if (c.reconnect) secondId = NetGameClientConnectGame(6, 7, &address, 8, 9, 10);
            else NetGameClientDisconnect();
            EXPECT_EQ(WaitError(NET_RESULT_GAME_CONNECT), NET_ERROR_CANCELLED);
            RunClientWhileWaiting(&game);
            EXPECT_TRUE(game.WaitClosed());
            if (!c.reconnect) secondId = NetGameClientConnectGame(6, 7, &address, 8, 9, 10);

            ASSERT_TRUE(game.Accept());
            ASSERT_TRUE(game.ReadRaw(64, &preamble));
            EXPECT_EQ(Le32(preamble, 12), 6u);  // the second connect's
            ASSERT_TRUE(game.Handshake());
            EXPECT_EQ(Next(&game).id, 10u);  // the machine, on the first connection to get through
            FakeGcMessage client;
            ASSERT_TRUE(game.Recv(&client));
            ASSERT_TRUE(game.Send(FakeGcWriter(10).U32(secondId).U32(0)));
            EXPECT_EQ(WaitError(NET_RESULT_GAME_CONNECT), 0u);
            NetGameClientShutdown();
        });
    }
}

}  // namespace
