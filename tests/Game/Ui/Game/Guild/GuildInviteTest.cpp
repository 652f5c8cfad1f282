// Guild invitations on the frame harness: the incoming page by guild state, a guest
// invitation's time left, accepting and declining with their transactions and refusals, and the
// invite box's gold check and confirmation; the guild client and carried gold as knobs, the
// transactions and error boxes logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlAddBtn.h"
#include "Game/Ui/Game/Guild/Guild.h"
#include "Game/Ui/Game/Guild/GuildInvite.h"
#include "Game/Ui/Game/Guild/GuildInviteRules.h"
#include "Game/Ui/Game/Guild/GuildPages.h"
#include "Game/Ui/Game/Guild/GuildTransaction.h"
#include "GuildTestTexts.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeGmNeighbours.h"

// Each test fills g_fakeGm, creates the page, list or box it needs, then drives it with button
// messages, list selections and notifications sent in a child's name. The outcome is read from the
// frames' state, from the call log, or from m_heard, which collects the travel broadcasts.
// Invitations are set before the page opens, since no test here announces a later arrival. Taking
// the call log also empties it, so each check sees just the calls made since the one before.
extern uint32_t g_fakeGuildTransactionNextId;

namespace {

GuildCliInvite Invite(uint32_t slot, uint32_t kind, const char16_t* guild, uint32_t minutesElapsed = 0) {
    GuildCliInvite invite = {};
    StrCopy(invite.guildName, guild, GUILD_NAME_CHARS);
    StrCopy(invite.guildTag, u"TG", GUILD_TAG_CHARS);
    StrCopy(invite.sender, u"Sam", GUILD_NAME_CHARS);
    // These are the minutes already used up, not those left. With the stamp below set to the
    // present moment, 479 shows as one minute left.
    invite.value2 = minutesElapsed;
    invite.time = TimeGetMs();
    invite.slot = slot;
    invite.kind = kind;
    // Ties the guid to the slot, so a test can tell which invitation a message carries: slot 1
    // gives 0xA1.
    invite.guid[0] = (uint8_t)(0xA0 + slot);
    return invite;
}

class GuildInviteTest : public testing::Test {
protected:
    void SetUp() override {
        FakeGmReset();
        GuildTestWaitingTexts();
        g_fakeGmItemReads = {};
        // The first transaction of a test gets id 1 and the next id 2, the ids later handed to
        // Result.
        g_fakeGuildTransactionNextId = 1;
        // A bare frame that subscribes to the travel message, so the broadcast has a receiver
        // whose handler can record it.
        m_listener = FrameCreate(0, 0, 1, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(m_listener, GUILD_MSG_HALL_TRAVEL);
        m_h.Frames().LogOnly({GUILD_MSG_HALL_TRAVEL});
        m_h.Frames().On(0, GUILD_MSG_HALL_TRAVEL, [this](const FrameMsgHdr*, void* p1, void*) {
            m_heard += "travel " + std::to_string(((const uint8_t*)p1)[0]) + ";";
        });
        // Drops whatever the setup logged, because the tests compare the whole log.
        CallLogTake();
    }
    void TearDown() override {
        FrameDestroy(m_frame);
        CallLogTake();
    }
    void OpenIncoming() { m_frame = FrameCreate(0, 0, 2, GuildInviteIncomingProc, nullptr, u"Incoming"); }
    uint32_t ListFrame(uint32_t child) { return FrameGetChild(m_frame, child); }
    // The items sit in the frame list that is the page of the scrolling view, so both finding and
    // selecting an item must start from that page, not from the invitation list itself.
    uint32_t Items(uint32_t list) {
        return CtlViewGetPage(FrameGetChild(list, GUILD_INVITATIONS_CHILD_LIST));
    }
    std::string Coded(uint32_t frame) {
        Array<char16_t> coded;
        CtlTextGetCodedText(frame, &coded);
        // An empty array has no string to read, so a frame without text compares as "".
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    }
    // The result is broadcast rather than sent to one list, so a list has to match the id with the
    // transaction it is waiting for. Code 0 serves as success, 11 as a refusal.
    void Result(uint32_t id, uint32_t code) {
        GuildTransactionResult result = {id, code};
        FrameBroadcastMsg(GUILD_MSG_TRANSACTION_RESULT, &result, nullptr);
    }

    // Built before SetUp creates the first frame and torn down after TearDown has destroyed the
    // last page.
    CFrameDriverHarness m_h;
    uint32_t m_listener = 0, m_frame = 0;
    std::string m_heard;
};

TEST_F(GuildInviteTest, TheIncomingPageByGuildStateAndAGuestInvitationsTimeLeft) {
    // Out of 480 minutes, 479 used leaves 1 minute, 390 leaves 90 minutes shown as 2 hours, and
    // 480 leaves none. The expired invitation still has its item.
    g_fakeGm.invites = {Invite(1, GUILD_INVITE_GUEST, u"Early", 7 * 60 + 59), Invite(2, GUILD_INVITE_GUEST, u"Mid", 6 * 60 + 30),
                        Invite(3, GUILD_INVITE_GUEST, u"Gone", 8 * 60), Invite(4, GUILD_INVITE_MEMBER, u"Join")};
    OpenIncoming();
    // Without a guild the page also offers the member invitations.
    const uint32_t guests = ListFrame(GUILD_INCOMING_CHILD_GUEST);
    const uint32_t members = ListFrame(GUILD_INCOMING_CHILD_MEMBER);
    ASSERT_NE(members, 0u);
    EXPECT_NE(ListFrame(GUILD_INCOMING_CHILD_CREATE_TITLE), 0u);
    EXPECT_NE(CtlFrameListGetItemFrameId(Items(members), 4), 0u);
    // Items are keyed by slot, and a guest invitation must not turn up among the member
    // invitations.
    EXPECT_EQ(CtlFrameListGetItemFrameId(Items(members), 1), 0u);
    struct Case {
        uint32_t key;
        const char* left;
    } cases[] = {{1, "520{1}"}, {2, "519{2}"}, {3, "520{0}"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const uint32_t item = CtlFrameListGetItemFrameId(Items(guests), c.key);
        ASSERT_NE(item, 0u);
        EXPECT_EQ(Coded(FrameGetChild(item, GUILD_INVITATION_CHILD_TIME)), c.left);
    }
    // The inviting guild's name and tag are literal.
    EXPECT_EQ(Coded(FrameGetChild(CtlFrameListGetItemFrameId(Items(members), 4), GUILD_INVITATION_CHILD_GUILD)),
              "510{\"Join\",\"TG\"}");
    // The old page has to go first: OpenIncoming overwrites m_frame, and TearDown destroys just
    // the frame held there.
    FrameDestroy(m_frame);
    g_fakeGm.ownGuild = 3;
    OpenIncoming();
    EXPECT_NE(ListFrame(GUILD_INCOMING_CHILD_GUEST), 0u);
    EXPECT_EQ(ListFrame(GUILD_INCOMING_CHILD_MEMBER), 0u);
}

TEST_F(GuildInviteTest, ARefusedAcceptFreesTheButtonAgain) {
    g_fakeGm.invites = {Invite(4, GUILD_INVITE_MEMBER, u"Join"), Invite(5, GUILD_INVITE_MEMBER, u"Other")};
    OpenIncoming();
    const uint32_t list = ListFrame(GUILD_INCOMING_CHILD_MEMBER);
    const uint32_t accept = FrameGetChild(list, GUILD_INVITATIONS_CHILD_ACCEPT);
    const uint32_t decline = FrameGetChild(list, GUILD_INVITATIONS_CHILD_DECLINE);
    // The first invitation is selected as it arrives.
    ASSERT_TRUE(FrameIsEnabled(accept));
    CtlFrameListSelect(Items(list), 4);
    CtlSendMsg85(accept);
    // Action 5 accepts and action 8, further down, declines; the slot and the guild's name follow.
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"GuildTransactionBegin(5,4,Join)"}));
    EXPECT_FALSE(FrameIsEnabled(accept));
    EXPECT_FALSE(FrameIsEnabled(decline));
    // Another invitation may be declined meanwhile, not accepted.
    CtlFrameListSelect(Items(list), 5);
    EXPECT_FALSE(FrameIsEnabled(accept));
    EXPECT_TRUE(FrameIsEnabled(decline));
    CtlSendMsg85(decline);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"GuildTransactionBegin(8,5,Other)"}));
    // The refusal of the accept frees the first invitation; a success changes nothing here.
    Result(2, 0);
    // Selecting the first invitation again shows its own state: the answer to transaction 2 must
    // not release the accept still pending as transaction 1.
    CtlFrameListSelect(Items(list), 4);
    EXPECT_FALSE(FrameIsEnabled(accept));
    // The invitation is still selected, so its buttons must come back without another selection.
    Result(1, 11);
    EXPECT_TRUE(FrameIsEnabled(accept));
    EXPECT_TRUE(FrameIsEnabled(decline));
}

TEST_F(GuildInviteTest, AcceptingAGuestInvitationTravelsWithoutATransaction) {
    g_fakeGm.ownGuild = 3;
    g_fakeGm.invites = {Invite(1, GUILD_INVITE_GUEST, u"Hall")};
    OpenIncoming();
    const uint32_t list = ListFrame(GUILD_INCOMING_CHILD_GUEST);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(list, GUILD_INVITATIONS_CHILD_DECLINE)));
    CtlFrameListSelect(Items(list), 1);
    CtlSendMsg85(FrameGetChild(list, GUILD_INVITATIONS_CHILD_ACCEPT));
    // 161 is 0xA1, the first guid byte of slot 1, so the hall visited is that of the selected
    // invitation.
    EXPECT_EQ(m_heard, "travel 161;");
    // Other calls may be logged here, so each entry is checked for the prefix alone; rfind from
    // position 0 matches only at the start.
    for (const std::string& call : CallLogTake()) EXPECT_EQ(call.rfind("GuildTransactionBegin", 0), std::string::npos);
    // In a region without halls the button is not offered.
    FrameDestroy(m_frame);
    g_fakeGm.missionRegion = 1;
    OpenIncoming();
    EXPECT_FALSE(FrameIsShown(FrameGetChild(ListFrame(GUILD_INCOMING_CHILD_GUEST), GUILD_INVITATIONS_CHILD_ACCEPT)));
}

TEST_F(GuildInviteTest, AllianceInvitationsAreAnsweredByTheLeaderOnly) {
    g_fakeGm.invites = {Invite(1, GUILD_INVITE_ALLIANCE, u"Ally")};
    for (uint32_t rank : {4u, 5u}) {
        SCOPED_TRACE(rank);
        g_fakeGm.playerRank = rank;
        // The list is created without the incoming page around it, and takes the kind of
        // invitation as its creation parameter.
        m_frame = FrameCreate(0, 0, 2, GuildInvitationListProc, (void*)(uintptr_t)GUILD_INVITE_ALLIANCE, nullptr);
        EXPECT_EQ(FrameIsShown(FrameGetChild(m_frame, GUILD_INVITATIONS_CHILD_ACCEPT)), rank == 5);
        EXPECT_EQ(FrameIsShown(FrameGetChild(m_frame, GUILD_INVITATIONS_CHILD_DECLINE)), rank == 5);
        FrameDestroy(m_frame);
    }
    // The loop has destroyed its last frame already, and TearDown would otherwise be given the
    // stale id.
    m_frame = 0;
}

// The box's cost shows in the gold display the view hands it ("Gold"), beside the add button.
uint32_t s_goldShown = 0;
// The amount travels in the pointer's own value, not behind it. It is kept in a static because a
// frame procedure is a plain function with no test object at hand.
void GoldStandIn(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == GUILD_GOLD_MSG_SET_AMOUNT) {
        s_goldShown = (uint32_t)(uintptr_t)p1;
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

TEST_F(GuildInviteTest, TheInviteBoxShowsItsCost) {
    struct Case {
        uint32_t type, cost;
    };
    for (const Case& c : {Case{GUILD_INVITE_ALLIANCE, 1000}, Case{GUILD_INVITE_MEMBER, 100}}) {
        SCOPED_TRACE(c.type);
        // Cleared for each case, so an amount left by the one before cannot pass for this one's.
        s_goldShown = 0;
        // Must precede FrameCreate, which builds the gold child with this procedure and hands it
        // the cost.
        GuildInviteSetGoldProc(GoldStandIn);
        m_frame = FrameCreate(0, 0, 2, GuildInviteEditProc, (void*)(uintptr_t)c.type, nullptr);
        EXPECT_TRUE(FrameHasClass(FrameGetChild(m_frame, GUILD_INVITE_EDIT_CHILD_BUTTON), UiCtlAddBtnProc));
        EXPECT_TRUE(FrameHasClass(FrameGetChild(m_frame, GUILD_INVITE_EDIT_CHILD_GOLD), GoldStandIn));
        EXPECT_EQ(s_goldShown, c.cost);
        FrameDestroy(m_frame);
        // The setting outlives the box, so it is taken back before another test builds one.
        GuildInviteSetGoldProc(nullptr);
    }
    m_frame = 0;
}

TEST_F(GuildInviteTest, TheInviteBoxChecksTheGoldBeforeAsking) {
    m_frame = FrameCreate(0, 0, 2, GuildInviteEditProc, (void*)(uintptr_t)GUILD_INVITE_ALLIANCE, nullptr);
    const uint32_t button = FrameGetChild(m_frame, GUILD_INVITE_EDIT_CHILD_BUTTON);
    const uint32_t edit = FrameGetChild(m_frame, GUILD_INVITE_EDIT_CHILD_EDIT);
    EXPECT_FALSE(FrameIsEnabled(button));
    CtlEditSetText(edit, u"Big Guild");
    // The change notice is sent explicitly, as the button follows this message from the edit.
    FrameNotifyParent(edit, CTL_EDIT_NOTIFY_CHANGED, nullptr, nullptr);
    ASSERT_TRUE(FrameIsEnabled(button));
    // One short of the alliance cost: the error box must appear and no confirmation may open.
    g_fakeGmItemReads.gold = 999;
    CtlSendMsg85(button);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"ErrorBox(" + std::to_string(m_frame) +
                                                       ",3,28231{2498{1},\"Big Guild\"},modeless)"}));
    EXPECT_EQ(FrameGetChild(m_frame, GUILD_INVITE_EDIT_CHILD_CONFIRM), 0u);
    g_fakeGmItemReads.gold = 1000;
    CtlSendMsg85(button);
    const uint32_t box = FrameGetChild(m_frame, GUILD_INVITE_EDIT_CHILD_CONFIRM);
    ASSERT_NE(box, 0u);
    // Passing the gold check only opens the box; nothing begins until the box reports 12.
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{});
    FrameNotifyParent(box, 12, nullptr, nullptr);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"GuildTransactionBegin(6,Big Guild,Big Guild)"}));
    // A sent invitation empties the edit and disables the button, so a second click cannot repeat
    // it.
    EXPECT_FALSE(FrameIsEnabled(button));
    char16_t left[40] = {};
    CtlEditGetText(edit, 40, left);
    EXPECT_EQ(left[0], 0);
}

}  // namespace
