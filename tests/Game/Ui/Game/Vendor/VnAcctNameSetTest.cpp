/*
 * Drives the account name page as a user would and checks it through its rows, its buttons, the
 * request log and the chat. A test fills the fake's characters and account name first, then opens
 * the page under a harness parent that counts close notifications. Clicks and typing are sent as
 * notifications to the frame that owns the control, and the server's answer is played by
 * broadcasting a failed or done message. Reading the call log empties it, so each check covers
 * only what happened since the last read.
 */
#include "Game/Ui/Game/Vendor/VnAcctNameSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "VnTestKit.h"

// The account name page over the real selectable list: which names are offered and in which
// order, the set button, the typed confirmation and the request's round trip.

namespace {

class VnAcctNameSetTest : public testing::Test {
protected:
    void SetUp() override {
        m_parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        // The page asks its parent to close it, so a close is seen here as a count and the page
        // frame itself stays alive for further checks.
        m_k.h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            if (((const FrameNotifyMsg*)p1)->notifyId == VN_PAGE_NOTIFY_CLOSE) ++m_closes;
        });
        g_fakeVn.playerName = u"Mira Stoneward";
    }
    void TearDown() override { FrameDestroy(m_parent); }
    // Set up g_fakeVn before calling this. The record is passed by address and lives in the
    // fixture, so it outlasts the page; calls logged during creation are dropped.
    void Open() {
        m_page = FrameCreate(m_parent, 0, 4, VnAcctNameSetProc, &m_record, nullptr);
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    // The child under this code is a scrolling view; the selectable list is the page inside it.
    uint32_t List() const { return CtlViewGetPage(Child(VN_ACCT_CHILD_LIST)); }
    // The buffer holds 19 characters and the terminator, and starts zeroed, so a row that does not
    // answer reads as an empty name.
    static std::string Name(uint32_t row) {
        char16_t name[20] = {};
        FrameSendMsg(row, VN_ACCT_ROW_MSG_GET_NAME, nullptr, name);
        return CallLogUtf8(name);
    }
    // The rows' names in list order, the selected one marked with '*', the current one with '='.
    std::vector<std::string> Rows() const {
        // Zeroed so that no row gets a '*' if the list reports nothing.
        CtlFrameListSelection selection = {};
        FrameSendMsg(List(), CTL_FRAME_LIST_MSG_GET_SELECTION, nullptr, &selection);
        std::vector<std::string> rows;
        uint32_t frame = 0, code = 0;
        CtlFrameListGetItem(List(), CTL_FRAME_LIST_FIRST, 0, &frame, &code);
        while (frame) {
            std::string row = Name(frame);
            if (FrameGetChild(frame, VN_ACCT_ROW_CHILD_CURRENT)) row += "=";
            if (selection.hasSelection && selection.selectedCode == code) row += "*";
            rows.push_back(row);
            // The code is both the place to continue from and an output of the next call, so it is
            // copied first. Clearing the frame ends the loop when no further item is found.
            const uint32_t sibling = code;
            frame = 0;
            CtlFrameListGetItem(List(), CTL_FRAME_LIST_AFTER, sibling, &frame, &code);
        }
        return rows;
    }
    // The code is not the row's position: in the sorting test Tobin has code 0, his index among
    // the characters, yet stands last.
    void Select(uint32_t code) { FrameSendMsg(List(), CTL_FRAME_LIST_MSG_SELECT, (void*)(uintptr_t)code, nullptr); }
    bool CanSet() const { return FrameIsEnabled(Child(VN_ACCT_CHILD_SET)); }
    // Nothing here looks at the button's enabled state, so the receiving frame's own check is what
    // a click on a disabled button exercises.
    void Click(uint32_t parent, uint32_t code) {
        FrameNotifyParent(FrameGetChild(parent, code), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    }
    uint32_t Confirm() const { return Child(VN_ACCT_CHILD_CONFIRM); }
    // Needs an open confirmation. The change is notified by hand once the text is in place,
    // because the OK button is judged on the new text.
    void Type(const char16_t* text) {
        const uint32_t edit = FrameGetChild(Confirm(), VN_ACCT_CONFIRM_CHILD_EDIT);
        CtlEditSetText(edit, text);
        FrameNotifyParent(edit, CTL_EDIT_NOTIFY_CHANGED, nullptr, nullptr);
    }

    // Declared first, so the harness is built before the other members and destroyed after them;
    // TearDown removes the frames while it still exists.
    VnTestKit m_k;
    VnServiceRecord m_record{CHAR_TRANSACTION_ACCOUNT_NAME, 9, 0, 1};
    uint32_t m_parent = 0, m_page = 0, m_closes = 0;
};

}  // namespace

// Aren is selected at the start because it is the first row, not because it is the account's name;
// that one is Tobin, marked '='.
TEST_F(VnAcctNameSetTest, PlayableNamesSortedWithTheCharacterInPlayAsFallback) {
    g_fakeVn.characters = {{0, u"Tobin"}, {1, u"Deleted One"}, {0, u"Aren Vale"}, {0, u"Aren"}};
    g_fakeVn.accountName = u"Tobin";
    Open();
    // The deleted character is not offered; the one in play is added; a prefix sorts first.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Aren*", "Aren Vale", "Mira Stoneward", "Tobin="}));
    EXPECT_TRUE(CanSet());
    Select(0);  // Tobin: the name already
    EXPECT_FALSE(CanSet());
}

// With no characters listed, the name in play is the sole row and is selected at once.
TEST_F(VnAcctNameSetTest, AnAccountWithoutCharactersOffersTheOneInPlay) {
    Open();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Mira Stoneward*"}));
}

TEST_F(VnAcctNameSetTest, TheConfirmationTypedExactlyThenOneRequest) {
    g_fakeVn.characters = {{0, u"Mira Stoneward"}};
    Open();
    Click(m_page, VN_ACCT_CHILD_SET);
    ASSERT_TRUE(Confirm());
    EXPECT_FALSE(CanSet());
    const uint32_t ok = FrameGetChild(Confirm(), VN_ACCT_CONFIRM_CHILD_OK);
    EXPECT_FALSE(FrameIsEnabled(ok));
    // One letter short: 13 of the 14 characters match, and a matching prefix is not enough.
    Type(u"Mira Stonewar");
    EXPECT_FALSE(FrameIsEnabled(ok));
    Click(Confirm(), VN_ACCT_CONFIRM_CHILD_OK);  // not while disabled
    EXPECT_EQ(CallLogText(CallLogTake()), "");
    Type(u"Mira Stoneward");
    EXPECT_TRUE(FrameIsEnabled(ok));
    Click(Confirm(), VN_ACCT_CONFIRM_CHILD_OK);
    EXPECT_FALSE(Confirm());
    EXPECT_EQ(CallLogText(CallLogTake()), "SetAccountName(Mira Stoneward)\n");
    // The confirmation is gone but the request is unanswered, so Set stays disabled and a second
    // request cannot be started.
    EXPECT_FALSE(CanSet());

    // The first word names the transaction, the same one the page's record carries. A failure
    // shows an error box and enables Set again, leaving the page open for another try.
    const uint32_t failure[2] = {CHAR_TRANSACTION_ACCOUNT_NAME, 2};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_FAILED, (void*)failure, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "ErrorBox(" + std::to_string(m_page) + ",5,58770{},modeless)\n");
    EXPECT_TRUE(CanSet());

    // Cancelled, nothing goes; confirmed again, success names the account in the chat and closes.
    Click(m_page, VN_ACCT_CHILD_SET);
    Click(Confirm(), VN_ACCT_CONFIRM_CHILD_CANCEL);
    EXPECT_FALSE(Confirm());
    EXPECT_TRUE(CanSet());
    Click(m_page, VN_ACCT_CHILD_SET);
    // The confirmation was closed by the cancel, so the name has to be typed again in the new one.
    Type(u"Mira Stoneward");
    Click(Confirm(), VN_ACCT_CONFIRM_CHILD_OK);
    // Drops the second request, already checked in its first form above.
    CallLogTake();
    const uint32_t done[1] = {CHAR_TRANSACTION_ACCOUNT_NAME};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_DONE, (void*)done, nullptr);
    ASSERT_EQ(g_fakeVn.chatLines.size(), 1u);
    EXPECT_EQ(FrameTestReadableText(g_fakeVn.chatLines[0].c_str()), "58769{\"<quote=14>Mira Stoneward\"}");
    // Exactly one close over the whole test, so neither the failure nor the cancel asked for one.
    EXPECT_EQ(m_closes, 1u);
}
