// The guild roster on the frame harness: categories by rank and their order, members in order
// of online state, time offline and name, counts that follow rank and status changes, the
// officer view with its hints, and a member entry's status, menu and tooltip; the guild
// client as knobs (support/fakes/FakeGmNeighbours.h), transactions logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/Guild/Guild.h"
#include "Game/Ui/Game/Guild/GuildPages.h"
#include "Game/Ui/Game/Guild/GuildRoster.h"
#include "Game/Ui/Game/Guild/GuildRosterRules.h"
#include "GuildTestTexts.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeGmNeighbours.h"

extern uint32_t g_fakeGuildTransactionNextId;

namespace {

constexpr uint32_t DAY = 1440, HOUR = 60;

class GuildRosterTest : public testing::Test {
protected:
    void SetUp() override {
        FakeGmReset();
        GuildTestWaitingTexts();
        GuildContextCreate();
        g_fakeGm.ownGuild = 3;
        g_fakeGm.guilds[0] = {u"Night", u"NW"};
        g_fakeGm.guildRankValue = 40;
        g_fakeGm.playerRank = 3;
        g_fakeGuildTransactionNextId = 1;
        m_listener = FrameCreate(0, 0, 1, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(m_listener, GUILD_MSG_CONVERSATION);
        m_h.Frames().LogOnly({GUILD_MSG_CONVERSATION});
        m_h.Frames().On(0, GUILD_MSG_CONVERSATION, [this](const FrameMsgHdr*, void* p1, void*) {
            m_heard += "talk " + CallLogUtf8((const char16_t*)p1) + ";";
        });
        CallLogTake();
    }
    void TearDown() override {
        FrameDestroy(m_roster);
        GuildContextDestroy();
        CallLogTake();
    }
    void Open() { m_roster = FrameCreate(0, 0, 2, GuildRosterProc, nullptr, u"Roster"); }

    uint32_t Categories() {
        const uint32_t members = FrameGetChild(m_roster, GUILD_ROSTER_CHILD_MEMBERS);
        return CtlViewGetPage(FrameGetChild(members, GUILD_CATEGORY_LIST_CHILD_VIEW));
    }
    uint32_t Category(uint32_t rank) { return FrameGetChild(Categories(), rank); }
    // The ranks of the categories, in their order.
    std::vector<uint32_t> Ranks() {
        std::vector<uint32_t> ranks;
        const uint32_t list = Categories();
        for (uint32_t c = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); c;
             c = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, c))
            ranks.push_back(FrameGetChildCode(c));
        return ranks;
    }
    // The keys of a category's entries, in their order.
    std::vector<uint32_t> Keys(uint32_t rank) {
        std::vector<uint32_t> keys;
        const uint32_t list = FrameGetChild(Category(rank), GUILD_CATEGORY_CHILD_LIST);
        for (uint32_t e = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); e;
             e = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, e))
            keys.push_back(FrameGetChildCode(e));
        return keys;
    }
    GuildCategoryCounts Counts(uint32_t rank) {
        GuildCategoryCounts counts = {99, 99};
        FrameSendMsg(Category(rank), GUILD_CATEGORY_MSG_GET_COUNTS, nullptr, &counts);
        return counts;
    }
    uint32_t Entry(uint32_t rank, uint32_t key) {
        return FrameGetChild(FrameGetChild(Category(rank), GUILD_CATEGORY_CHILD_LIST), key);
    }
    std::string Coded(uint32_t frame, bool multiLine = false) {
        Array<char16_t> coded;
        if (multiLine) CtlTextMlGetCodedText(frame, &coded);
        else CtlTextGetCodedText(frame, &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    }
    void Changed(uint32_t index) {
        GuildCliMemberNote note = {g_fakeGm.members[index].name, 0, 0};
        FrameBroadcastMsg(GUILD_MSG_MEMBER_CHANGED, &note, nullptr);
    }
    void Removed(uint32_t key) {
        for (auto it = g_fakeGm.members.begin(); it != g_fakeGm.members.end(); ++it)
            if (it->slot == key) {
                g_fakeGm.members.erase(it);
                break;
            }
        FrameBroadcastMsg(GUILD_MSG_MEMBER_REMOVED, &key, nullptr);
    }

    CFrameDriverHarness m_h;
    uint32_t m_listener = 0, m_roster = 0;
    std::string m_heard;
};

TEST_F(GuildRosterTest, CategoriesByRankAndMembersByOnlineTimeAndName) {
    g_fakeGm.members = {
        FakeGmMember(1, u"Zed", 3, 0, 5 * DAY),
        FakeGmMember(2, u"Yan", 3, 0, 3 * DAY),
        FakeGmMember(3, u"Bea", 3, 0, 3 * HOUR + 50),
        FakeGmMember(4, u"Abe", 3, 0, 3 * HOUR + 10),
        FakeGmMember(5, u"Xia", 3, 1),
        FakeGmMember(6, u"Cid", 3),  // never reported: after every reported time
        FakeGmMember(7, u"Lea", 5, 2),
        FakeGmMember(8, u"Oli", 4),
        FakeGmMember(9, u"Gus", 2),
    };
    Open();
    EXPECT_EQ(Ranks(), (std::vector<uint32_t>{5, 4, 3, 2}));
    // Online first; then hours before days, 3 days before 5; 3 h 10 min and 3 h 50 min are
    // both 3 hours and go by name.
    EXPECT_EQ(Keys(3), (std::vector<uint32_t>{5, 4, 3, 2, 1, 6}));
    EXPECT_EQ(Counts(3).total, 6u);
    EXPECT_EQ(Counts(3).online, 1u);
    // An arrival takes its place at once; a departure leaves with its count.
    g_fakeGm.members.reserve(16);
    g_fakeGm.members.push_back(FakeGmMember(10, u"Ada", 3, 3));
    FrameBroadcastMsg(GUILD_MSG_MEMBER_ADDED, &g_fakeGm.members.back(), nullptr);
    EXPECT_EQ(Keys(3), (std::vector<uint32_t>{10, 5, 4, 3, 2, 1, 6}));
    Removed(5);
    EXPECT_EQ(Keys(3), (std::vector<uint32_t>{10, 4, 3, 2, 1, 6}));
    EXPECT_EQ(Counts(3).online, 1u);
    // The last guest leaving takes the category with it outside the officer view.
    Removed(9);
    EXPECT_EQ(Ranks(), (std::vector<uint32_t>{5, 4, 3}));
}

TEST_F(GuildRosterTest, ARankChangeMovesTheMemberAndBothCountsFollow) {
    g_fakeGm.members = {FakeGmMember(1, u"Ann", 3, 1), FakeGmMember(2, u"Bob", 3), FakeGmMember(3, u"Cat", 4, 1)};
    Open();
    g_fakeGm.members[0].rank = 4;
    Changed(0);
    EXPECT_EQ(Keys(3), (std::vector<uint32_t>{2}));
    EXPECT_EQ(Keys(4), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(Counts(3).online, 0u);
    EXPECT_EQ(Counts(3).total, 1u);
    EXPECT_EQ(Counts(4).online, 2u);
    EXPECT_EQ(Counts(4).total, 2u);
    // A status change in place moves the member within its category.
    g_fakeGm.members[1].status = 1;
    g_fakeGm.members[2].status = 0;
    Changed(1);
    Changed(2);
    EXPECT_EQ(Keys(4), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(Counts(3).online, 1u);
    EXPECT_EQ(Counts(4).online, 1u);
}

TEST_F(GuildRosterTest, OnlineCountsStayWithinTheTotalWhateverTheServerSends) {
    g_fakeGm.playerRank = 4;
    // Invited people have no status of their own: one reported online must not leave an
    // online count behind when it goes.
    g_fakeGm.members = {FakeGmMember(1, u"Ivy", 1, 1)};
    g_fakeGm.members.reserve(4);
    Open();
    Removed(1);
    EXPECT_EQ(Counts(1).total, 0u);
    EXPECT_EQ(Counts(1).online, 0u);
    g_fakeGm.members.push_back(FakeGmMember(2, u"Jo", 1));
    FrameBroadcastMsg(GUILD_MSG_MEMBER_ADDED, &g_fakeGm.members.back(), nullptr);
    EXPECT_EQ(Counts(1).total, 1u);
    EXPECT_EQ(Counts(1).online, 0u);
    // A removal of a key no category holds changes nothing.
    uint32_t unknown = 77;
    FrameBroadcastMsg(GUILD_MSG_MEMBER_REMOVED, &unknown, nullptr);
    EXPECT_EQ(Counts(1).total, 1u);
}

TEST_F(GuildRosterTest, TheOfficerViewShowsTheInvitedAndGuestCategoriesWithTheirHints) {
    struct Case {
        uint32_t rank, rankValue;
        bool categories;
        std::string guestHint;
        bool guestInvite, memberInvite;
    } cases[] = {
        {3, 40, false, "", false, false},
        {4, 39, true, "36695{}", false, true},
        {4, 40, true, "515{}", true, true},
        {5, 40, true, "515{}", true, true},
    };
    g_fakeGm.members = {FakeGmMember(1, u"Lea", 5, 1)};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rank " << c.rank << ", rank value " << c.rankValue);
        g_fakeGm.playerRank = c.rank;
        g_fakeGm.guildRankValue = c.rankValue;
        Open();
        ASSERT_EQ(Category(2) != 0, c.categories);
        EXPECT_EQ(Category(1) != 0, c.categories);
        if (c.categories) {
            EXPECT_EQ(Ranks(), (std::vector<uint32_t>{5, 1, 2}));
            EXPECT_EQ(Coded(FrameGetChild(Category(2), GUILD_CATEGORY_CHILD_HINT), true), c.guestHint);
            EXPECT_EQ(Coded(FrameGetChild(Category(1), GUILD_CATEGORY_CHILD_HINT), true), "516{}");
            EXPECT_EQ(FrameGetChild(Category(2), GUILD_CATEGORY_CHILD_INVITE) != 0, c.guestInvite);
            EXPECT_EQ(FrameGetChild(Category(1), GUILD_CATEGORY_CHILD_INVITE) != 0, c.memberInvite);
        }
        FrameDestroy(m_roster);
    }
    // Losing the rank takes the empty categories away; a rank value of 40 arriving adds the box.
    g_fakeGm.playerRank = 4;
    g_fakeGm.guildRankValue = 39;
    Open();
    uint32_t payload[2] = {3, 40};
    g_fakeGm.guildRankValue = 40;
    FrameBroadcastMsg(GUILD_MSG_RANK_VALUE, payload, nullptr);
    EXPECT_NE(FrameGetChild(Category(2), GUILD_CATEGORY_CHILD_INVITE), 0u);
    g_fakeGm.playerRank = 3;
    uint32_t rank = 3;
    FrameBroadcastMsg(GUILD_MSG_OWN_RANK, &rank, nullptr);
    EXPECT_EQ(Ranks(), (std::vector<uint32_t>{5}));
}

TEST_F(GuildRosterTest, TheCapeShowsWhileTheGuildHasOne) {
    Open();
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_roster, GUILD_ROSTER_CHILD_TABARD)));
    g_fakeGm.cape = {42, 1, 2, 3, 4, 5, 6};
    uint32_t guild = 3;
    FrameBroadcastMsg(GUILD_MSG_RECORD_ADDED, &guild, nullptr);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_roster, GUILD_ROSTER_CHILD_TABARD)));
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"Tabard(42)"}));
}

TEST_F(GuildRosterTest, AnEntryShowsItsStatusAndTalksOnlyToMembersOnline) {
    g_fakeGm.members = {FakeGmMember(1, u"Ann", 3), FakeGmMember(2, u"Bob", 3, 2), FakeGmMember(3, u"Cy", 3, 0, 2 * HOUR)};
    Open();
    // Offline under a minute (no time reported) reads 493; online states their own texts.
    EXPECT_EQ(Coded(FrameGetChild(Entry(3, 1), GUILD_MEMBER_CHILD_STATUS)), "493{}");
    EXPECT_EQ(Coded(FrameGetChild(Entry(3, 2), GUILD_MEMBER_CHILD_STATUS)), "492{}");
    EXPECT_NE(Coded(FrameGetChild(Entry(3, 3), GUILD_MEMBER_CHILD_STATUS)), "493{}");
    FrameMouseMsg twice = {};
    twice.button = FRAME_BUTTON_LEFT;
    twice.source = FRAME_POINTER_DOUBLE_CLICK;
    IFrame::FrameSendRecord(IFrame::FrameFromId(Entry(3, 1)), FRAME_MSG_MOUSE_DOWN, &twice, nullptr);
    EXPECT_EQ(m_heard, "");
    IFrame::FrameSendRecord(IFrame::FrameFromId(Entry(3, 2)), FRAME_MSG_MOUSE_DOWN, &twice, nullptr);
    EXPECT_EQ(m_heard, "talk Bob;");
    // A member the roster no longer holds leaves its entry as it is until its removal.
    g_fakeGm.members.erase(g_fakeGm.members.begin());
    FrameSendMsg(Entry(3, 1), GUILD_MEMBER_MSG_TICK, nullptr, nullptr);
    EXPECT_EQ(Coded(FrameGetChild(Entry(3, 1), GUILD_MEMBER_CHILD_STATUS)), "493{}");
}

TEST_F(GuildRosterTest, AMenuActionStartsItsTransactionAfterTheConfirmation) {
    g_fakeGm.playerRank = 5;
    g_fakeGm.ownName = u"Lea";
    g_fakeGm.members = {FakeGmMember(1, u"Lea", 5, 1), FakeGmMember(2, u"Oli", 4, 1)};
    Open();
    const uint32_t entry = Entry(4, 2);
    const uint32_t menu = FrameGetChild(entry, GUILD_MEMBER_CHILD_MENU);
    FrameNotifyParent(menu, 8, (void*)(uintptr_t)13, nullptr);  // kick
    const uint32_t box = FrameGetChild(entry, GUILD_MEMBER_CHILD_CONFIRM);
    ASSERT_NE(box, 0u);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{});
    FrameNotifyParent(box, 12, nullptr, nullptr);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"GuildTransactionBegin(13,Oli,Oli)"}));
    // Closing the box instead forgets the action.
    FrameNotifyParent(menu, 8, (void*)(uintptr_t)1, nullptr);
    FrameNotifyParent(FrameGetChild(entry, GUILD_MEMBER_CHILD_CONFIRM), 10, nullptr, nullptr);
    FrameNotifyParent(FrameGetChild(entry, GUILD_MEMBER_CHILD_CONFIRM), 12, nullptr, nullptr);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{});
    // The leader alone leaves the guild by its name; a conversation needs no confirmation.
    FrameNotifyParent(FrameGetChild(Entry(5, 1), GUILD_MEMBER_CHILD_MENU), 8, (void*)(uintptr_t)3, nullptr);
    FrameNotifyParent(FrameGetChild(Entry(5, 1), GUILD_MEMBER_CHILD_CONFIRM), 12, nullptr, nullptr);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"GuildTransactionBegin(3,0,Night)"}));
    FrameNotifyParent(menu, 8, (void*)(uintptr_t)19, nullptr);
    EXPECT_EQ(m_heard, "talk Oli;");
}

TEST_F(GuildRosterTest, ATipOfAMemberNoLongerHeldHidesInsteadOfShowingAnother) {
    // The guild client's first member has key 0.
    g_fakeGm.members = {FakeGmMember(0, u"Ann", 3)};
    const uint32_t shown = FrameCreate(0, 0, 3, GuildMemberTipProc, (void*)(uintptr_t)0, nullptr);
    EXPECT_TRUE(FrameIsShown(shown));
    EXPECT_EQ(Coded(FrameGetChild(shown, 0)), "8{\"Ann\"}");
    const uint32_t gone = FrameCreate(0, 0, 4, GuildMemberTipProc, (void*)(uintptr_t)9, nullptr);
    EXPECT_FALSE(FrameIsShown(gone));
    FrameDestroy(shown);
    FrameDestroy(gone);
}

}  // namespace
