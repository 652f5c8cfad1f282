// The guild alliance page on the frame harness: its buttons by selection, rank and pending
// transaction, the invited guilds' hint and invite box, and the incoming alliance invitations
// coming and going; the guild client as knobs, the transactions logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/Guild/Guild.h"
#include "Game/Ui/Game/Guild/GuildAlliance.h"
#include "Game/Ui/Game/Guild/GuildInvite.h"
#include "Game/Ui/Game/Guild/GuildInviteRules.h"
#include "Game/Ui/Game/Guild/GuildPages.h"
#include "Game/Ui/Game/Guild/GuildRoster.h"
#include "Game/Ui/Game/Guild/GuildTransaction.h"
#include "GuildTestTexts.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeGmNeighbours.h"

// The id the next transaction gets. SetUp puts it back to 1, so a test can name its first
// transaction's id in a result message.
extern uint32_t g_fakeGuildTransactionNextId;

namespace {

constexpr uint32_t OWN = 3, MEMBER = 8, INVITED = 9;

// Holds the frame harness and one page. Tests set the guild client's knobs, open the page, then
// send it the messages its list, boxes or the guild client would send, and read its child frames.
class GuildAllianceTest : public testing::Test {
protected:
    // In the alliance rows the third value is the rank: 3 leads, 2 is a member, 1 is only invited.
    // The guild context is created here, before any test opens the page.
    void SetUp() override {
        FakeGmReset();
        GuildTestWaitingTexts();
        GuildContextCreate();
        g_fakeGuildTransactionNextId = 1;
        g_fakeGm.ownGuild = OWN;
        g_fakeGm.playerRank = 5;
        g_fakeGm.allianceLeader = true;
        g_fakeGm.guilds = {{OWN, {u"Own", u"OW"}}, {MEMBER, {u"Member", u"ME"}}, {INVITED, {u"Asked", u"AS"}}};
        g_fakeGm.guildRanks = {{MEMBER, 40}};
        g_fakeGm.alliance = {{OWN, 0, 3, {}}, {MEMBER, 0, 2, {0x81}}, {INVITED, 0, 1, {0x91}}};
        CallLogTake();
    }
    // The page goes before the guild context, which is there for as long as the page is open.
    void TearDown() override {
        FrameDestroy(m_page);
        GuildContextDestroy();
        CallLogTake();
    }
    void Open() { m_page = FrameCreate(0, 0, 2, GuildAllianceProc, nullptr, u"Alliance"); }
    uint32_t Child(uint32_t code) { return FrameGetChild(m_page, code); }
    // Sends the page the list's own notification with the guild id packed into the pointer, so no
    // row has to be found and clicked.
    void Select(uint32_t guild) {
        FrameNotifyParent(Child(GUILD_ALLIANCE_CHILD_LIST), GUILD_LIST_NOTIFY_SELECTED, (void*)(uintptr_t)guild, nullptr);
    }
    // Each button of travel, remove, leave and withdraw as '-' hidden, lower case disabled,
    // upper case enabled.
    std::string Buttons() {
        std::string out;
        const std::pair<uint32_t, char> buttons[] = {{GUILD_ALLIANCE_CHILD_TRAVEL, 'T'},
                                                     {GUILD_ALLIANCE_CHILD_REMOVE, 'R'},
                                                     {GUILD_ALLIANCE_CHILD_LEAVE, 'L'},
                                                     {GUILD_ALLIANCE_CHILD_WITHDRAW, 'W'}};
        for (const auto& [code, letter] : buttons) {
            const uint32_t b = Child(code);
            // A missing button and a hidden one both give '-'. Adding 32 turns an ASCII capital
            // into its small letter, 'T' (84) into 't' (116).
            out += !b || !FrameIsShown(b) ? '-' : FrameIsEnabled(b) ? letter : (char)(letter + 32);
        }
        return out;
    }
    uint32_t InvitedCategory() {
        const uint32_t list = Child(GUILD_ALLIANCE_CHILD_LIST);
        // Child 1 of the list's page is the category of invited guilds; the result is 0 when the
        // page has none.
        return FrameGetChild(CtlViewGetPage(FrameGetChild(list, GUILD_CATEGORY_LIST_CHILD_VIEW)), 1);
    }
    std::string Hint() {
        Array<char16_t> coded;
        CtlTextMlGetCodedText(FrameGetChild(InvitedCategory(), GUILD_CATEGORY_CHILD_HINT), &coded);
        // An empty hint gives "" without its pointer being read. Otherwise the text reads like
        // "514{}", the string's number and its arguments.
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    }

    CFrameDriverHarness m_h;
    uint32_t m_page = 0;
};

TEST_F(GuildAllianceTest, TheButtonsFollowTheSelectedGuild) {
    Open();
    struct Case {
        uint32_t guild;
        const char* buttons;
    } cases[] = {
        {MEMBER, "TR--"},   // a member guild with a hall: travel or remove
        {INVITED, "t--W"},  // an invited guild: only its invitation to withdraw
        {OWN, "t-l-"},      // the leading guild's leader cannot leave the alliance it leads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guild);
        Select(c.guild);
        EXPECT_EQ(Buttons(), c.buttons);
    }
    // A guild leader of a member guild may leave.
    g_fakeGm.alliance[0].allianceRank = 2;
    g_fakeGm.alliance[1].allianceRank = 3;
    g_fakeGm.allianceLeader = false;
    // OWN is still selected from the last case, so going through MEMBER makes the next selection a
    // real change after the ranks were altered.
    Select(MEMBER);
    Select(OWN);
    EXPECT_EQ(Buttons(), "t-L-");
}

TEST_F(GuildAllianceTest, AllButtonsWaitForAPendingTransaction) {
    Open();
    Select(MEMBER);
    // Pressing remove only opens the confirm box; nothing is logged until the box answers.
    CtlSendMsg85(Child(GUILD_ALLIANCE_CHILD_REMOVE));
    const uint32_t box = Child(GUILD_ALLIANCE_CHILD_CONFIRM);
    ASSERT_NE(box, 0u);
    // Notification 12 from the box is the confirmation that begins the transaction for guild 8.
    FrameNotifyParent(box, 12, nullptr, nullptr);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"GuildTransactionBegin(12,8,Member)"}));
    EXPECT_EQ(Buttons(), "tr--");
    // The first value is the transaction's id. 7 belongs to nobody here and must leave the buttons
    // disabled; 1 is the pending one and frees them.
    GuildTransactionResult other = {7, 0}, mine = {1, 11};
    FrameBroadcastMsg(GUILD_MSG_TRANSACTION_RESULT, &other, nullptr);
    EXPECT_EQ(Buttons(), "tr--");
    FrameBroadcastMsg(GUILD_MSG_TRANSACTION_RESULT, &mine, nullptr);
    EXPECT_EQ(Buttons(), "TR--");
}

// Inviting needs a rank value of at least 20: 19 gives hint 33165 and no invite box. At 20 the
// faction decides: 4 gives hint 33162 and still no box, 1 gives hint 514 with the box.
TEST_F(GuildAllianceTest, TheInvitedCategorysHintAndInviteBox) {
    g_fakeGm.alliance = {{OWN, 0, 3, {}}};
    struct Case {
        uint32_t rankValue, faction;
        const char* hint;
        bool invite;
    } cases[] = {
        {19, 1, "33165{}", false},
        {20, 4, "33162{}", false},
        {20, 1, "514{}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rank value " << c.rankValue << ", faction " << c.faction);
        g_fakeGm.guildRankValue = c.rankValue;
        g_fakeGm.factions = {{OWN, {c.faction, 0}}};
        Open();
        // The leading guild's leader sees the invited guilds even when there are none.
        ASSERT_NE(InvitedCategory(), 0u);
        EXPECT_EQ(Hint(), c.hint);
        EXPECT_EQ(FrameGetChild(InvitedCategory(), GUILD_CATEGORY_CHILD_INVITE) != 0, c.invite);
        // Each case opens its own page after the knobs are set, so the old one is destroyed first.
        // The last pass leaves none, and the Open after the loop makes the page that TearDown
        // destroys.
        FrameDestroy(m_page);
    }
    // A guild that leads no alliance has no such category.
    g_fakeGm.allianceLeader = false;
    Open();
    EXPECT_EQ(InvitedCategory(), 0u);
}

TEST_F(GuildAllianceTest, TheIncomingInvitationsComeWithTheFirstAndGoWithTheLast) {
    Open();
    EXPECT_EQ(Child(GUILD_ALLIANCE_CHILD_INVITES), 0u);
    GuildCliInvite invite = {};
    StrCopy(invite.guildName, u"Far", GUILD_NAME_CHARS);
    invite.slot = 1;
    invite.kind = GUILD_INVITE_ALLIANCE;
    g_fakeGm.invites = {invite};
    // The fake's list already holds the invitation when the message arrives, and the message
    // points into that list.
    FrameBroadcastMsg(GUILD_MSG_INVITE_ADDED, &g_fakeGm.invites[0], nullptr);
    ASSERT_NE(Child(GUILD_ALLIANCE_CHILD_INVITES), 0u);
    g_fakeGm.invites.clear();
    // The removal names the invitation by its slot, 1. The list is emptied before the message, so
    // the page finds no invitation left and drops the whole section.
    uint32_t key = 1;
    FrameBroadcastMsg(GUILD_MSG_INVITE_REMOVED, &key, nullptr);
    EXPECT_EQ(Child(GUILD_ALLIANCE_CHILD_INVITES), 0u);
}

}  // namespace
