// The roster's player entries over the real party client: heroes in slot order, the limits a
// server may overrun, the assist button of called targets, and the agent name control.
#include "Game/Ui/Game/Party/PtMember.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Game/Ui/Game/Party/PtAssistButton.h"
#include "PtUiFixture.h"
#include "support/CallLog.h"
#include "support/LogCapture.h"

namespace {

using Calls = std::vector<std::string>;

class PtMemberTest : public PtUiFixture {
protected:
    // The player entry of `player` in a roster of the own party.
    uint32_t Entry(uint32_t roster, uint32_t player) { return Listed(roster, PT_ROSTER_LIST_PLAYERS, player); }
    static uint32_t Hero(uint32_t entry, uint32_t agent) { return FrameGetChild(entry, agent + 4); }
    void AddHero(uint32_t owner, uint32_t agent) {
        ASSERT_TRUE(m_conn.Receive(0x1c2, {OWN_PARTY, owner, agent, agent % 37 + 1, 0u}));
    }
    static uint32_t Assist(uint32_t entry) { return FrameGetChild(entry, 2); }
    static bool Latest(uint32_t entry) {
        uint32_t latest = 0;
        FrameSendMsg(Assist(entry), PT_ASSIST_BTN_MSG_GET_LATEST, nullptr, &latest);
        return latest != 0;
    }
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
    // The wire's fields are 16 bits wide; a row from elsewhere with a wider id is refused too
    // (its key would name hero 0 of player 3).
    PartyCliHero wide = {};
    wide.agentId = 0x30000;
    wide.ownerPlayerId = 2;
    RowNote added = {0, &wide};
    FrameBroadcastMsg(0x1000011E, &added, nullptr);
    EXPECT_EQ(Hero(Entry(roster, 2), 0x30000), 0u);
    EXPECT_TRUE(log.Contains("hero agent 196608 of player 2 does not fit a hero key"));
    ASSERT_TRUE(m_conn.Receive(0x1c3, {OWN_PARTY, 1u, 301u}));
    EXPECT_EQ(FrameGetUserData(Hero(entry, 307)), 5u);
}

// Called targets: the newest caller's button is marked; when its call ends the older caller
// is marked again and the ended one's button hidden. A click takes the caller's target while
// it is a valid agent.
TEST_F(PtMemberTest, AssistButtonFollowsTheNewestCall) {
    Own({1, 2});
    const uint32_t roster = Roster(0);
    const uint32_t first = Entry(roster, 1), second = Entry(roster, 2);
    EXPECT_FALSE(FrameIsShown(Assist(first)));
    PartyCliSetPlayerSignal(1, 500);
    PartyCliSetPlayerSignal(2, 600);
    EXPECT_TRUE(FrameIsShown(Assist(first)));
    EXPECT_FALSE(Latest(first));
    EXPECT_TRUE(Latest(second));
    PartyCliSetPlayerSignal(2, 0);
    EXPECT_FALSE(FrameIsShown(Assist(second)));
    EXPECT_TRUE(FrameIsShown(Assist(first)));
    EXPECT_TRUE(Latest(first));
    CallLogTake();
    FrameNotifyParent(Assist(first), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    EXPECT_EQ(CallLogTake(), Calls{});  // 500 is no agent in view
    g_fakePt.validAgents = {500};
    FrameNotifyParent(Assist(first), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    EXPECT_EQ(CallLogTake(), Calls{"AvSelectSetManual(500)"});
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
    } cases[] = {
        {false, 13.3f, 14.0f}, {false, 12.0f, 12.0f}, {true, 10.0f, 13.0f}, {true, 16.0f / 0.9f - 4.0f, 16.0f}};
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

namespace {

// The name controls of every entry kind on a base that keeps what it is told: its create
// parameter (the agent id), the player it shows, whether it shows it absent or selected.
struct NameTold {
    uint32_t msg;
    uint32_t value;
    bool operator==(const NameTold&) const = default;
};
std::map<uint32_t, std::vector<NameTold>> s_nameTold;  // by name control frame

void NameRecorderBase(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            s_nameTold[hdr->frameId].push_back({0, p1 ? (uint32_t)(uintptr_t) * (void* const*)p1 : 0u});
            break;
        case 86:
        case 87:
        case 88: s_nameTold[hdr->frameId].push_back({hdr->msgId, (uint32_t)(uintptr_t)p1}); return;
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {40.0f, 20.0f}; return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

class PtEntryNameTest : public PtMemberTest {
protected:
    void SetUp() override {
        PtMemberTest::SetUp();
        PtAgentNameSetBaseProc(NameRecorderBase);
        s_nameTold.clear();
    }
    void TearDown() override {
        PtAgentNameSetBaseProc(nullptr);
        s_nameTold.clear();
        PtMemberTest::TearDown();
    }
    static uint32_t Name(uint32_t entry) { return FrameGetChild(entry, 0); }
    static std::vector<NameTold> TakeName(uint32_t name) { return std::exchange(s_nameTold[name], {}); }
    static MathRect Placed(uint32_t frame) {
        MathVec2 offset{}, size{}, parentSize{};
        uint32_t anchors = 0;
        FrameGetPlacement(frame, &offset, &size, &parentSize, &anchors);
        return {offset.x, offset.y, offset.x + size.x, offset.y + size.y};
    }
};

// A click on any entry's name control asks the roster for that member; the roster then shows
// the new one selected and the old one not.
TEST_F(PtEntryNameTest, ClickingANameSelectsItsMember) {
    Own({1});
    const uint32_t roster = Roster(0);
    AddHero(1, 301);
    ASSERT_TRUE(m_conn.Receive(0x1bf, {OWN_PARTY, 50u, u"Hench", 0u, 0u}));
    const uint32_t player = Entry(roster, 1);
    const struct {
        const char* what;
        uint32_t name;
        uint32_t id;     // the selected id the parent hears
        uint32_t agent;  // the create parameter of the name control
    } cases[] = {
        {"player", Name(player), 1, 0},
        {"hero", Name(Hero(player, 301)), PtMakeHeroKey(1, 301), 301},
        {"henchman", Name(Listed(roster, PT_ROSTER_LIST_HENCHMEN, 50)), 50, 50},
    };
    uint32_t previous = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.name, 0u);
        EXPECT_EQ(s_nameTold[c.name].at(0), (NameTold{0, c.agent}));
        s_nameTold[c.name].clear();
        Take();
        FrameNotifyParent(c.name, 7, (void*)(uintptr_t)1, nullptr);
        EXPECT_EQ(Take(), (std::vector<Told>{{8, c.id}}));
        EXPECT_EQ(TakeName(c.name), (std::vector<NameTold>{{88, 1}}));
        if (previous) {
            EXPECT_EQ(TakeName(previous), (std::vector<NameTold>{{88, 0}}));
        }
        previous = c.name;
    }
    // Clicked again to be deselected, the roster lets go of it.
    FrameNotifyParent(previous, 7, nullptr, nullptr);
    EXPECT_EQ(Take(), (std::vector<Told>{{8, 0}}));
    EXPECT_EQ(TakeName(previous), (std::vector<NameTold>{{88, 0}}));
}

// The player's name shows the player, absent while the server says so.
TEST_F(PtEntryNameTest, PlayerNameFollowsThePresentFlag) {
    ASSERT_TRUE(m_conn.Receive(0x1d2, {OWN_PARTY}));
    ASSERT_TRUE(m_conn.Receive(0x1cb, {OWN_PARTY, 1u, 1u}));
    ASSERT_TRUE(m_conn.Receive(0x1cb, {OWN_PARTY, 2u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0x1d3, {OWN_PARTY}));
    ASSERT_TRUE(m_conn.Receive(0x1b2, {OWN_PARTY, 1u}));
    const uint32_t roster = Roster(0);
    const uint32_t present = Name(Entry(roster, 1)), absent = Name(Entry(roster, 2));
    EXPECT_EQ(TakeName(present), (std::vector<NameTold>{{0, 0}, {87, 1}}));
    EXPECT_EQ(TakeName(absent), (std::vector<NameTold>{{0, 0}, {87, 2}, {86, 0}}));
    ASSERT_TRUE(m_conn.Receive(0x1ce, {OWN_PARTY, 2u}));
    EXPECT_EQ(TakeName(absent), (std::vector<NameTold>{{87, 2}}));
    PartyCliSetPlayerSignal(1, 500);
    ASSERT_TRUE(FrameIsShown(Assist(Entry(roster, 1))));
    ASSERT_TRUE(m_conn.Receive(0x1cf, {OWN_PARTY, 1u}));
    EXPECT_EQ(TakeName(present), (std::vector<NameTold>{{86, 0}}));
    EXPECT_FALSE(FrameIsShown(Assist(Entry(roster, 1))));
    EXPECT_TRUE(TakeName(absent).empty());
}

// The server announces members again: the player entry takes the new row's present flag, a
// hero keeps its one entry and slot (logged), a team agent follows what is known of it now
// (with its owner record it moves to the own agents); removing a hero never listed changes
// nothing (logged). No count changes: the parent hears nothing.
TEST_F(PtEntryNameTest, RepeatedAnnouncementsUpdateTheEntries) {
    Own({1, 2});
    const uint32_t roster = Roster(0);
    AddHero(1, 301);
    AddHero(1, 302);
    const uint32_t absent = Entry(roster, 2), owner = Entry(roster, 1);
    TakeName(Name(absent));
    Take();
    CLogCapture log;
    ASSERT_TRUE(m_conn.Receive(0x1cb, {OWN_PARTY, 2u, 1u}));  // again, present now
    EXPECT_EQ(Entry(roster, 2), absent);
    EXPECT_EQ(TakeName(Name(absent)), (std::vector<NameTold>{{87, 2}}));
    const uint32_t first = Hero(owner, 301);
    AddHero(1, 301);
    EXPECT_EQ(Hero(owner, 301), first);
    EXPECT_EQ(FrameGetUserData(first), 0u);
    EXPECT_EQ(FrameGetUserData(Hero(owner, 302)), 1u);
    EXPECT_TRUE(log.Contains("hero agent 301 listed already"));
    uint32_t unknown[] = {0, 999, 1};
    FrameBroadcastMsg(0x1000011F, unknown, nullptr);
    EXPECT_TRUE(log.Contains("hero agent 999 is not listed"));
    EXPECT_NE(Hero(owner, 302), 0u);
    uint32_t agent = 500;
    RowNote added = {0, &agent};
    FrameBroadcastMsg(0x1000013B, &added, nullptr);
    EXPECT_NE(Listed(roster, PT_ROSTER_LIST_OTHER_AGENTS, agent), 0u);
    g_fakePt.ownAgents = {agent};
    FrameBroadcastMsg(0x1000013B, &added, nullptr);
    EXPECT_EQ(Listed(roster, PT_ROSTER_LIST_OTHER_AGENTS, agent), 0u);
    EXPECT_NE(Listed(roster, PT_ROSTER_LIST_OWN_AGENTS, agent), 0u);
    EXPECT_EQ(Take(), std::vector<Told>{});
}

// Top down: the player's name over its heroes (indented past the commander button's room),
// then the henchmen; the roster is as tall as its entries.
TEST_F(PtEntryNameTest, EntriesStackTopDown) {
    Own({1});
    const uint32_t roster = Roster(0);
    AddHero(1, 301);
    AddHero(1, 302);
    ASSERT_TRUE(m_conn.Receive(0x1bf, {OWN_PARTY, 50u, u"Hench", 0u, 0u}));
    MathVec2 size{};
    const MathVec2 limit = {200.0f, 0.0f};
    FrameGetDesiredSize(&size, roster, &limit);
    EXPECT_FLOAT_EQ(size.y, 80.0f);
    const MathVec2 at = {0.0f, 0.0f}, extent = {200.0f, 80.0f};
    FrameSetRect(roster, &at, &extent);
    FrameLayoutRun();
    const uint32_t player = Entry(roster, 1);
    const MathRect players = Placed(FrameGetChild(roster, PT_ROSTER_LIST_PLAYERS));
    EXPECT_FLOAT_EQ(players.y1, 80.0f);
    EXPECT_FLOAT_EQ(players.y0, 20.0f);
    EXPECT_FLOAT_EQ(Placed(FrameGetChild(roster, PT_ROSTER_LIST_HENCHMEN)).y1, 20.0f);
    const MathRect name = Placed(Name(player)), first = Placed(Hero(player, 301)), second = Placed(Hero(player, 302));
    EXPECT_FLOAT_EQ(name.y1, 60.0f);
    EXPECT_FLOAT_EQ(first.y1, name.y0);
    EXPECT_FLOAT_EQ(second.y1, first.y0);
    EXPECT_FLOAT_EQ(Placed(Name(Hero(player, 302))).x0, 22.0f);
    EXPECT_FLOAT_EQ(Placed(Name(Hero(player, 302))).x1, 200.0f);
}

}  // namespace

// A hero the server announces again for another owner under the agent id of the player's own
// hero: that entry has no commander button, and opening the own hero's commander is logged
// there instead of ending the program; the roster goes on.
TEST_F(PtMemberTest, AnotherOwnersHeroWithTheOwnHerosAgentIgnoresTheCommander) {
    constexpr uint32_t COMMANDER_OPENED = 0x10000188;
    g_fakePt.localPlayer = 1;
    Own({1, 2});
    const uint32_t roster = Roster(0);
    AddHero(1, 40);
    AddHero(2, 40);
    CLogCapture log;
    FrameBroadcastMsg(COMMANDER_OPENED, (void*)(uintptr_t)40, nullptr);
    EXPECT_TRUE(log.Contains("PtHero: commander of agent 40 opened, but the entry (owner 2) has no button"));
    AddHero(1, 41);
    EXPECT_NE(Hero(Entry(roster, 1), 41), 0u);
}
