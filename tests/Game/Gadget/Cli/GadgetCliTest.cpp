// The gadget client through the gadget protocol: kinds, gadget agents and their views, the
// map props and the text pieced together for 0x10c.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Prop.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/Const/ConstColor.h"
#include "Game/Gadget/Cli/GadgetCli.h"
#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeAgentWorld.h"
#include "support/fakes/FakeGadgetNeighbours.h"

namespace {

using Calls = std::vector<std::string>;

class GadgetCliTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool registered = (GameMsgRegister(GadgetCliGetMsgTable()), true);
        (void)registered;
    }
    void SetUp() override {
        PropContextSet(m_context);
        FakeAgentWorldReset();
        PropSetSlot(PROP_SLOT_GADGET, GadgetCliCreate());
        CallLogTake();
    }
    void TearDown() override {
        FakeAgentWorldReset();
        GadgetCliDestroy((GadgetCliContext*)PropGetSlot(PROP_SLOT_GADGET));
        PropSetSlot(PROP_SLOT_GADGET, nullptr);
        g_fakeGadget = {};
        PropContextDestroy(m_context);
    }
    bool Recv(uint32_t id, const FakeGameFields& fields) { return m_conn.Receive(id, fields); }

    PropContext* m_context = PropContextCreate(PROP_CONTEXT_NO_CREATORS);
    FakeGameConn m_conn;
};

TEST_F(GadgetCliTest, AKindWithoutAViewStoresStatesButForwardsNothing) {
    ASSERT_TRUE(Recv(0x107, {4u, 10u, 1u, 30u, u"Hidden"}));
    ASSERT_TRUE(Recv(0x107, {5u, 10u, 0u, 30u, u"Shrine"}));
    FakeAgentAdd(40, TV_AGENTDEF_GADGET, 4, {});
    FakeAgentAdd(41, TV_AGENTDEF_GADGET, 5, {});
    EXPECT_EQ(CallLogTake(), Calls{"AvGadgetCreate(41,5)"});
    for (uint32_t agent : {40u, 41u}) {
        ASSERT_TRUE(Recv(0x115, {agent, 0x21u}));  // on, with bit 5
        ASSERT_TRUE(Recv(0x115, {agent, 0x20u}));  // off; bit 5 unchanged
        ASSERT_TRUE(Recv(0x115, {agent, 0x1u}));   // on; bit 5 gone
        ASSERT_TRUE(Recv(0x112, {agent, 9u}));
        ASSERT_TRUE(Recv(0x10d, {agent}));
    }
    EXPECT_EQ(GadgetCliGetAgentState(40), 0x1u);
    EXPECT_EQ(GadgetCliGetAgentState(41), 0x0u);  // the stop clears bit 0 of a viewed gadget
    EXPECT_EQ(CallLogTake(), (Calls{"AvGadgetOpen(41,33)", "AvGadgetSetFlag(41,1)", "AvGadgetClose(41,32)",
                                    "AvGadgetOpen(41,1)", "AvGadgetSetFlag(41,0)", "AvGadgetSetPartyColors(41,9)",
                                    "AvGadgetLaunch(41)"}));
    FakeAgentRemove(40);
    FakeAgentRemove(41);
    EXPECT_EQ(CallLogTake(), Calls{"AvGadgetDestroy(41)"});
}

TEST_F(GadgetCliTest, KindsAndNames) {
    ASSERT_TRUE(Recv(0x107, {0xFFFFFFF0u, 1u, 0u, 3u, u"Chest"}));  // a large index grows nothing
    ASSERT_TRUE(Recv(0x107, {0xFFFFFFF0u, 2u, 0u, 4u, u""}));       // an empty name keeps the old
    const GadgetCliKind* kind = GadgetCliGetKind(0xFFFFFFF0u);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->valueA, 2u);
    EXPECT_EQ(kind->name, u"Chest");
    EXPECT_EQ(GadgetCliGetKind(7), nullptr);
    FakeAgentAdd(50, TV_AGENTDEF_GADGET, 0xFFFFFFF0u, {});
    EXPECT_EQ(std::u16string(GadgetCliGetName(50)), u"Chest");  // the kind's, without its own
    ASSERT_TRUE(Recv(0x113, {50u, u"Grand chest"}));
    ASSERT_TRUE(Recv(0x113, {50u, u""}));
    EXPECT_EQ(std::u16string(GadgetCliGetName(50)), u"Grand chest");
    // Hiding a kind takes the view from gadgets made afterwards.
    ASSERT_TRUE(Recv(0x108, {0xFFFFFFF0u}));
    CallLogTake();
    FakeAgentAdd(51, TV_AGENTDEF_GADGET, 0xFFFFFFF0u, {});
    EXPECT_EQ(CallLogTake(), Calls{});
    // An agent of an undescribed kind, and one of the plain definition, show nothing.
    CLogCapture log;
    FakeAgentAdd(52, TV_AGENTDEF_GADGET, 99, {});
    FakeAgentAdd(53, TV_AGENTDEF_GADGET_PLAIN, 0, {});
    EXPECT_EQ(CallLogTake(), Calls{});
    EXPECT_EQ(GadgetCliGetName(52), nullptr);
    EXPECT_EQ(GadgetCliGetName(53), nullptr);
}

// The record a gadget view is built from is its kind's row as described: the model file, the
// flags and the scale byte; a kind without a model file has none, an undescribed kind no record.
TEST_F(GadgetCliTest, TheRecordIsTheKindsModelFileFlagsAndScale) {
    ASSERT_TRUE(Recv(0x107, {6u, 0x130Au, 6u, 150u, u"Crate"}));
    ASSERT_TRUE(Recv(0x107, {7u, 0u, 0u, 100u, u"Marker"}));
    const GadgetCliRecord* record = GadgetCliGetRecord(6);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->modelFile, nullptr);
    EXPECT_EQ(ExtractArchiveFileId(record->modelFile, nullptr), 0x130Au);
    EXPECT_EQ(record->flags, 6u);
    EXPECT_EQ(record->scale, 150u);
    record = GadgetCliGetRecord(7);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->modelFile, nullptr);
    EXPECT_EQ(record->scale, 100u);
    EXPECT_EQ(GadgetCliGetRecord(8), nullptr);
}

TEST_F(GadgetCliTest, TeamsMustBeKnownToTheGame) {
    ASSERT_TRUE(Recv(0x107, {1u, 0u, 0u, 0u, u"Flag"}));
    FakeAgentAdd(60, TV_AGENTDEF_GADGET, 1, {});
    g_fakeGadget.teams = {0x52454431};
    CallLogTake();
    ASSERT_TRUE(Recv(0x114, {60u, 0x52454431u}));
    EXPECT_EQ(CallLogTake(), Calls{"AvGadgetSetTeamColor(60,1380271153)"});
    CLogCapture log;
    {
        FakeGameConn conn;
        EXPECT_FALSE(conn.Receive(0x114, {60u, 0x424C5531u}));  // unknown team: the connection fails
    }
    g_fakeGadget.missionMap = 0;  // an outpost has no teams
    FakeGameConn conn;
    EXPECT_FALSE(conn.Receive(0x114, {60u, 0x52454431u}));
    EXPECT_EQ(CallLogTake(), Calls{});
}

TEST_F(GadgetCliTest, PropsThroughTheMap) {
    ConstColorTransform tint = *ConstColorGetTeamTint(3);
    uint32_t bits[5];
    memcpy(bits, tint.c, sizeof(bits));
    char color[128];
    snprintf(color, sizeof(color), "MapSetPropColor(7,%#x,%#x,%#x,%#x,%#x)", bits[0], bits[1], bits[2], bits[3], bits[4]);
    ASSERT_TRUE(Recv(0x10e, {7u, 1u, 3u}));
    ASSERT_TRUE(Recv(0x10e, {7u, 25u, 2u}));
    ASSERT_TRUE(Recv(0x10e, {7u, 0u, 0u}));
    ASSERT_TRUE(Recv(0x10f, {7u, 3u}));
    ASSERT_TRUE(Recv(0x10f, {7u, 0u}));
    ASSERT_TRUE(Recv(0x110, {7u, 1u}));
    ASSERT_TRUE(Recv(0x111, {7u, 0b001u, 0b101u}));  // bits 0 and 2 only: bit 0 in the set, bit 2 not
    EXPECT_EQ(CallLogTake(),
              (Calls{"MapSetPropAnimation(7,0x35e6ae29,7)", "MapSetPropAnimation(7,0x4312f307,4)",
                     "MapSetPropAnimation(7,0,0)", color, "MapSetPropValue(7,1,0)", "MapSetPropValue(7,2,0)",
                     "MapPropSetTextureCallback(7,1,team)", "MapSetPropPlaneEnabled(7,0,0)", "MapSightSet(7,2)",
                     "MapSetPropPlaneEnabled(7,2,1)", "MapSightSet(7,1)"}));
    CLogCapture log;
    FakeGameConn conn;
    EXPECT_FALSE(conn.Receive(0x10e, {7u, 26u, 0u}));  // a key past the table
    g_fakeGadget.mapCreated = false;  // without a map, props are left alone
    ASSERT_TRUE(Recv(0x10e, {7u, 1u, 0u}));
    ASSERT_TRUE(Recv(0x111, {7u, 1u, 1u}));
    EXPECT_EQ(CallLogTake(), Calls{});
}

TEST_F(GadgetCliTest, TeamTextureTakesThePartysTint) {
    g_fakeGadget.teams = {0x41};
    g_fakeGadget.teamParty = {{0x41, 6}};
    g_fakeGadget.partyColor = {{6, 2}};
    const ConstColorTransform* tint = ConstColorGetTeamTint(2);
    char expected[96];
    snprintf(expected, sizeof(expected), "GrTextureAdjustColor(%g,%g,%g,%g,%g)", tint->c[0], tint->c[1], tint->c[2],
             tint->c[3], tint->c[4]);
    GadgetCliTeamTexture(HGrTexture(), 0x41, 0);
    CLogCapture log;
    GadgetCliTeamTexture(HGrTexture(), 0x42, 0);  // unknown team: untouched
    EXPECT_EQ(CallLogTake(), Calls{expected});
}

TEST_F(GadgetCliTest, TeamTextureWithACapePaintsTheGuildCapeInTheTeamColour) {
    g_fakeGadget.teams = {0x41, 0x43};
    g_fakeGadget.teamParty = {{0x41, 6}, {0x43, 8}};
    g_fakeGadget.partyColor = {{6, 2}};
    g_fakeGadget.partyCape = {{6, {1, 2, 3, 4, 5, 6, 7}}};
    GadgetCliTeamTexture(HGrTexture(), 0x41, 1);
    EXPECT_EQ(CallLogTake(), Calls{"CpsDrawCape(0,2,1,2,3,4,5,6,7)"});
    // Without the cape switch, or for a party without a cape, the tint as before.
    GadgetCliTeamTexture(HGrTexture(), 0x41, 0);
    GadgetCliTeamTexture(HGrTexture(), 0x43, 1);  // no cape and no colour: untouched
    const Calls calls = CallLogTake();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("GrTextureAdjustColor(", 0), 0u);
}

TEST_F(GadgetCliTest, TextsAndThePendingPieces) {
    ASSERT_TRUE(Recv(0x109, {3u, u"Open"}));
    ASSERT_TRUE(Recv(0x10a, {4u, u"Gadget", 5u, 6u}));
    ASSERT_TRUE(Recv(0x10c, {1u}));  // nothing pending: no text
    ASSERT_TRUE(Recv(0x10b, {u"ab"}));
    ASSERT_TRUE(Recv(0x10b, {u""}));  // adds nothing, keeps the text terminated
    ASSERT_TRUE(Recv(0x10b, {u"cd"}));
    ASSERT_TRUE(Recv(0x10c, {2u}));
    ASSERT_TRUE(Recv(0x10c, {3u}));  // the text went with the last one
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x100000a4,3,Open)", "Note(0x100000a3,4,Gadget,5,6)", "Note(0x100000a6,1,null)",
                                    "Note(0x100000a6,2,abcd)", "Note(0x100000a6,3,null)"}));
}

TEST_F(GadgetCliTest, ThePendingTextStopsAtItsLimit) {
    std::u16string piece(121, u'x');
    uint32_t kept = 0;
    CLogCapture log;
    for (uint32_t i = 0; i < GADGET_TEXT_MAX_UNITS / 121 + 2; ++i) {
        ASSERT_TRUE(Recv(0x10b, {piece}));
        if (kept + 121 + 1 <= GADGET_TEXT_MAX_UNITS) kept += 121;
    }
    ASSERT_TRUE(Recv(0x10b, {u"y"}));  // a short piece still fits where a long one did not
    if (kept + 2 <= GADGET_TEXT_MAX_UNITS) kept += 1;
    ASSERT_TRUE(Recv(0x10c, {1u}));
    Calls calls = CallLogTake();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].size(), std::string("Note(0x100000a6,1,)").size() + kept);
    EXPECT_EQ(calls[0].substr(calls[0].size() - 3), "xy)");
}

}  // namespace
