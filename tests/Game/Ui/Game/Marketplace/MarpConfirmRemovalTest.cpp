/*
 * Each test plays the part of the code that opens the removal dialog: it creates the dialog under
 * a harness parent, presses its buttons or sends it messages, and checks what comes back. Opener
 * owns the harness and turns the parent's notifications from child code 7 into strings, so a test
 * can compare the full history of answers in order. The death test at the end passes a reason
 * outside the table and expects the assertion to end the process.
 */
#include "Game/Ui/Game/Marketplace/MarpConfirmRemoval.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"

// The event recorder's switch around password entry: nothing records these tests.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

// The question names its item, answers its opener and keeps the opener's context; a close
// request only reports cancel.

namespace {

class Opener {
public:
    Opener() {
        FrameTestWaitingTexts();
        frames.LogOnly({0xFFFF});
        parent = FrameCreate(1, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        // The handler captures this, so an Opener must stay where it was built. An answer reads as
        // notify id, then item: confirming item 13 gives "7 13", cancelling item 12 gives "8 12".
        frames.On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->childCode == 7 && n->notifyId >= FRAME_NOTIFY_EX) answers.push_back(std::to_string(n->notifyId) + " " + std::to_string((uintptr_t)n->p1));
        });
    }
    uint32_t Open(MarpConfirmRemovalParams params) {
        // params is a copy that ends with this call, so the dialog has to take what it needs while
        // it is being created.
        return FrameCreate(parent, 0, 7, MarpConfirmRemovalProc, &params, nullptr);
    }
    std::string Question(uint32_t dialog) {
        Array<char16_t> coded;
        CtlTextMlGetCodedText(FrameGetChild(dialog, MARP_CONFIRM_CHILD_QUESTION), &coded);
        return FrameTestReadableText(coded.Ptr());
    }

    CFrameHarness frames;
    uint32_t parent = 0;
    std::vector<std::string> answers;
};

}  // namespace

TEST(MarpConfirmRemoval, TheQuestionNamesTheNamedItemElseTheTarget) {
    Opener o;
    // A nonzero second field wins: 34 gives 5034, while 0 falls back to the first field, 12, and
    // gives 5012. The third field, the reason, selects the sentence around it.
    EXPECT_EQ(o.Question(o.Open({12, 0, 3})), "78776{5012{}}");
    EXPECT_EQ(o.Question(o.Open({12, 34, 0})), "78775{5034{}}");
    for (uint32_t reason = 6; reason <= 9; ++reason) EXPECT_EQ(MarpConfirmRemovalText(reason), 78779u);
    EXPECT_FALSE(MarpConfirmRemovalNeeded(12, 3));
}

TEST(MarpConfirmRemoval, ButtonsAnswerAndCloseButACloseRequestOnlyCancels) {
    Opener o;
    uint32_t dialog = o.Open({12, 0, 9});
    uint32_t veto = 0;
    IFrame::FrameSendRecord(IFrame::FrameFromId(dialog), FRAME_MSG_CLOSE_QUERY, nullptr, &veto);
    // The close query records an answer but leaves child 7 in place; only the button press below
    // removes it, which is why "8 12" is there twice by the end.
    EXPECT_EQ(o.answers, std::vector<std::string>{"8 12"});
    EXPECT_TRUE(FrameGetChild(o.parent, 7));
    FrameNotifyParent(FrameGetChild(dialog, MARP_CONFIRM_CHILD_CANCEL), 7, nullptr, nullptr);
    EXPECT_FALSE(FrameGetChild(o.parent, 7));
    dialog = o.Open({13, 0, 7});
    FrameNotifyParent(FrameGetChild(dialog, MARP_CONFIRM_CHILD_CONFIRM), 7, nullptr, nullptr);
    EXPECT_EQ(o.answers, (std::vector<std::string>{"8 12", "8 12", "7 13"}));
    EXPECT_FALSE(FrameGetChild(o.parent, 7));
}

TEST(MarpConfirmRemoval, TheOpenersContextComesBack) {
    Opener o;
    const uint32_t dialog = o.Open({12, 0, 6});
    FrameSendMsg(dialog, MARP_CONFIRM_MSG_SET_AGENT, (void*)(uintptr_t)55, nullptr);
    const uint32_t slot[2] = {3, 9};
    FrameSendMsg(dialog, MARP_CONFIRM_MSG_SET_SLOT, (void*)slot, nullptr);
    uint32_t item = 0, agent = 0, back[2] = {};
    FrameSendMsg(dialog, MARP_CONFIRM_MSG_GET_ITEM, nullptr, &item);
    FrameSendMsg(dialog, MARP_CONFIRM_MSG_GET_AGENT, nullptr, &agent);
    FrameSendMsg(dialog, MARP_CONFIRM_MSG_GET_SLOT, nullptr, back);
    EXPECT_EQ(item, 12u);
    EXPECT_EQ(agent, 55u);
    EXPECT_EQ(back[0], 3u);
    EXPECT_EQ(back[1], 9u);
}

TEST(MarpConfirmRemovalDeathTest, AReasonPastTheTableIsFatal) {
    Opener o;
    // The count itself is the first index past the table, so this is the smallest reason that must
    // be refused.
    EXPECT_DEATH(o.Open({12, 0, MARKETPLACE_CONFIRM_REMOVAL_REASONS}),
                 "m_removalReason < MARKETPLACE_CONFIRM_REMOVAL_REASONS");
}
