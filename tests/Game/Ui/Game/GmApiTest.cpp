#include "Game/Ui/Game/GmApi.h"

#include <gtest/gtest.h>

#include "Base/Rtl/BitArray.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/GmContext.h"
#include "Game/Ui/Game/GmHelpGuide.h"
#include "Game/Ui/Game/GmPerson.h"
#include "Game/Ui/UiScreens.h"
#include "support/CallLog.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmNeighbours.h"

// The game UI's plain entry points and its shared context, over the character client's bits
// and the friend list as fakes.

namespace {

struct TypeCase {
    uint32_t type, flags, want;
};
constexpr TypeCase TYPE_CASES[] = {
    {2, 0x10000, 8624},
    {2, 0x10000 | 0x100000, 8624},          // unique wins over identified
    {2, 0xFFFFFFFF & ~0x4000000u, 8624},    // whatever the other flags are
    {2, 0x10000 | 0x4000000, 39906},        // unless it is a PvP item
    {2, 0x100000, 8636},
    {2, 0, 100298},
    {0, 0, 8629},
    {19, 0x10000, 53717},
    {36, 0x100000, 39540},
    {12, 0x100000, 39659},
    {24, 0x10000, 100298},  // these types read only the identified flag
    {99, 0x10000, 100298},  // no text for other types
};

// The first mission whose client data matches, for the map state rules.
uint32_t FindMission(bool (*match)(const ConstMissionClientData&)) {
    for (uint32_t m = 0; m < MISSIONS; ++m)
        if (m != GM_API_MISSION_STORY_BITS && match(*ConstMissionGetClientData(m))) return m;
    return MISSIONS;
}

bool Lockable(const ConstMissionClientData& d) {
    return (d.region == 4 || d.region == 5) && (d.flags & 0x100) && d.number != 1453 && d.kind != 10;
}

struct GmApiFixture : ::testing::Test {
    GmApiFixture() { FakeGmReset(); }
    ~GmApiFixture() override { CallLogTake(); }
};

}  // namespace

TEST(GmApi, TextDurationIsOneSecondAndThreeFortiethsAChar) {
    EXPECT_FLOAT_EQ(GmApiTextDuration(u""), 1.0f);
    EXPECT_FLOAT_EQ(GmApiTextDuration(u"twenty characters..."), 2.5f);
}

TEST(GmApi, ItemTypeTextByTypeAndFlags) {
    for (const TypeCase& c : TYPE_CASES) {
        SCOPED_TRACE(testing::Message() << c.type << " " << std::hex << c.flags);
        EXPECT_EQ(GmApiItemTypeText(c.type, c.flags), c.want);
    }
}

TEST(GmApi, BitsTestStopsAtTheWordCount) {
    BitArray bits;
    bits.SetBit(33);
    EXPECT_TRUE(GmApiBitsTest(&bits, 33));
    EXPECT_FALSE(GmApiBitsTest(&bits, 32));
    EXPECT_FALSE(GmApiBitsTest(&bits, 64));  // a word past the set
    EXPECT_FALSE(GmApiBitsTest(&bits, 0xFFFFFFFF));
    EXPECT_FALSE(GmApiBitsTest(nullptr, 0));
}

TEST(GmContext, ResetLeavesOneZeroInEachShortArray) {
    GmContextCreate();
    GmContext* c = GmContextGet();
    for (Array<uint16_t>* shorts : {&c->shortsA, &c->shortsB}) {
        ASSERT_EQ(shorts->Count(), 1u);
        EXPECT_EQ((*shorts)[0], 0u);
        shorts->Add(7);
        shorts->Add(9);
    }
    c->heroIds[3] = 12;
    c->mapPartyWords[7] = 5;
    c->scale = 3.0f;
    c->count = 2;
    c->lastWord = 1;
    GmContextReset();
    for (Array<uint16_t>* shorts : {&c->shortsA, &c->shortsB}) {
        ASSERT_EQ(shorts->Count(), 1u);
        EXPECT_EQ((*shorts)[0], 0u);
    }
    EXPECT_EQ(c->heroIds[3], 0u);
    EXPECT_EQ(c->mapPartyWords[7], 0u);
    EXPECT_EQ(c->scale, 1.0f);
    EXPECT_EQ(c->count, 11u);
    EXPECT_EQ(c->lastWord, 0u);
    GmContextDestroy();
}

TEST(GmContextDeathTest, UsedBeforeItsCreation) {
    EXPECT_DEATH(GmContextGet(), "s_context");
    EXPECT_DEATH(GmContextReset(), "s_context");
}

// The help guide and the person notices live exactly as long as the context.
TEST(GmContextDeathTest, MakesAndFreesItsWindowsContexts) {
    GmContextCreate();
    EXPECT_DEATH(HelpGuideCreate(), "!HelpGuide::s_context");
    EXPECT_DEATH(PersonCreate(), "!Person::s_context");
    GmContextDestroy();
    EXPECT_DEATH(HelpGuideReset(), "HelpGuide::s_context");
    EXPECT_DEATH(PersonClear(), "Person::s_context");
}

TEST_F(GmApiFixture, MissionMapStateTable) {
    const uint32_t lockable = FindMission(Lockable);
    ASSERT_LT(lockable, MISSIONS) << "the mission table has no lockable mission";
    const ConstMissionClientData& data = *ConstMissionGetClientData(lockable);
    const uint32_t plain = FindMission([](const ConstMissionClientData& d) { return d.region < 4; });
    ASSERT_LT(plain, MISSIONS);

    struct Case {
        const char* what;
        uint32_t mission;
        bool completed, otherBit;
        uint32_t normal[3], hard[3];  // story bits set in each set (0: none)
        uint32_t want;
    } cases[] = {
        {"locked", lockable, false, false, {}, {}, 10},
        {"completed", lockable, true, false, {}, {}, data.kind},
        {"unlocked by its bit", lockable, false, true, {}, {}, data.kind},
        {"another region keeps its kind", plain, false, false, {}, {}, ConstMissionGetClientData(plain)->kind},
        {"story: no bits", 38, false, false, {}, {}, 10},
        {"story: all three between the sets", 38, false, false, {116, 118}, {117}, 5},
        {"story: one missing", 38, false, false, {116}, {117}, 10},
        {"past the tables", MISSIONS, false, false, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGmReset();
        if (c.completed) g_fakeGm.completed[c.mission] = 1;
        if (c.otherBit) g_fakeGm.other.SetBit(data.number);
        for (uint32_t bit : c.normal)
            if (bit) g_fakeGm.normal.SetBit(bit);
        for (uint32_t bit : c.hard)
            if (bit) g_fakeGm.hard.SetBit(bit);
        CLogCapture log;
        EXPECT_EQ(GmApiMissionMapState(c.mission), c.want);
        EXPECT_EQ(log.Contains("past the tables"), c.mission >= MISSIONS);
    }
}

TEST_F(GmApiFixture, RememberPlayerAddsTheChatNameOnce) {
    g_fakeGm.chatNames[4] = u"Ann Other";
    GmApiRememberPlayer(4, 3);
    GmApiRememberPlayer(5, 4);  // no name: nothing
    CLogCapture log;
    GmApiRememberPlayer(0x10000, 3);  // a server's id past the player table
    EXPECT_TRUE(log.Contains("past the table"));
    EXPECT_EQ(CallLogText(CallLogTake()), "FriendAdd(Ann Other,Ann Other,3)\n");
}

// Who may be watched: player 5 and hero agent 50 are in the user's party, player 6 and
// agent 60 are not; agent 20 is player 5's character; the user is player 1 on agent 10.
TEST_F(GmApiFixture, ObserveRules) {
    struct Case {
        const char* what;
        bool observer, dead;
        uint32_t player, agent;  // one of the two is asked (the other 0)
        bool want;
    } cases[] = {
        {"nobody", false, false, 0, 0, false},
        {"the user", false, false, 1, 0, true},
        {"a party member while alive", false, false, 5, 0, false},
        {"a party member while dead", false, true, 5, 0, true},
        {"a stranger while dead", false, true, 6, 0, false},
        {"anyone for an observer", true, false, 6, 0, true},
        {"the controlled agent", false, false, 0, 10, true},
        {"a party hero while dead", false, true, 0, 50, true},
        {"a party hero while alive", false, false, 0, 50, false},
        {"another hero while dead", false, true, 0, 60, false},
        {"a member's character by its player", false, true, 0, 20, true},
        {"any agent for an observer", true, false, 0, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGmReset();
        g_fakeGm.observer = c.observer;
        g_fakeGm.dead = c.dead;
        g_fakeGm.player = 1;
        g_fakeGm.controlled = 10;
        g_fakeGm.agentPlayers = {{10, 1}, {20, 5}};
        g_fakeGm.partyPlayers = {1, 5};
        g_fakeGm.partyAgents = {10, 20, 50};
        EXPECT_EQ(c.agent ? GmApiCanObserveAgent(c.agent) : GmApiCanObservePlayer(c.player), c.want);
    }
}
