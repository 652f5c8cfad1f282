#include "Game/Ui/Game/GmVote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Pref/Pref.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The vote dialog under a recording parent: the reason it shows for what the preference
// holds, what a click stores, and what the send button sends (through the character
// client's sender, logged by the fake).

namespace {

// What reached the clients below (the recording parent's lines and file requests left out).
std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const std::string& call : CallLogTake())
        if (call.rfind("A ", 0) != 0 && call.rfind("Download(", 0) != 0) calls.push_back(call);
    return calls;
}

class GmVoteFixture : public testing::Test {
protected:
    void SetUp() override {
        FakeUiRegisterTextFilesOnce();
        g_fakeUiPrefs = {};
        m_parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        CallLogTake();
    }
    void TearDown() override { FrameDestroy(m_parent); }
    uint32_t Open(uint32_t leechAllowed) {
        const GmVoteCreate create = {leechAllowed, u"Ana Vey"};
        return FrameCreate(m_parent, 0, 0, GmVoteProc, (void*)&create, nullptr);
    }
    static uint32_t Checked(uint32_t dialog) {
        uint32_t found = 99;
        for (uint32_t button = 0; button < GM_VOTE_REASON_BUTTONS; ++button) {
            uint32_t checked = 0;
            FrameSendMsg(FrameGetChild(dialog, button), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
            if (checked) found = button;
        }
        return found;
    }
    static std::u16string Description(uint32_t dialog) {
        Array<char16_t> coded;
        CtlTextMlGetCodedText(FrameGetChild(dialog, GM_VOTE_DESCRIPTION), &coded);
        return coded.Count() ? std::u16string(coded.Ptr()) : std::u16string();
    }

    CFrameDriverHarness h;
    uint32_t m_parent = 0;
};
using GmVote = GmVoteFixture;

}  // namespace

// The stored reason picks its button; leech from the chat (disabled) and a value past the
// reasons (the preference file is the user's) both fall back to the first button, reason 2.
TEST_F(GmVote, StoredReasonSelectsItsButton) {
    struct StoredCase {
        uint32_t stored, leechAllowed, button;
    };
    const StoredCase CASES[] = {
        {2, 1, 0}, {1, 1, 1}, {4, 1, 2}, {0, 1, 3}, {5, 1, 4}, {3, 1, 5},
        {3, 0, 0},  // leech offered disabled
        {7, 1, 0},  // no button: reason 2
        {33, 0, 0},
    };
    for (const StoredCase& c : CASES) {
        SCOPED_TRACE(c.stored * 10 + c.leechAllowed);
        CLogCapture log;
        g_fakeUiPrefs.values[GM_VOTE_PREF] = c.stored;
        const uint32_t dialog = Open(c.leechAllowed);
        EXPECT_EQ(FrameIsEnabled(FrameGetChild(dialog, 5)), c.leechAllowed != 0);
        EXPECT_EQ(Checked(dialog), c.button);
        EXPECT_EQ(Description(dialog), std::u16string(TextCode(GmVoteButtonDescription(c.button))));
        FrameDestroy(dialog);
    }
}

// A click stores its reason at once; send sends what was stored and closes; cancel sends
// nothing.
TEST_F(GmVote, ClickStoresAndSendSendsTheStoredReason) {
    g_fakeUiPrefs.values[GM_VOTE_PREF] = 7;
    const uint32_t dialog = Open(1);
    FrameSendMsg(FrameGetChild(dialog, GM_VOTE_BTN_SEND), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Vote(Ana Vey,2)"}));
    EXPECT_FALSE(FrameIsValid(dialog));
    for (uint32_t button = 0; button < GM_VOTE_REASON_BUTTONS; ++button) {
        SCOPED_TRACE(button);
        const uint32_t again = Open(1);
        FrameSendMsg(FrameGetChild(again, button), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        EXPECT_EQ(g_fakeUiPrefs.values[GM_VOTE_PREF], GmVoteButtonReason(button));
        EXPECT_EQ(Checked(again), button);
        FrameSendMsg(FrameGetChild(again, GM_VOTE_BTN_SEND), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"Vote(Ana Vey," + std::to_string(GmVoteButtonReason(button)) + ")"}));
    }
    const uint32_t cancelled = Open(1);
    FrameSendMsg(FrameGetChild(cancelled, GM_VOTE_BTN_CANCEL), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_FALSE(FrameIsValid(cancelled));
    EXPECT_TRUE(Calls().empty());
}
