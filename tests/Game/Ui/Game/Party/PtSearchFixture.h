// The party search's frames on the frame system and the UI harness, over the real party
// client fed through its protocol on a connection without a socket; the other clients are
// knobs (FakePtSearchReads.h, FakePtNeighbours.h, FakePartyNeighbours.h). The parent of the
// frames under test keeps the selections a list tells it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/Party/PtSearch.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakePartyNeighbours.h"
#include "support/fakes/FakePtNeighbours.h"
#include "support/fakes/FakePtSearchReads.h"
#include "support/fakes/FakeUiPrefs.h"

constexpr uint32_t OWN_AD = 9;
constexpr uint32_t OWN_PARTY = 4;
constexpr uint32_t LOCAL_PLAYER = 1;
constexpr uint32_t PREF_ALL_LANGUAGES = 43;

struct Ad {
    uint32_t id;
    uint32_t type;
    uint32_t region;
    uint32_t key;
    uint32_t size = 2;
};

class PtSearchFixture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool registered = (GameMsgRegister(PartyCliGetMsgTable()), true);
        (void)registered;
    }
    void SetUp() override {
        PropSetSlot(PROP_SLOT_PARTY, PartyCliCreate());
        g_fakePartyNeighbours.gameConn = m_conn.Conn();
        g_fakePt = {};
        g_fakePt.localPlayer = LOCAL_PLAYER;
        g_fakePtSearch = {};
        g_fakeUiPrefs = {};
        PtSearchLastTab() = 0;
        FrameTestWaitingTexts();
        m_parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        m_harness.On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            if (note->notifyId == PT_SEARCH_LIST_NOTIFY_SELECTED) m_selected.push_back((uint32_t)(uintptr_t)note->p1);
        });
    }
    void TearDown() override {
        FrameDestroy(m_parent);
        PartyCliDestroy((PartyCliContext*)PropGetSlot(PROP_SLOT_PARTY));
        PropSetSlot(PROP_SLOT_PARTY, nullptr);
        g_fakePartyNeighbours = {};
        g_fakePt = {};
        g_fakePtSearch = {};
        g_fakeUiPrefs = {};
        CallLogTake();
    }
    void Advertise(const Ad& ad, const char16_t* text = u"") {
        ASSERT_TRUE(m_conn.Receive(
            0x1de, {ad.id, 1u, ad.region, ad.size, 0u, ad.type, 0u, text, u"Lead", 1u, 2u, 20u, ad.key}));
    }
    // The own party of the local player and the given others, led or not by the local player.
    void Own(std::initializer_list<uint32_t> others, bool leader) {
        ASSERT_TRUE(m_conn.Receive(0x1d2, {OWN_PARTY}));
        ASSERT_TRUE(m_conn.Receive(0x1cb, {OWN_PARTY, LOCAL_PLAYER, 0u}));
        for (uint32_t player : others) ASSERT_TRUE(m_conn.Receive(0x1cb, {OWN_PARTY, player, 0u}));
        ASSERT_TRUE(m_conn.Receive(0x1d3, {OWN_PARTY}));
        ASSERT_TRUE(m_conn.Receive(0x1b2, {OWN_PARTY, leader ? 1u : 0u}));
    }
    // A mission that takes adverts, with the largest party and player count given.
    void Mission(uint32_t kind, uint32_t maxParty, uint32_t maxPlayers) {
        g_fakePartyNeighbours.missionId = 5;
        g_fakePartyNeighbours.missionRow.kind = kind;
        g_fakePartyNeighbours.missionRow.counts[1] = maxParty;
        g_fakePartyNeighbours.missionRow.counts[3] = maxPlayers;
    }
    // What the client sent since the last call: "0xid(f1,f2,...)".
    std::vector<std::string> Sent() {
        std::vector<std::string> sent;
        for (const FakeGameMessage& message : m_conn.Sent()) {
            char head[16];
            snprintf(head, sizeof(head), "%#x(", message.id);
            std::string line = head;
            for (size_t i = 0; i < message.fields.size(); ++i) {
                const FakeGameValue& field = message.fields[i];
                line += i ? "," : "";
                line +=
                    field.kind == FakeGameValue::TEXT ? CallLogUtf8(field.text.c_str()) : std::to_string(field.number);
            }
            sent.push_back(line + ")");
        }
        return sent;
    }
    static uint32_t Category(uint32_t list, uint32_t type) {
        return CtlFrameListGetItemFrameId(CtlViewGetPage(FrameGetChild(list, PT_SEARCH_PARTY_LIST_CHILD_VIEW)), type);
    }
    // Selects an advert in the party list as a click would.
    static void Pick(uint32_t list, uint32_t type, uint32_t searchId) {
        CtlFrameListSelect(FrameGetChild(Category(list, type), PT_SEARCH_CATEGORY_CHILD_LIST), searchId);
    }

    CFrameDriverHarness m_driver;
    CFrameHarness& m_harness = m_driver.Frames();
    FakeGameConn m_conn;
    uint32_t m_parent = 0;
    std::vector<uint32_t> m_selected;
};
