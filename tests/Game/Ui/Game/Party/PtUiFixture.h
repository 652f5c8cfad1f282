// The party window's frames on the frame system and the UI harness, over the real party
// client fed through its protocol on a connection without a socket; the parent of the frames
// under test keeps the notifications it hears.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/Party/PtRoster.h"
#include "Game/Ui/Game/Party/PtUtil.h"
#include "support/FakeGameMsg.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/fakes/FakePartyNeighbours.h"
#include "support/fakes/FakePtNeighbours.h"

// Own builds this party and then marks it as the local player's, so a test that wants a second
// party gives Build another id.
constexpr uint32_t OWN_PARTY = 4;

// A notification flattened to plain values while it is being heard, so whole sequences can be
// compared later without keeping the pointer that came with it.
struct Told {
    uint32_t notifyId;
    uint32_t value;  // p1 of 7; the selected id of 8 (0 when cleared)
    bool operator==(const Told&) const = default;
};

struct RowNote {
    uint32_t partyId;
    const void* row;
};

class PtUiFixture : public testing::Test {
protected:
    // The function-local static makes the registration run once per process, even when several
    // suites derive from this fixture; the comma expression only gives it a value to store.
    static void SetUpTestSuite() {
        static bool registered = (GameMsgRegister(PartyCliGetMsgTable()), true);
        (void)registered;
    }
    void SetUp() override {
        PropSetSlot(PROP_SLOT_PARTY, PartyCliCreate());
        g_fakePartyNeighbours.gameConn = m_conn.Conn();
        g_fakePt = {};
        g_fakePt.map = MISSION_MAP_GAME;
        m_parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        // Notifications other than these two are dropped, so an expected sequence lists roster
        // news only.
        m_harness.On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            if (note->notifyId == PT_ROSTER_NOTIFY_NONEMPTY)
                m_told.push_back({note->notifyId, (uint32_t)(uintptr_t)note->p1});
            else if (note->notifyId == PT_ROSTER_NOTIFY_SELECTION) {
                const PtSelection* s = (const PtSelection*)note->p1;
                m_told.push_back({note->notifyId, s->valid ? s->id : 0});
            }
        });
    }
    // The parent goes first, while the party client behind its rosters is still in its slot.
    void TearDown() override {
        FrameDestroy(m_parent);
        PartyCliDestroy((PartyCliContext*)PropGetSlot(PROP_SLOT_PARTY));
        PropSetSlot(PROP_SLOT_PARTY, nullptr);
        g_fakePartyNeighbours = {};
        g_fakePt = {};
    }
    void Own(std::initializer_list<uint32_t> players) {
        Build(OWN_PARTY, players);
        ASSERT_TRUE(m_conn.Receive(0x1b2, {OWN_PARTY, 1u}));
    }
    // A party is announced as an opening message, one message per player and a closing one. A
    // failed ASSERT here leaves only this helper, and the calling test runs on.
    void Build(uint32_t id, std::initializer_list<uint32_t> players) {
        ASSERT_TRUE(m_conn.Receive(0x1d2, {id}));
        for (uint32_t player : players) ASSERT_TRUE(m_conn.Receive(0x1cb, {id, player, 0u}));
        ASSERT_TRUE(m_conn.Receive(0x1d3, {id}));
    }
    // The creation parameter is the address of this function's own argument, so it is valid only
    // during FrameCreate.
    uint32_t Roster(uint32_t partyId, uint32_t style = 0) {
        return FrameCreate(m_parent, style, 0, PtRosterProc, &partyId, nullptr);
    }
    // Empties the record, so each call returns what was heard since the previous one.
    std::vector<Told> Take() { return std::exchange(m_told, {}); }
    static uint32_t Listed(uint32_t roster, uint32_t list, uint32_t code) {
        return CtlFrameListGetItemFrameId(FrameGetChild(roster, list), code);
    }

    CFrameDriverHarness m_driver;
    // Bound to m_driver, which therefore has to be declared before it.
    CFrameHarness& m_harness = m_driver.Frames();
    FakeGameConn m_conn;
    uint32_t m_parent = 0;
    std::vector<Told> m_told;
};
