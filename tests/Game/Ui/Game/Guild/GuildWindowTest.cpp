// The guild window on the frame harness: the content by guild state, the header's travel
// button and status line, and the context that keeps the last page; the guild client and
// mission client as knobs (support/fakes/FakeGmNeighbours.h), the transactions logged
// (support/fakes/FakeGuildTransactions.cpp).
#include "Game/Ui/Game/Guild/Guild.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Ui/Game/Guild/GuildInvite.h"
#include "Game/Ui/Game/Guild/GuildTransaction.h"
#include "GuildTestTexts.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessText.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmNeighbours.h"

namespace {

constexpr uint32_t DIALOG_CHILD = 33;

class GuildWindowTest : public testing::Test {
protected:
    void SetUp() override {
        FakeGmReset();
        GuildTestWaitingTexts();
        GuildContextCreate();
        g_fakeGm.ownGuild = 3;
        g_fakeGm.guilds[0] = {u"Night <Watch>", u"NW"};
        g_fakeGm.guildReady = true;
        g_fakeGm.guildRankValue = 40;
        // A recording frame hears what the window broadcasts to the game.
        m_listener = FrameCreate(0, 0, 1, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(m_listener, GUILD_MSG_HALL_TRAVEL);
        FrameSubscribeMsg(m_listener, GUILD_MSG_HALL_LEAVE);
        m_h.Frames().LogOnly({GUILD_MSG_HALL_TRAVEL, GUILD_MSG_HALL_LEAVE});
        m_h.Frames().On(0, GUILD_MSG_HALL_TRAVEL, [this](const FrameMsgHdr*, void* p1, void*) {
            m_heard += "travel " + std::to_string(((const uint8_t*)p1)[0]) + ";";
        });
        m_h.Frames().On(0, GUILD_MSG_HALL_LEAVE, [this](const FrameMsgHdr*, void*, void*) { m_heard += "leave;"; });
    }
    void TearDown() override {
        FrameDestroy(m_window);
        GuildContextDestroy();
        CallLogTake();
    }
    void Open() { m_window = FrameCreate(0, 0x159, DIALOG_CHILD, GuildWindowProc, nullptr, u"Guild"); }
    uint32_t Content() { return FrameGetChild(m_window, GUILD_WINDOW_CHILD_CONTENT); }
    uint32_t Nav(uint32_t child) { return Content() ? FrameGetChild(Content(), child) : 0; }
    std::string Status() {
        Array<char16_t> coded;
        CtlTextMlGetCodedText(Nav(GUILD_NAV_CHILD_STATUS), &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    }
    void Broadcast(uint32_t msg, uint32_t w0 = 0, uint32_t w1 = 0) {
        uint32_t payload[2] = {w0, w1};
        FrameBroadcastMsg(msg, payload, nullptr);
    }

    CFrameDriverHarness m_h;
    uint32_t m_listener = 0, m_window = 0;
    std::string m_heard;
};

TEST_F(GuildWindowTest, EmptyUntilTheGuildDataArrivesThenByGuildState) {
    g_fakeGm.guildReady = false;
    Open();
    EXPECT_EQ(Content(), 0u);
    g_fakeGm.guildReady = true;
    Broadcast(GUILD_MSG_READY);
    ASSERT_NE(Content(), 0u);
    EXPECT_NE(Nav(GUILD_NAV_CHILD_PAGES), 0u);
    Array<char16_t> title;
    CtlTextGetCodedText(Nav(GUILD_NAV_CHILD_TITLE), &title);
    EXPECT_EQ(FrameTestReadableText(title.Ptr()), "510{\"Night <Watch>\",\"NW\"}");
    // Leaving the guild: the invitations page alone, at once.
    g_fakeGm.ownGuild = 0;
    Broadcast(GUILD_MSG_RESET);
    ASSERT_NE(Content(), 0u);
    Array<char16_t> header;
    CtlTextGetCodedText(FrameGetChild(Nav(GUILD_INCOMING_CHILD_MEMBER), GUILD_INVITATIONS_CHILD_HEADER), &header);
    EXPECT_EQ(FrameTestReadableText(header.Ptr()), "27727{}");
    // Joining one brings the header back.
    g_fakeGm.ownGuild = 3;
    Broadcast(GUILD_MSG_OWN_GUILD_SET);
    EXPECT_NE(Nav(GUILD_NAV_CHILD_PAGES), 0u);
}

TEST_F(GuildWindowTest, TheManagerLivesWithTheWindowAndHearsTheResults) {
    Open();
    Broadcast(GUILD_MSG_TRANSACTION_RESULT, 4, 25);
    FrameDestroy(m_window);
    m_window = 0;
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"GuildTransactionMgrCreate", "GuildTransactionResult(4,25)",
                                                       "GuildTransactionMgrDestroy"}));
}

TEST_F(GuildWindowTest, TheTravelButtonByRankValueAndRegion) {
    struct Case {
        uint32_t rankValue, region;
        bool shown;
    } cases[] = {
        {39, 0, false},
        {40, 0, true},
        {40, 1, false},
        {900, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rank value " << c.rankValue << ", region " << c.region);
        g_fakeGm.guildRankValue = c.rankValue;
        g_fakeGm.missionRegion = c.region;
        Open();
        EXPECT_EQ(FrameIsShown(Nav(GUILD_NAV_CHILD_TRAVEL)), c.shown);
        FrameDestroy(m_window);
    }
    // The rank value of the own guild changes while the window is open; another guild's does not count.
    g_fakeGm.guildRankValue = 39;
    g_fakeGm.missionRegion = 0;
    Open();
    Broadcast(GUILD_MSG_RANK_VALUE, 8, 40);
    EXPECT_FALSE(FrameIsShown(Nav(GUILD_NAV_CHILD_TRAVEL)));
    Broadcast(GUILD_MSG_RANK_VALUE, 3, 40);
    EXPECT_TRUE(FrameIsShown(Nav(GUILD_NAV_CHILD_TRAVEL)));
}

TEST_F(GuildWindowTest, ThePressTravelsOrLeavesOnceUntilRebuilt) {
    g_fakeGm.guildGuid[0] = 0xAB;
    Open();
    uint32_t travel = Nav(GUILD_NAV_CHILD_TRAVEL);
    CtlSendMsg85(travel);
    EXPECT_EQ(m_heard, "travel 171;");
    EXPECT_FALSE(FrameIsEnabled(travel));
    CtlSendMsg85(travel);
    EXPECT_EQ(m_heard, "travel 171;");
    // In the own hall the button leaves it; a rebuild enables it again.
    g_fakeGm.missionKind = 4;
    Broadcast(GUILD_MSG_READY);
    travel = Nav(GUILD_NAV_CHILD_TRAVEL);
    EXPECT_TRUE(FrameIsEnabled(travel));
    CtlSendMsg85(travel);
    EXPECT_EQ(m_heard, "travel 171;leave;");
}

TEST_F(GuildWindowTest, TheStatusLine) {
    g_fakeGm.guildValues[0] = 11;  // the third number
    g_fakeGm.guildValues[2] = 22;  // the first
    g_fakeGm.alliancePoints = 500;
    Open();
    // No faction and a zero statistic read as text 537; code 7 has no team text.
    EXPECT_EQ(Status(), "31242{22,500,11,100298{},537{},537{}}");
    g_fakeGm.guildValues[1] = 9;
    g_fakeGm.guildValues[3] = 2;
    g_fakeGm.allianceFaction = 1;
    Broadcast(GUILD_MSG_STAT2, 9);
    EXPECT_EQ(Status(), "31242{22,500,11,2578{},4{9}," + std::to_string(ConstCharGetFactionName(1)) + "{}}");
}

// An alliance faction past the four the name table holds (the server's byte, 5 to 255): the
// status shows it as not available and logs it; a known faction shows again afterwards.
TEST_F(GuildWindowTest, AnAllianceFactionPastTheNamesIsLoggedAndShownAsNotAvailable) {
    Open();
    for (const uint32_t faction : {5u, 255u}) {
        SCOPED_TRACE(faction);
        CLogCapture log;
        g_fakeGm.allianceFaction = faction;
        Broadcast(GUILD_MSG_STAT2, 0);
        EXPECT_TRUE(log.Contains("GuildNav: alliance faction " + std::to_string(faction) + " has no name"));
        EXPECT_EQ(Status(), "31242{0,0,0,100298{},537{},537{}}");
    }
    g_fakeGm.allianceFaction = 1;
    Broadcast(GUILD_MSG_STAT2, 0);
    EXPECT_EQ(Status(), "31242{0,0,0,100298{},537{}," + std::to_string(ConstCharGetFactionName(1)) + "{}}");
}

TEST_F(GuildWindowTest, TheLastPageSurvivesReopeningUntilAReset) {
    Open();
    const uint32_t pages = Nav(GUILD_NAV_CHILD_PAGES);
    EXPECT_EQ(CtlPageGetSelected(pages), (int32_t)GUILD_PAGE_ROSTER);
    FrameNotifyParent(pages, 7, (void*)(uintptr_t)GUILD_PAGE_ALLIANCE, nullptr);
    EXPECT_EQ(GuildContextGet()->selectedPage, (uint32_t)GUILD_PAGE_ALLIANCE);
    FrameDestroy(m_window);
    Open();
    EXPECT_EQ(CtlPageGetSelected(Nav(GUILD_NAV_CHILD_PAGES)), (int32_t)GUILD_PAGE_ALLIANCE);
    FrameDestroy(m_window);
    GuildContextReset();
    Open();
    EXPECT_EQ(CtlPageGetSelected(Nav(GUILD_NAV_CHILD_PAGES)), (int32_t)GUILD_PAGE_ROSTER);
}

}  // namespace
