// The party client's test fixture: slot 19 on a fresh context, a connection without a socket
// through the real parser that is also the game-server connection the senders use, and helpers
// that build parties and read back what was sent.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Party/Cli/PartyCli.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/fakes/FakePartyNeighbours.h"

using Calls = std::vector<std::string>;

class PartyCliFixture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool registered = (GameMsgRegister(PartyCliGetMsgTable()), true);
        (void)registered;
    }
    void SetUp() override {
        PropContextSet(m_context);
        PropSetSlot(PROP_SLOT_PARTY, PartyCliCreate());
        g_fakePartyNeighbours.gameConn = m_conn.Conn();
        CallLogTake();
    }
    void TearDown() override {
        PartyCliDestroy((PartyCliContext*)PropGetSlot(PROP_SLOT_PARTY));
        PropSetSlot(PROP_SLOT_PARTY, nullptr);
        g_fakePartyNeighbours = {};
        PropContextDestroy(m_context);
    }

    // Party `id` built from a burst and committed.
    void Build(uint32_t id, std::initializer_list<uint32_t> players) {
        ASSERT_TRUE(m_conn.Receive(0x1d2, {id}));
        for (uint32_t player : players) ASSERT_TRUE(m_conn.Receive(0x1cb, {id, player, 0u}));
        ASSERT_TRUE(m_conn.Receive(0x1d3, {id}));
    }
    // Party `id` built with `players`, made the own party, led when asked.
    void Own(uint32_t id, std::initializer_list<uint32_t> players, bool leader) {
        Build(id, players);
        ASSERT_TRUE(m_conn.Receive(0x1b2, {id, leader ? 1u : 0u}));
    }
    // What the client sent since the last call: "0xid(f1,f2,...)" with numbers and texts.
    Calls Sent() {
        Calls sent;
        for (const FakeGameMessage& message : m_conn.Sent()) {
            char head[16];
            snprintf(head, sizeof(head), "%#x(", message.id);
            std::string line = head;
            for (size_t i = 0; i < message.fields.size(); ++i) {
                const FakeGameValue& field = message.fields[i];
                line += i ? "," : "";
                line += field.kind == FakeGameValue::TEXT ? CallLogUtf8(field.text.c_str()) : std::to_string(field.number);
            }
            sent.push_back(line + ")");
        }
        return sent;
    }

    PropContext* m_context = PropContextCreate(PROP_CONTEXT_NO_CREATORS);
    FakeGameConn m_conn;
};
