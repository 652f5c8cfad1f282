// A character client in slot 11 of a context of its own, on the scriptable agent world, with
// a keyed connection for the protocol's messages both ways.
#pragma once

#include <gtest/gtest.h>

#include "Base/Rtl/Prop.h"
#include "Game/Char/CharMsg.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/fakes/FakeAgentWorld.h"
#include "support/fakes/FakeCharNeighbours.h"

class CharCliFixture : public testing::Test {
protected:
    // Once per process: both suites of the binary share the channel.
    static void SetUpTestSuite() {
        static bool registered = (GameMsgRegister(CharMsgGetMsgTable()), true);
        (void)registered;
    }

    void SetUp() override {
        PropContextSet(m_context);
        FakeAgentWorldReset();
        PropSetSlot(PROP_SLOT_CHARACTER, CharCliCreate());
        g_fakeCharNeighbours.gameConn = m_conn.Conn();
        CallLogTake();
    }
    void TearDown() override {
        FakeAgentWorldReset();
        CharCliDestroy(Context());
        PropSetSlot(PROP_SLOT_CHARACTER, nullptr);
        g_fakeCharNeighbours = {};
        PropContextDestroy(m_context);
    }

    CharCliContext* Context() { return (CharCliContext*)PropGetSlot(PROP_SLOT_CHARACTER); }

    // A player character on the player's side, under control.
    CharCliChar* AddControlled(uint32_t agent, const AgentPoint& at) {
        Context()->playerTeamToken = TEAM;
        FakeAgentAdd(agent, TV_AGENTDEF_CHAR, CHAR_CLASS_PLAYER_BASE + 1, at, TEAM);
        FakeAgentNotify(agent, AGENT_NOTIFY_SERVER_VALUE, 1);
        CallLogTake();
        return CharCliGetControlledChar();
    }

    static constexpr uint32_t TEAM = 0x41424344;

    PropContext* m_context = PropContextCreate(PROP_CONTEXT_NO_CREATORS);
    FakeGameConn m_conn;
};
