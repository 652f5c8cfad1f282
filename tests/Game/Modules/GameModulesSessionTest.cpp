#include "Game/Modules/GameModules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Engine/Agent/AgApi.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Cinematic/CiMsg.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Comm/CommCli.h"
#include "Game/Gadget/Cli/GadgetCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "support/FakeGameServer.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeAppEvents.h"

// The game modules' tables in a session with the scripted game server on loopback: what the
// server sends reaches the handler of its table with its fields, an id no table has fails
// the connection, and what a module sends comes back field for field.

namespace {

struct HandlerCase {
    uint32_t id;
    FakeGameFields fields;
    const char* logged;  // the least handler's line; null: a client's own state shows it
};

const HandlerCase HANDLERS[] = {
    {0x04, {7u, 3u}, nullptr},
    {0x0f, {5u, 3u, 1u}, nullptr},
    {0xa0, {41u, 3u, 0u, 400u}, nullptr},
    {0x101, {1u}, nullptr},
    {0x106, {16u}, nullptr},  // past the ring of sent texts: nothing to forward
    {0x107, {3u, 1u, 0u, 2u, u"Kind"}, nullptr},
    {0x117, {FakeGameBytes("0123456789abcdef")}, nullptr},  // no alliance entry has the GUID
    {0x144, {4u, 0u}, nullptr},
    {0x18d, {5u}, "MissionCli message 0x18d dropped: 5"},
    {0x1de, {5u, 1u, 2u, 3u, 4u, 5u, 6u, u"text", u"name", 7u, 8u, 9u, 10u}, nullptr},
    {0x1e, {500u}, nullptr},
};

TEST(GameModulesSession, AMessageOfEachTableReachesItsHandlerWithItsFields) {
    EXPECT_IN_CHILD({
        CLogCapture log;
        FakeGameServer server;
        ASSERT_TRUE(server.Connect());
        for (const HandlerCase& c : HANDLERS) ASSERT_TRUE(server.Send(c.id, c.fields)) << c.id;
        ASSERT_TRUE(server.Sync());
        for (const HandlerCase& c : HANDLERS) {
            if (!c.logged) continue;
            EXPECT_TRUE(log.Contains(std::string("0 ") + c.logged)) << c.logged;
        }
        EXPECT_EQ(CiCliIsActive(), 1u);  // 0x101 started a cinematic
        const CharCliVital* vital = CharCliVitalGet(3);  // 0xa0 set agent 3's maximums
        ASSERT_NE(vital, nullptr);
        EXPECT_EQ(vital->pool[0].max, 400.0f);
        EXPECT_EQ(ItemCliGetInventoryOwner(), 4u);  // 0x144 made the own inventory 4
        EXPECT_EQ(AcctCliFeatureGetTotal(5), 3u);   // 0x0f counted feature 5
        uint32_t amount, pairs;
        const TradeCliPair* offer;
        TradeCliGetPartnerOffer(&amount, &pairs, &offer);
        ASSERT_EQ(pairs, 1u);  // 0x04 offered the partner's item 7
        EXPECT_EQ(offer[0].itemId, 7u);
        EXPECT_EQ(AgentGetTime(), 500u);            // 0x1e moved the server-confirmed clock
        ASSERT_NE(GadgetCliGetKind(3), nullptr);    // 0x107 described gadget kind 3
        EXPECT_EQ(GadgetCliGetKind(3)->valueC, 2u);
        ASSERT_NE(PartyCliSearchGet(5), nullptr);  // 0x1de listed party 5
        EXPECT_EQ(PartyCliSearchGet(5)->value10, 10u);
        EXPECT_FALSE(server.Closed());
    });
}

TEST(GameModulesSession, AnIdNoTableDefinesFailsTheConnection) {
    for (uint32_t id : {0x4fu, 0x1e7u}) {
        SCOPED_TRACE(id);
        EXPECT_IN_CHILD({
            CLogCapture log;
            FakeGameServer server;
            ASSERT_TRUE(server.Connect());
            ASSERT_TRUE(server.SendRaw(id, std::string(4, '\0')));
            EXPECT_FALSE(server.Sync());
            EXPECT_TRUE(server.Closed());
            EXPECT_TRUE(log.Contains("msgId = {" + std::to_string(id) + "}, error 3"));
        });
    }
}

TEST(GameModulesSession, WhatAModuleSendsComesBackFieldForField) {
    EXPECT_IN_CHILD({
        FakeGameServer server;
        ASSERT_TRUE(server.Connect());
        std::u16string longLine(200, u'x');
        CommCliSendText(u"/.examine 42", 42);
        CommCliSendText(longLine.c_str(), 0);
        CiMsgSend63();
        server.Frame();
        FakeGameMessage sent;
        ASSERT_TRUE(server.RecvId(0x64, &sent));
        EXPECT_EQ(sent.fields, (FakeGameFields{42u, u"/.examine 42"}));
        ASSERT_TRUE(server.RecvId(0x64, &sent));
        EXPECT_EQ(sent.fields, (FakeGameFields{0u, longLine.substr(0, 137)}));
        ASSERT_TRUE(server.Recv(&sent));
        EXPECT_EQ(sent.id, 0x63u);
        EXPECT_TRUE(sent.fields.empty());
        CommCliReset();
    });
}

TEST(GameModulesSession, AnInjectedResultReachesTheApplicationEventHandlers) {
    EXPECT_IN_CHILD({
        FakeGameServer server;
        uint32_t error = 5;
        server.InjectResult(NET_RESULT_GAME_LOST, error);
        FakeAppEvent event;
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_GAME_LOST, &event));
        EXPECT_EQ(event.payload, std::string("\x05\0\0\0", 4));
    });
}

}  // namespace
