// The roster's player entries over the real party client: heroes in slot order, the limits a
// server may overrun, the assist button of called targets, and the agent name control.
#include "Game/Ui/Game/Party/PtMember.h"

#include <gtest/gtest.h>

#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FramePlace.h"
#include "PtUiFixture.h"
#include "support/LogCapture.h"

namespace {

class PtMemberTest : public PtUiFixture {
protected:
    // The player entry of `player` in a roster of the own party.
    uint32_t Entry(uint32_t roster, uint32_t player) { return Listed(roster, PT_ROSTER_LIST_PLAYERS, player); }
    static uint32_t Hero(uint32_t entry, uint32_t agent) { return FrameGetChild(entry, agent + 4); }
    void AddHero(uint32_t owner, uint32_t agent) {
        ASSERT_TRUE(m_conn.Receive(0x1c2, {OWN_PARTY, owner, agent, agent % 37 + 1, 0u}));
    }
    static uint32_t Assist(uint32_t entry) { return FrameGetChild(entry, 2); }
};

TEST_F(PtMemberTest, RemovingAHeroMovesTheLaterOnesUp) {
    Own({1});
    const uint32_t entry = Entry(Roster(0), 1);
    for (uint32_t agent : {301u, 302u, 303u}) AddHero(1, agent);
    EXPECT_EQ(FrameGetUserData(Hero(entry, 303)), 2u);
    ASSERT_TRUE(m_conn.Receive(0x1c3, {OWN_PARTY, 1u, 302u}));
    EXPECT_EQ(Hero(entry, 302), 0u);
    EXPECT_EQ(FrameGetUserData(Hero(entry, 301)), 0u);
    EXPECT_EQ(FrameGetUserData(Hero(entry, 303)), 1u);
}

TEST_F(PtMemberTest, RemovingTheSelectedHeroDeselectsItFirst) {
    Own({1});
    const uint32_t roster = Roster(0);
    const uint32_t entry = Entry(roster, 1);
    AddHero(1, 301);
    Take();
    const PtSelection ask = {MEMBER_TYPE_HERO, 1, PtMakeHeroKey(1, 301)};
    FrameNotifyParent(Hero(entry, 301), PT_ENTRY_NOTIFY_SELECT, (void*)&ask, nullptr);
    EXPECT_EQ(Take(), (std::vector<Told>{{8, PtMakeHeroKey(1, 301)}}));
    ASSERT_TRUE(m_conn.Receive(0x1c3, {OWN_PARTY, 1u, 301u}));
    EXPECT_EQ(Take(), (std::vector<Told>{{8, 0}}));
}

// A server that sends an eighth hero for one player, a hero id the hero key cannot hold, or a
// hero twice: each is left out and logged, and the entry keeps working.
TEST_F(PtMemberTest, HeroesBeyondTheSlotsOrTheKeyAreLeftOut) {
    Own({1, 2});
    const uint32_t roster = Roster(0);
    const uint32_t entry = Entry(roster, 1);
    CLogCapture log;
    for (uint32_t agent = 301; agent <= 308; ++agent) AddHero(1, agent);
    AddHero(2, 0xFFFF);
    EXPECT_NE(Hero(entry, 307), 0u);
    EXPECT_EQ(Hero(entry, 308), 0u);
    EXPECT_TRUE(log.Contains("hero agent 308 left out"));
    EXPECT_EQ(Hero(Entry(roster, 2), 0xFFFF), 0u);
    EXPECT_TRUE(log.Contains("hero agent 65535 of player 2 does not fit a hero key"));
    ASSERT_TRUE(m_conn.Receive(0x1c3, {OWN_PARTY, 1u, 301u}));
    EXPECT_EQ(FrameGetUserData(Hero(entry, 307)), 5u);
}

// Called targets: the newest caller's button is marked; when its call ends the older caller
// is marked again and the ended one's button hidden.
TEST_F(PtMemberTest, AssistButtonFollowsTheNewestCall) {
    Own({1, 2});
    const uint32_t roster = Roster(0);
    const uint32_t first = Entry(roster, 1), second = Entry(roster, 2);
    EXPECT_FALSE(FrameIsShown(Assist(first)));
    PartyCliSetPlayerSignal(1, 500);
    PartyCliSetPlayerSignal(2, 600);
    EXPECT_TRUE(FrameIsShown(Assist(first)));
    EXPECT_EQ(FrameGetUserData(Assist(first)), 0u);
    EXPECT_EQ(FrameGetUserData(Assist(second)), 1u);
    PartyCliSetPlayerSignal(2, 0);
    EXPECT_FALSE(FrameIsShown(Assist(second)));
    EXPECT_TRUE(FrameIsShown(Assist(first)));
    EXPECT_EQ(FrameGetUserData(Assist(first)), 1u);
}


// The agent name control: a player entry's child 0, styled from the entry's own style, built
// on the base control that start-up hands in, or a bare frame when none was.
float s_baseHeight = 0.0f;

void NameBaseStandIn(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *((const FrameMeasureMsg*)p1)->result = {40.0f, s_baseHeight};
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

class PtAgentNameTest : public PtMemberTest {
protected:
    void TearDown() override {
        PtAgentNameSetBaseProc(nullptr);
        FrameSetScreenMetrics(1920, 1080, 1.0f);
        PtMemberTest::TearDown();
    }
    static uint32_t Name(uint32_t entry) { return FrameGetChild(entry, 0); }
    static float MeasuredHeight(uint32_t frame) {
        MathVec2 size{};
        const MathVec2 limit = {200.0f, 200.0f};
        FrameGetDesiredSize(&size, frame, &limit);
        return size.y;
    }
};

TEST_F(PtAgentNameTest, PlayerEntryNamesItsPlayerWithTheEntryStyle) {
    PtAgentNameSetBaseProc(NameBaseStandIn);
    Own({1});
    const struct {
        uint32_t rosterStyle;
        uint32_t nameStyle;
    } cases[] = {{0, 0x468300}, {0x1000, 0x469300}, {0x2000, 0x568300}, {0x4000, 0x668300}, {0x6000, 0x768300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rosterStyle);
        const uint32_t roster = Roster(0, c.rosterStyle);
        const uint32_t name = Name(Entry(roster, 1));
        ASSERT_NE(name, 0u);
        EXPECT_EQ(FrameTestStyles(name, 0xFFFFFFFFu), c.nameStyle);
        EXPECT_TRUE(FrameHasClass(name, PtAgentNameProc));
        EXPECT_TRUE(FrameHasClass(name, NameBaseStandIn));
        FrameDestroy(roster);
    }
}

// The base's height, 4 more where a screen pixel is larger than a frame unit, always snapped
// up to the pixel grid (a value on it stays).
TEST_F(PtAgentNameTest, MeasuresAsItsBaseSnappedToThePixelGrid) {
    PtAgentNameSetBaseProc(NameBaseStandIn);
    Own({1});
    const uint32_t name = Name(Entry(Roster(0), 1));
    const struct {
        bool coarse;
        float base;
        float pixels;  // the expected height in screen pixels
    } cases[] = {{false, 13.3f, 14.0f}, {false, 12.0f, 12.0f}, {true, 10.0f, 13.0f}, {true, 16.0f / 0.9f - 4.0f, 16.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coarse << " " << c.base);
        FrameSetScreenMetrics(c.coarse ? 792 : 1920, c.coarse ? 536 : 1080, 1.0f);
        ASSERT_EQ(FrameGetPixelUnit() > 1.0f, c.coarse);
        s_baseHeight = c.base;
        EXPECT_NEAR(MeasuredHeight(name), c.pixels * FrameGetPixelUnit(), 1e-3f);
    }
}

// Without the base the name control is a bare frame and the entry works on.
TEST_F(PtAgentNameTest, WithoutTheBaseTheNameIsABareFrame) {
    Own({1});
    const uint32_t entry = Entry(Roster(0), 1);
    const uint32_t name = Name(entry);
    ASSERT_NE(name, 0u);
    EXPECT_FALSE(FrameHasClass(name, NameBaseStandIn));
    EXPECT_EQ(FrameTestStyles(name, 0xFFFFFFFFu), 0x468300u);
    EXPECT_GE(MeasuredHeight(name), 0.0f);
    PartyCliSetPlayerSignal(1, 500);
    EXPECT_TRUE(FrameIsShown(Assist(entry)));
}

}  // namespace
