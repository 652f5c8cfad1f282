// An account client in slot 10 of a context of its own, fed through a keyed connection that
// carries the account protocol; broadcasts and unlock-text requests go to the call log.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/fakes/FakeItemNeighbours.h"

class AcctCliFixture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The static makes registration run once per process, though derived suites call this
        // again.
        static bool registered = (GameMsgRegister(AcctCliGetMsgTable()), true);
        (void)registered;
    }
    void SetUp() override {
        m_previous = PropContextGet();
        m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        // The new context must be current before the slot is filled, since PropSetSlot takes no
        // context.
        PropContextSet(m_context);
        PropSetSlot(PROP_SLOT_ACCOUNT, AcctCliCreate());
        m_conn = std::make_unique<FakeGameConn>();
        CallLogTake();
    }
    void TearDown() override {
        // Undoes setup with the test's context still current: the client goes first, then its slot
        // is cleared, and the previous context returns last.
        AcctCliDestroy((AcctCliContext*)PropGetSlot(PROP_SLOT_ACCOUNT));
        PropSetSlot(PROP_SLOT_ACCOUNT, nullptr);
        m_conn.reset();
        PropContextDestroy(m_context);
        PropContextSet(m_previous);
    }

    bool Recv(uint32_t id, const FakeGameFields& fields) { return m_conn->Receive(id, fields); }
    // Wraps each code in a one-field item, so {5, 6} becomes two items.
    static FakeGameValue Codes(const std::vector<uint32_t>& codes) {
        std::vector<FakeGameFields> items;
        for (uint32_t code : codes) items.push_back({code});
        return FakeGameItems(items);
    }
    // Reading empties the log, so each call returns only what was logged since the last.
    static std::vector<std::string> Calls() { return CallLogTake(); }

    PropContext* m_previous = nullptr;
    PropContext* m_context = nullptr;
    std::unique_ptr<FakeGameConn> m_conn;
};

using Lines = std::vector<std::string>;
