// The guild client's test fixture: slot 15 on a fresh context, a connection without a socket
// through the real parser, and helpers that speak the guild records' messages.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Game/Comm/CommCli.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeSocialNeighbours.h"

// Gives each test a guild client of its own: SetUp makes a new context current, puts a client in
// the guild slot and opens a connection, and TearDown undoes this and restores the previous
// context. Tests feed messages in by id through Recv, then read the client's getters, the call log
// and m_lines, which gathers chat lines and announcement authors. The connection can be replaced
// in mid-test while the client in the slot stays.
class GuildCliFixture : public testing::Test {
protected:
    using Calls = std::vector<std::string>;

    static void SetUpTestSuite() {
        // A function's static is initialised once, so several suites on this fixture register the
        // table a single time.
        static bool registered = (GameMsgRegister(GuildCliGetMsgTable()), true);
        (void)registered;
    }
    void SetUp() override {
        m_previous = PropContextGet();
        PropContextSet(m_context);
        PropSetSlot(PROP_SLOT_GUILD, GuildCliCreate());
        Reconnect();
        // How many payload words the log prints for a code: 0x100000df has 2 and reads
        // "Note(0x100000df,44,17)", while an unlisted code such as 0x100000d8 prints alone.
        g_fakeSocial.noteWords = {{0x100000c9, 1}, {0x100000cf, 1}, {0x100000d2, 1}, {0x100000d4, 2},
                                  {0x100000d6, 1}, {0x100000d7, 2}, {0x100000d9, 1}, {0x100000db, 1},
                                  {0x100000dd, 1}, {0x100000de, 1}, {0x100000df, 2}, {0x100000d0, 1},
                                  {0x100000d1, 1}};
        g_fakeSocial.onNote = [this](uint32_t code, void* payload) {
            if (code == 0x1000007F)
                m_lines.push_back(FrameTestReadableText(((const CommCliChatLine*)payload)->codedText));
            if (code == 0x100000dc) {
                const GuildCliAnnouncementNote* note = (const GuildCliAnnouncementNote*)payload;
                m_lines.push_back("author:" + CallLogUtf8(note->author));
            }
        };
        CallLogTake();
    }
    void TearDown() override {
        GuildCliDestroy((GuildCliContext*)PropGetSlot(PROP_SLOT_GUILD));
        PropSetSlot(PROP_SLOT_GUILD, nullptr);
        // Also drops the onNote hook, which holds a pointer to this fixture.
        g_fakeSocial = {};
        m_conn.reset();
        PropContextDestroy(m_context);
        PropContextSet(m_previous);
    }
    void Reconnect() {
        // Ends the old connection before the new one is built; assignment alone would have both
        // alive for a moment.
        m_conn.reset();
        m_conn = std::make_unique<FakeGameConn>();
    }
    bool Recv(uint32_t id, const FakeGameFields& fields) { return m_conn->Receive(id, fields); }

    static FakeGameValue Guid(uint8_t first) { return FakeGameBytes(std::string(1, (char)first) + std::string(15, '\0')); }

    // A short record (0x120): rank value, cape 1-7, faction 1 with 500 points.
    bool Short(uint32_t id, uint8_t guid, uint32_t rankValue = 0, uint32_t flags = 0) {
        return Recv(0x120, {id, Guid(guid), u"Guild", u"TAG", rankValue, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 1u, 500u, flags});
    }
    // A full record (0x121) with values 1 to 4 as 11, 12, 13, 14.
    bool Full(uint32_t id, uint8_t guid, uint32_t rankValue = 0, uint32_t flags = 0) {
        // Wire order is not getter order: value 4 precedes the cape, and value 3 comes before
        // value 2.
        return Recv(0x121, {id, Guid(guid), u"Guild", u"TAG", rankValue, 14u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 1u, 500u,
                            11u, 13u, 12u, flags});
    }

    PropContext* m_previous = nullptr;
    PropContext* m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    std::unique_ptr<FakeGameConn> m_conn;
    std::vector<std::string> m_lines;
};
