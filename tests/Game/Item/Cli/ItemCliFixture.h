// An item client in slot 16 of a context of its own, on the scriptable agent world, with a
// keyed connection that carries the item protocol both ways.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/Cli/ItemCliInt.h"
#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/fakes/FakeAgentWorld.h"
#include "support/fakes/FakeDownload.h"
#include "support/fakes/FakeItemNeighbours.h"

// Runs an item client in a context of its own and talks to it through a fake connection. SetUp
// resets the agent world, creates the client, connects and empties the call log; TearDown takes
// all of it down and restores the previous context. The helpers turn short argument lists into
// protocol messages, and tests read the outcome through Item for the client's state or Posts for
// its broadcasts.
class ItemCliFixture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool registered = (GameMsgRegister(ItemCliGetMsgTable()), true);
        (void)registered;
    }

    void SetUp() override {
        m_previous = PropContextGet();
        m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(m_context);
        FakeAgentWorldReset();
        PropSetSlot(PROP_SLOT_ITEM, ItemCliContextCreate());
        Reconnect();
        CallLogTake();
    }
    void TearDown() override {
        FakeAgentWorldReset();
        // Context reads the slot of the current context, so the client is destroyed before the
        // slot is cleared and the context goes.
        ItemCliContextDestroy(Context());
        PropSetSlot(PROP_SLOT_ITEM, nullptr);
        // The fake lets go of the connection before the connection itself is destroyed.
        g_fakeItemNeighbours = {};
        m_conn.reset();
        PropContextDestroy(m_context);
        PropContextSet(m_previous);
    }

    // A fresh connection, after one that a refused message closed.
    void Reconnect() {
        m_conn.reset();
        m_conn = std::make_unique<FakeGameConn>();
        // Requests have to follow the new connection, as the one the fake knew no longer exists.
        g_fakeItemNeighbours.gameConn = m_conn->Conn();
    }

    ItemCliContext* Context() { return (ItemCliContext*)PropGetSlot(PROP_SLOT_ITEM); }
    ItemCliItem* Item(uint32_t id) { return ItemCliFind(Context(), id); }

    bool Recv(uint32_t id, const FakeGameFields& fields) { return m_conn->Receive(id, fields); }

    // A general record (0x15e), or one with details (0x161).
    bool Record(uint32_t id, uint32_t type = 2, uint32_t flags = 0, uint32_t file = 0x100, uint32_t value = 100) {
        // The file travels before the type, although it comes after the flags in the arguments.
        return Recv(0x15e, {id, file, type, 0u, 0u, 0u, 0u, flags, value});
    }
    bool Full(uint32_t id, uint32_t type, uint32_t flags, const std::vector<uint32_t>& codes, uint32_t quantity = 1,
              uint32_t file = 0x100, uint32_t kind = 0) {
        // Kind precedes quantity on the wire, the reverse of the arguments. The value is fixed at
        // 100, Record's default, and every such item has the same name.
        return Recv(0x161, {id, file, type, 0u, 0u, 0u, 0u, flags, 100u, kind, quantity, Name(), Codes(codes)});
    }
    static FakeGameValue Codes(const std::vector<uint32_t>& codes) {
        std::vector<FakeGameFields> items;
        // Each code becomes a row with one field: {1, 2} gives two rows, and an empty vector gives
        // a list without rows.
        for (uint32_t code : codes) items.push_back({code});
        return FakeGameItems(items);
    }
    static std::u16string Name() { return TextCode(5000); }

    bool Inventory(uint32_t id, uint32_t other = 0) { return Recv(0x144, {id, other}); }
    bool Bag(uint32_t inventory, uint32_t type, uint32_t bagSlot, uint32_t bagId, uint32_t count,
             uint32_t bagItem = 0) {
        return Recv(0x13f, {inventory, type, bagSlot, bagId, count, bagItem});
    }
    bool Place(uint32_t inventory, uint32_t item, uint32_t bag, uint32_t slot) {
        return Recv(0x13e, {inventory, item, bag, slot});
    }

    // The broadcasts of the call log since the last take, other calls left out.
    static std::vector<std::string> Posts() {
        std::vector<std::string> posts;
        // This empties the whole log, so a test that also needs the other calls must read the log
        // itself instead.
        for (const std::string& call : CallLogTake()) {
            // Matches only at the start of the call, then cuts the 17 characters of the function's
            // name and keeps what follows.
            if (call.rfind("FrameBroadcastMsg", 0) == 0) posts.push_back(call.substr(17));
        }
        return posts;
    }

    PropContext* m_previous = nullptr;
    PropContext* m_context = nullptr;
    std::unique_ptr<FakeGameConn> m_conn;
};

using Lines = std::vector<std::string>;
