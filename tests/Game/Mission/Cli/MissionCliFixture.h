// A mission client in slot 17 of a context of its own, on a keyed connection without a socket
// for the protocol's messages both ways, with its neighbours faked and a data archive of its
// own for the cache and reconnect files. The network client's results are posted on the fake
// event loop and delivered by Pump().
#pragma once

#include <gtest/gtest.h>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Event/Event.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Mission/Cli/MissionCliInt.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/TempDir.h"
#include "support/fakes/FakeAppEvents.h"
#include "support/fakes/FakeMissionNeighbours.h"

class MissionCliFixture : public testing::Test {
protected:
    // Once per process: the suites of the binary share the channel.
    static void SetUpTestSuite() {
        static bool registered = (GameMsgRegister(MissionCliGetMsgTable()), true);
        (void)registered;
    }

    void SetUp() override {
        m_archive = ArchiveOpen(m_folder.Path16("Tv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
        ASSERT_TRUE(m_archive);
        ArchiveSetDefault(m_archive);
        PropContextSet(m_context);
        FakeMissionReset();
        PropSetSlot(PROP_SLOT_MISSION, MissionCliCreate());
        g_fakeMission.gameConn = m_conn.Conn();
        MissionCliStartup();
        FakeAppPump();
        FakeAppTake();
        CallLogTake();
    }
    void TearDown() override {
        MissionCliShutdown();
        MissionCliDestroy(Context());
        PropSetSlot(PROP_SLOT_MISSION, nullptr);
        FakeMissionReset();
        PropContextDestroy(m_context);
        CallLogTake();
        ArchiveSetDefault(nullptr);
        HandleClose(HandleOf(m_archive));
    }

    MissionCliContext* Context() { return (MissionCliContext*)PropGetSlot(PROP_SLOT_MISSION); }

    // A result of the network client, delivered at once.
    template <typename T>
    void Result(uint32_t code, const T& record) {
        EventPost(EventContextGetActive(), 0, code, &record, sizeof(record));
        FakeAppPump();
    }
    void Closed(uint32_t reason) { Result(NET_RESULT_GAME_LOST, reason); }

    // Messages the client sent since the last call, as "id" or "id:fields".
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const FakeGameMessage& m : m_conn.Sent()) {
            char id[16];
            snprintf(id, sizeof(id), "%#x", m.id);
            out.push_back(m.fields.empty() ? id : std::string(id) + ":" + FakeGameDescribe(m.fields));
        }
        return out;
    }

    // An instance load without a map (0x199).
    bool Load(uint32_t playerId, uint32_t mission, uint32_t map, uint32_t district, uint32_t region, uint32_t observer) {
        return m_conn.Receive(0x199, {playerId, mission, map, district, region, observer});
    }

    CTempDir m_folder;
    HArchive m_archive = nullptr;
    PropContext* m_context = PropContextCreate(PROP_CONTEXT_NO_CREATORS);
    FakeGameConn m_conn;
};
