// Agent events: integer and float values driving the character views (with the staged damage
// and float values and the synthetic client flag), equipment with bundles and costume auras,
// the display table with its team parties, and the messages that go on to the views.
#include <algorithm>
#include <string>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "CharCliFixture.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstCostume.h"
#include "support/LogCapture.h"

namespace {

using Calls = std::vector<std::string>;

// One value of message 0xa0 {code, agent, source, value}.
struct Value {
    uint32_t code;
    uint32_t source;
    uint32_t value;
};

// Agents of other definitions (2 gadgets, 3 anything else): the world only needs them known.
void OtherAgentFactory(uint32_t, uint32_t, uint32_t, AgentNotifyFunc* notify, void**, float*, uint32_t*) {
    *notify = [](const AgentNotifyRecord*) {};
}

class CharCliAgentEventTest : public CharCliFixture {
protected:
    void SetUp() override {
        CharCliFixture::SetUp();
        AgentRegisterDef(2, OtherAgentFactory);
        AgentRegisterDef(3, OtherAgentFactory);
        FakeAgentAdd(AGENT, TV_AGENTDEF_CHAR, CHAR_CLASS_MONSTER_BASE + 1, {0, 0, 0, 0});
        g_fakeCharNeighbours.logWords = 2;
        CallLogTake();
    }

    // What the client told the views and the interface; the agent engine's commands left out.
    static Calls Presented() {
        Calls out;
        for (const std::string& call : CallLogTake())
            if (call.rfind("Agent", 0) != 0) out.push_back(call);
        return out;
    }

    // The lines the handlers logged (the message layer logs the closing too).
    static long HandlerLogs(CLogCapture* log) {
        std::vector<std::string> lines = log->Take();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.find("CharCliRecv") != std::string::npos; });
    }

    void Send(const Value& v) { ASSERT_TRUE(m_conn.Receive(0xa0, {v.code, AGENT, v.source, v.value})); }
    void SendFloat(uint32_t code, uint32_t a, float x) { ASSERT_TRUE(m_conn.Receive(0xa3, {code, AGENT, a, x})); }

    static constexpr uint32_t AGENT = 7;
};

TEST_F(CharCliAgentEventTest, IntegerValuesDriveTheirViewEntries) {
    const struct {
        std::vector<Value> values;
        Calls calls;
    } cases[] = {
        {{{0, 0, 5}}, {"AvCharSetAppearance(7,5)"}},
        {{{14, 2, 9}}, {"AvCharSetAppearance(7,9)"}},
        {{{15, 4, 8}}, {"AvCharSetAppearance(7,8)"}},
        {{{4, 9, 3}}, {"AvCharAttack(7,9,0)"}},
        {{{6, 0, 12}, {7, 0, 12}}, {"AvCharAura(7,12,1)", "AvCharAura(7,12,0)"}},
        {{{20, 9, 3}, {21, 9, 4}}, {"AvCharEffectGhost(7,9,3)", "AvCharEffectGhost(7,7,4)"}},
        // Code 22 with nothing staged is an emote with zeros; staged values go with it and
        // are cleared, the next one again has none.
        {{{22, 0, 30}}, {"AvCharEmote(7,30,0,0)"}},
        {{{23, 0, 1}, {24, 0, 2}, {22, 0, 30}, {22, 0, 31}}, {"AvCharEmote(7,30,2,1)", "AvCharEmote(7,31,0,0)"}},
        {{{25, 0, 6}, {26, 0, 5}, {27, 0, 4}, {22, 0, 30}}, {"AvCharPlayGhostSequence(7,30,5)"}},
        {{{25, 0, 6}, {27, 0, 4}, {22, 0, 30}}, {"AvCharPlayGhostSequence2(7,30,4)"}},
        {{{23, 0, 1}, {25, 0, 6}, {22, 0, 30}, {22, 0, 31}}, {"AvCharVictory(7,30,6)", "AvCharEmote(7,31,0,0)"}},
        // Code 28 always emotes, the value of code 23 marked.
        {{{23, 0, 1}, {24, 0, 2}, {26, 0, 5}, {28, 0, 30}, {22, 0, 31}},
         {"AvCharEmote(7,30,2,17)", "AvCharEmote(7,31,0,0)"}},
        {{{28, 0, 30}}, {"AvCharEmote(7,30,0,16)"}},
        {{{35, 0, 0}}, {"AvCharKnockDown(7,0.400000006)"}},
        {{{36, 0, 12}, {37, 0, 13}}, {"AvCharSetLevelQuiet(7,12)", "AvCharSetLevel(7,13)"}},
        {{{41, 0, 100}, {42, 0, 50}}, {"AvCharStatMaximum(7,0,100)", "AvCharStatMaximum(7,1,50)"}},
        {{{45, 0, 0}, {57, 0, 0}}, {"AvCharFind(7)", "AvCharFind(7)"}},
        {{{48, 0, 9}}, {"FrameBroadcastMsg(0x10000025,7,9)"}},
        {{{50, 9, 3}, {60, 9, 4}}, {"AvCharSkillActivate(7,9,3)", "AvCharSkillUse(7,9,4)"}},
        {{{54, 0, 6}}, {"AvCharFloatingNumber(7,0,6)"}},
        {{{65, 0, 2}, {66, 0, 3}}, {"AvCharSetTeamColor(7,2)", "AvCharSetSeatPose(7,3)"}},
        {{{10, 0, 3}, {23, 0, 1}, {64, 0, 0}, {67, 0, 1}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calls.empty() ? "none" : c.calls[0]);
        for (const Value& v : c.values) Send(v);
        EXPECT_EQ(Presented(), c.calls);
        // No case leaves a value staged for the next.
        Send({22, 0, 1});
        SendFloat(16, 0, 0);
        CallLogTake();
    }
}

TEST_F(CharCliAgentEventTest, AppearanceValuesLandInTheRecord) {
    Send({0, 0, 5});
    Send({14, 2, 9});
    Send({15, 4, 8});
    Send({36, 0, 12});
    EXPECT_EQ(CharCliAgentGetAppearance(AGENT), 5u);
    EXPECT_EQ(CharCliAgentGetAppearancePartA(AGENT, 2), 9u);
    EXPECT_EQ(CharCliAgentGetAppearancePartB(AGENT, 4), 8u);
    EXPECT_EQ(CharCliAgentGetLevel(AGENT), 12u);
    // An agent the server never described has no appearance word, whatever its id.
    EXPECT_EQ(CharCliAgentGetAppearance(AGENT + 1), 0u);
    EXPECT_EQ(CharCliAgentGetAppearance(0xFFFFFFF0u), 0u);
}

// The views ask for the record without failing: none for an agent past the table or whose
// row holds no look yet, the items and dyes of parts A and B once it has one.
TEST_F(CharCliAgentEventTest, TheLookAsTheViewsReadIt) {
    EXPECT_EQ(CharCliGetAppearance(AGENT), nullptr);
    EXPECT_EQ(CharCliGetAppearanceItem(AGENT, 0), 0u);
    Send({14, 1, 0x20031});
    EXPECT_EQ(CharCliGetAppearance(AGENT), nullptr);  // a row without its look
    Send({0, 0, 5});
    Send({15, 1, 8});
    const uint32_t* look = CharCliGetAppearance(AGENT);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look[0], 5u);
    EXPECT_EQ(CharCliGetAppearanceItem(AGENT, 1), 0x20031u);
    EXPECT_EQ(CharCliGetAppearanceDye(AGENT, 1), 8u);
    EXPECT_EQ(CharCliGetAppearanceItem(AGENT, 5), 0u);  // past the five
    EXPECT_EQ(CharCliGetAppearance(AGENT - 1), nullptr);  // a zeroed row below
    EXPECT_EQ(CharCliGetAppearance(0xFFFFFFFF), nullptr);
}

TEST_F(CharCliAgentEventTest, AnAppearancePartPastTheFiveIsRefusedUnchanged) {
    CLogCapture log;
    for (uint32_t code : {14u, 15u}) {
        FakeGameConn conn;  // a failed handler ends its connection
        EXPECT_FALSE(conn.Receive(0xa0, {code, 40u, 5u, 9u}));
        EXPECT_EQ(CharCliVitalGet(40), nullptr);  // not even the vital record grew
        EXPECT_TRUE(Presented().empty());
    }
    EXPECT_EQ(HandlerLogs(&log), 2);
}

TEST_F(CharCliAgentEventTest, FloatValuesUseThePendingFloatOnce) {
    const struct {
        std::vector<Value> staged;  // integer values first
        uint32_t code;
        Calls calls;
    } cases[] = {
        {{{10, 0, 3}}, 16, {"AvCharDamage(7,9,0.5,3,0)"}},
        {{}, 17, {"AvCharDamage(7,9,0.5,0,1)"}},
        {{{10, 0, 3}}, 18, {"AvCharDamage(7,9,0.5,3,2)"}},
        {{}, 33, {"AvCharStatRateA(7,0,0.5)"}},
        {{}, 44, {"AvCharStatRateB(7,1,0.5)"}},
        {{{10, 0, 3}}, 53, {"AvCharStatChange(7,9,0,0.5,0,1)"}},
        {{{10, 0, 3}}, 55, {"AvCharStatChange(7,9,1,0.5,3,0)"}},
        {{{10, 0, 3}}, 56, {"AvCharStatChange(7,9,1,0.5,3,1)"}},
        {{}, 61, {"AvCharActivationTime(7,0.5)"}},
        {{}, 62, {"AvCharStatAdd(7,0,0.5)"}},
        {{}, 63, {"AvCharKnockDown(7,0.5)"}},
        {{}, 64, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        for (const Value& v : c.staged) Send(v);
        SendFloat(c.code, 9, 0.5f);
        EXPECT_EQ(Presented(), c.calls);
    }
    // 53 leaves the staged value for the next damage; 16 takes it.
    Send({10, 0, 4});
    SendFloat(53, 9, 0.5f);
    SendFloat(16, 9, 0.5f);
    SendFloat(16, 9, 0.5f);
    EXPECT_EQ(Presented(), (Calls{"AvCharStatChange(7,9,0,0.5,0,1)", "AvCharDamage(7,9,0.5,4,0)",
                                  "AvCharDamage(7,9,0.5,0,0)"}));
}

TEST_F(CharCliAgentEventTest, TheSynthFlagKeepsTheStateAndShowsNothing) {
    Context()->clientFlags |= CHAR_CLIENT_FLAG_SYNTH;
    Send({0, 0, 5});
    Send({41, 0, 400});
    Send({10, 0, 3});
    SendFloat(16, 9, 0.5f);
    Send({48, 0, 1});
    EXPECT_TRUE(Presented().empty());
    EXPECT_LE(Context()->appearances.Count(), AGENT);  // the appearance is presentation
    ASSERT_NE(CharCliVitalGet(AGENT), nullptr);
    EXPECT_EQ(CharCliVitalGet(AGENT)->pool[0].max, 400.0f);
    // The float staged under the flag is still there when it is gone.
    Context()->clientFlags = 0;
    SendFloat(16, 9, 0.5f);
    EXPECT_EQ(Presented(), (Calls{"AvCharDamage(7,9,0.5,3,0)"}));
}

TEST_F(CharCliAgentEventTest, VitalMessagesReachTheView) {
    ASSERT_TRUE(m_conn.Receive(0x9d, {AGENT, 0.5f, 0.25f}));
    ASSERT_TRUE(m_conn.Receive(0xf0, {AGENT, 2u}));
    ASSERT_TRUE(m_conn.Receive(0xf1, {AGENT, 4u}));
    EXPECT_EQ(Presented(), (Calls{"AvCharStatSet(7,0,0.5,0.25)", "AvCharSetStatus(7,2)", "AvCharSetStatus2(7,4)"}));
}

// --- Equipment -------------------------------------------------------------------------------

class CharCliEquipTest : public CharCliAgentEventTest {
protected:
    void SetUp() override {
        CharCliAgentEventTest::SetUp();
        g_fakeCharNeighbours.items[BUNDLE_A] = Item(500, 6);
        g_fakeCharNeighbours.items[BUNDLE_B] = Item(501, 6);
        g_fakeCharNeighbours.items[SWORD] = Item(502, 2);
    }
    static ItemCliData Item(uint32_t fileId, uint8_t type) {
        ItemCliData data = {};
        data.fileId = fileId;
        data.type = type;
        return data;
    }
    void Equip(uint32_t slot, uint32_t item) { ASSERT_TRUE(m_conn.Receive(0x6f, {AGENT, slot, item})); }

    static constexpr uint32_t BUNDLE_A = 201, BUNDLE_B = 202, SWORD = 203;
};

TEST_F(CharCliEquipTest, BundlesInTheWeaponSlotAreTakenAndDropped) {
    // The records: {agent, item} taken, {agent} dropped.
    g_fakeCharNeighbours.logWords = 0;
    std::vector<std::string> notes;
    g_fakeCharNeighbours.onBroadcast = [&](uint32_t code, const void* payload) {
        const uint32_t* words = (const uint32_t*)payload;
        if (code == 0x10000031) notes.push_back("taken " + std::to_string(words[0]) + " " + std::to_string(words[1]));
        if (code == 0x10000032) notes.push_back("dropped " + std::to_string(words[0]));
    };
    const struct {
        uint32_t item;
        const char* note;  // null: none
        std::string view;
    } steps[] = {
        {BUNDLE_A, "taken 7 201", "AvCharEquip(7,0,201)"},
        {BUNDLE_B, "taken 7 202", "AvCharEquip(7,0,202)"},  // a bundle over a bundle is only taken
        {BUNDLE_B, nullptr, "AvCharEquip(7,0,202)"},
        {SWORD, "dropped 7", "AvCharEquip(7,0,203)"},
        {0, nullptr, "AvCharSheathe(7,0)"},
        {BUNDLE_A, "taken 7 201", "AvCharEquip(7,0,201)"},
        {0, "dropped 7", "AvCharSheathe(7,0)"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.view);
        Equip(0, step.item);
        Calls calls = Presented();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), step.view);
        EXPECT_EQ(calls.size(), step.note ? 2u : 1u);
        EXPECT_EQ(notes, step.note ? std::vector<std::string>{step.note} : std::vector<std::string>{});
        notes.clear();
    }
}

TEST_F(CharCliEquipTest, SlotsAreShownInTheirViewSlotsAndReadBack) {
    const uint32_t items[9] = {SWORD, 11, 12, 13, 14, 15, 16, 0, 0};
    ASSERT_TRUE(m_conn.Receive(0x6e, {AGENT, items[0], items[1], items[2], items[3], items[4], items[5], items[6],
                                      items[7], items[8]}));
    EXPECT_EQ(Presented(), (Calls{"AvCharEquip(7,0,203)", "AvCharEquip(7,1,11)", "AvCharEquip(7,2,12)",
                                  "AvCharEquip(7,5,13)", "AvCharEquip(7,3,14)", "AvCharEquip(7,6,15)",
                                  "AvCharEquip(7,4,16)", "AvCharSheathe(7,7)", "AvCharSheathe(7,8)"}));
    // The view slot of each equipment slot reads that slot back.
    for (uint32_t slot = 0; slot < 7; ++slot) {
        static const uint32_t VIEW_SLOT[7] = {0, 1, 2, 5, 3, 6, 4};
        EXPECT_EQ(CharCliAgentGetEquippedItem(AGENT, VIEW_SLOT[slot]), items[slot]) << slot;
    }
    EXPECT_EQ(CharCliAgentGetBundle(AGENT), 0u);
    ASSERT_TRUE(m_conn.Receive(0x6d, {AGENT, BUNDLE_A, 21u}));
    EXPECT_EQ(CharCliAgentGetBundle(AGENT), BUNDLE_A);
    EXPECT_EQ(CharCliAgentGetEquippedItem(AGENT, 1), 21u);
    EXPECT_EQ(CharCliAgentGetBundle(99), 0u);  // no such agent
}

TEST_F(CharCliEquipTest, ASlotPastTheNineIsRefusedAndOtherAgentsAreIgnored) {
    {
        FakeGameConn conn;  // a failed handler ends its connection
        EXPECT_FALSE(conn.Receive(0x6f, {AGENT, 9u, SWORD}));
    }
    FakeAgentAdd(8, 2, 0, {0, 0, 0, 0});  // a gadget
    CallLogTake();
    EXPECT_TRUE(m_conn.Receive(0x6f, {8u, 0u, SWORD}));
    EXPECT_TRUE(m_conn.Receive(0x6d, {99u, SWORD, 0u}));
    EXPECT_TRUE(Presented().empty());
}

TEST_F(CharCliEquipTest, CostumesShowTheirSetsAuraWhileWorn) {
    // A body set and a hat set whose kind names an aura.
    uint32_t body = 0, hat = 0;
    for (uint32_t set = 1; set <= COSTUME_BODY_COUNT && !body; ++set)
        if (ConstCostumeGetBodyKind(set) < AURAS && ConstCostumeFindBodySet(ConstCostumeGetBodyItem(set, 3, 0), 0) == set)
            body = set;
    for (uint32_t set = 1; set <= COSTUME_HAT_COUNT && !hat; ++set)
        if (ConstCostumeGetHatKind(set) < AURAS && ConstCostumeFindHatSet(ConstCostumeGetHatItem(set, 0), 0) == set)
            hat = set;
    ASSERT_NE(body, 0u);
    ASSERT_NE(hat, 0u);
    g_fakeCharNeighbours.items[301] = Item(ConstCostumeGetBodyItem(body, 3, 0), 0);
    g_fakeCharNeighbours.items[302] = Item(ConstCostumeGetHatItem(hat, 0), 0);
    const uint32_t bodyAura = ConstCostumeGetBodyKind(body), hatAura = ConstCostumeGetHatKind(hat);
    auto preload = [](uint32_t aura) {
        return "ModelPreloadFile(" + std::to_string(ConstAuraGet(aura)->file) + ")";
    };
    auto aura = [](uint32_t id, uint32_t on) { return "AvCharAura(7," + std::to_string(id) + "," + std::to_string(on) + ")"; };

    Equip(7, 301);
    EXPECT_EQ(Presented(), (Calls{preload(bodyAura), aura(bodyAura, 1), "AvCharEquip(7,7,301)"}));
    Equip(8, 302);
    EXPECT_EQ(Presented(), (Calls{preload(hatAura), aura(hatAura, 1), "AvCharEquip(7,8,302)"}));
    Equip(7, 0);
    EXPECT_EQ(Presented(), (Calls{aura(bodyAura, 0), "AvCharSheathe(7,7)"}));
    // An item the costume sets do not hold shows no aura.
    Equip(8, SWORD);
    EXPECT_EQ(Presented(), (Calls{aura(hatAura, 0), "AvCharEquip(7,8,203)"}));
}

// --- Display table and forwards ----------------------------------------------------------------

TEST_F(CharCliAgentEventTest, DisplayedAgentsJoinAndLeaveTheirTeamsPartiesOnAGameMap) {
    g_fakeCharNeighbours.teamParties[TEAM] = {11, 12};
    g_fakeCharNeighbours.mapType = 1;
    ASSERT_TRUE(m_conn.Receive(0xaa, {AGENT, TEAM, 3u}));
    ASSERT_TRUE(m_conn.Receive(0xaa, {AGENT, TEAM, 4u}));  // already shown: nothing
    EXPECT_EQ(Presented(), (Calls{"PartyCliAddTeamAgent(11,7)", "PartyCliAddTeamAgent(12,7)"}));
    EXPECT_EQ(CharCliAgentIsDisplayed(AGENT), 1u);
    ASSERT_TRUE(m_conn.Receive(0x3e, {AGENT}));
    EXPECT_EQ(Presented(), (Calls{"PartyCliRemoveTeamAgent(11,7)", "PartyCliRemoveTeamAgent(12,7)", "AvCharDestroy(7)"}));
    EXPECT_EQ(CharCliAgentIsDisplayed(AGENT), 0u);

    // In an outpost the table changes alone.
    g_fakeCharNeighbours.mapType = 0;
    ASSERT_TRUE(m_conn.Receive(0xaa, {AGENT, TEAM, 3u}));
    EXPECT_EQ(CharCliAgentIsDisplayed(AGENT), 1u);
    ASSERT_TRUE(m_conn.Receive(0x3e, {AGENT}));
    EXPECT_EQ(Presented(), (Calls{"AvCharDestroy(7)"}));
    EXPECT_EQ(CharCliAgentIsDisplayed(AGENT), 0u);
}

TEST_F(CharCliAgentEventTest, ARemovedPlayerLeavesTheDisplayTableToo) {
    ASSERT_TRUE(m_conn.Receive(0x59, {3u, AGENT, 0u, 0u, 0u, 0u, u"P"}));
    ASSERT_TRUE(m_conn.Receive(0xaa, {AGENT, TEAM, 3u}));
    ASSERT_TRUE(m_conn.Receive(0x5a, {3u}));
    EXPECT_EQ(CharCliAgentIsDisplayed(AGENT), 0u);
}

TEST_F(CharCliAgentEventTest, MessagesGoOnToTheirViewEntries) {
    g_fakeCharNeighbours.playerId = 2;
    ASSERT_TRUE(m_conn.Receive(0x59, {2u, AGENT, 0u, 6u, 0u, 0u, u"Me"}));
    FakeAgentAdd(8, 2, 0, {0, 0, 0, 0});  // a gadget
    FakeAgentAdd(9, 3, 0, {0, 0, 0, 0});  // neither
    CallLogTake();
    char16_t path[3];
    MakeArchiveFilePath(0x1234, path);
    const struct {
        uint32_t id;
        FakeGameFields fields;
        Calls calls;
    } cases[] = {
        {0x35, {AGENT, 1.5f, 2.0f}, {"AvCharSetAttackSpeed(7,1.5,2)"}},
        {0x48, {AGENT, 3u}, {"AvCharMsg48(7,3)"}},
        {0x5c, {AGENT, 9u, 4u}, {"AvCharMsg5C(9,4)"}},
        {0x5c, {8u, 9u, 4u}, {}},  // only for the controlled agent
        {0xa1, {1.0f, 2.0f, 3u, AGENT, 4u, 5u, 6u}, {"AvCharMsgA1({1,2,3},7,4,5,6)"}},
        {0xa4, {AGENT, 1.0f, 2.0f, 3u, 0.5f, 4u, 5u, 6u}, {"AvCharProjectile(7,{1,2,3},0.5,4,5)"}},
        {0xa4, {8u, 1.0f, 2.0f, 3u, 0.5f, 4u, 5u, 6u}, {"AvGadgetProjectile(8,{1,2,3},0.5,4,5)"}},
        {0xa4, {9u, 1.0f, 2.0f, 3u, 0.5f, 4u, 5u, 6u}, {}},
        {0xa6, {AGENT, 1u, 2u}, {"AvCharJoinAppearance(7,1,2)"}},
        {0xa7, {AGENT, 3u, 4u}, {"AvCharLandingCallback(7,3,4)"}},
        {0xa7, {8u, 3u, 4u}, {"AvGadgetCallback(8,3,4)"}},
        {0xa7, {99u, 3u, 4u}, {}},  // an agent the engine does not know
        {0xa9, {AGENT, 0x1234u}, {"AvCharPlayVoice(7," + CallLogUtf8(path) + ",4)"}},
        {0xbe, {AGENT}, {"AvCharRebuildComposite(7)", "FrameBroadcastMsg(0x10000007,=7)"}},
        {0xbe, {8u}, {"AvCharRebuildComposite(8)"}},
        {0xbe, {0u}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FakeGameDescribe(c.fields));
        ASSERT_TRUE(m_conn.Receive(c.id, c.fields));
        EXPECT_EQ(Presented(), c.calls);
    }
}

TEST_F(CharCliAgentEventTest, AJoiningPlayerShowsItsLook) {
    ASSERT_TRUE(m_conn.Receive(0x59, {2u, AGENT, 0u, 6u, 0u, 0u, u"P"}));
    ASSERT_TRUE(m_conn.Receive(0x59, {3u, 0u, 0u, 6u, 0u, 0u, u"Q"}));  // no character yet
    EXPECT_EQ(Presented(), (Calls{"AvCharJoinAppearance(7,0,6)"}));
}

TEST_F(CharCliAgentEventTest, BrokenMessagesAreRefusedUnchanged) {
    const struct {
        uint32_t id;
        FakeGameFields fields;
    } cases[] = {
        {0x35, {AGENT, 0.0f, 2.0f}},  // the views divide by both
        {0x35, {AGENT, 1.0f, 0.0f}},
        {0xa4, {99u, 1.0f, 2.0f, 3u, 0.5f, 4u, 5u, 6u}},  // an agent the engine does not know
        {0xae, {99u, 5u}},
        {0xae, {AGENT, 0x10000u}},  // past the NPC table's limit
        {0xa9, {AGENT, 0u}},         // archive file ids count from 1
    };
    CLogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(FakeGameDescribe(c.fields));
        FakeGameConn conn;  // a failed handler ends its connection
        EXPECT_FALSE(conn.Receive(c.id, c.fields));
        EXPECT_TRUE(Presented().empty());
    }
    FakeAgentAdd(8, 2, 0, {0, 0, 0, 0});
    FakeGameConn conn;
    EXPECT_FALSE(conn.Receive(0xae, {8u, 5u}));  // a gadget is no character
    EXPECT_EQ(CharCliCharOf(AGENT)->OverrideClass(), 0u);
    EXPECT_EQ(HandlerLogs(&log), 7);
}

TEST_F(CharCliAgentEventTest, ATransformationShowsTheFormUntilUndone) {
    ASSERT_TRUE(m_conn.Receive(0xae, {AGENT, 5u}));
    EXPECT_EQ(CharCliCharOf(AGENT)->OverrideClass(), CHAR_CLASS_MONSTER_BASE + 5);
    // The form's class row exists before the server describes it.
    EXPECT_NE(CharCliCharacterGetRecord(AGENT), nullptr);
    ASSERT_TRUE(m_conn.Receive(0xae, {AGENT, 0u}));
    EXPECT_EQ(CharCliCharOf(AGENT)->OverrideClass(), 0u);
    EXPECT_EQ(Presented(), (Calls{"AvCharSetOverrideForm(7,536870917)", "AvCharClearOverrideForm(7)"}));
}

}  // namespace
