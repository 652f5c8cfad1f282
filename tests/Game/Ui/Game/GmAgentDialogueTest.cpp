#include "Game/Ui/Game/GmAgentDialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/UiContext.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeUiNeighbours.h"

// The agent dialogue under a parent that answers as the dialogue queue does: a dialogue whose
// record gives no duration waits for its text's reading time; once shown it stays one second
// longer while nothing waits, and is cut to four seconds while another dialogue waits.

namespace {

constexpr uint32_t SPEAKER = 7;
constexpr int FRAME_MS = 16;

const char16_t* Literal(Array<char16_t>* buffer, const char16_t* text) {
    return TextCodeFormatToBuffer(buffer, 8, TEXT_PARAM_STR1, text, TEXT_PARAM_END);
}

struct Queue {
    CFrameDriverHarness h;
    uint32_t waiting = 0;  // the answer to "does another dialogue wait"
    std::vector<uint32_t> notes;
    uint32_t parent = 0, dialogue = 0;

    Queue(uint32_t waits, uint32_t durationMs) : waiting(waits) {
        g_fakeUi = {};
        FakeUiRegisterTextFilesOnce();
        UiContextCreate();
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            notes.push_back(n->notifyId);
            if (n->notifyId == GM_AGENT_DIALOGUE_NOTIFY_IS_ACTIVE && n->p2) *(uint32_t*)n->p2 = 1;
            if (n->notifyId == GM_AGENT_DIALOGUE_NOTIFY_WAITING && n->p2) *(uint32_t*)n->p2 = waiting;
        });
        parent = FrameCreate(0, FRAME_STYLE_FILL, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        Array<char16_t> title, text;
        // Forty characters: a reading time of 1 + 40 x 0.075 = 4 s.
        GmAgentDialogueParam param = {SPEAKER, Literal(&title, u"Ann"),
                                      Literal(&text, u"0123456789012345678901234567890123456789"), durationMs};
        dialogue = FrameCreate(parent, 0, 1, GmAgentDialogueProc, &param, nullptr);
    }
    ~Queue() {
        FrameDestroy(parent);
        UiContextDestroy();
    }

    void Show() { FrameSendMsg(dialogue, GM_AGENT_DIALOGUE_MSG_SHOW, nullptr, nullptr); }
    bool Finished() const {
        return std::count(notes.begin(), notes.end(), GM_AGENT_DIALOGUE_NOTIFY_FINISHED) != 0;
    }
    void RunSeconds(float seconds) {
        for (int ms = 0; ms < (int)(seconds * 1000.0f); ms += FRAME_MS) h.Run(FRAME_MS);
    }
};

}  // namespace

// Forty characters read for 1 + 40 x 0.075 = 4 s.
TEST(GmAgentDialogue, FortyCharactersReadForFourSeconds) {
    EXPECT_FLOAT_EQ(GmAgentDialogueReadingTime(40), 4.0f);
    // Without a duration the queue's word to show waits for the decoded text.
    Queue q(0, 0);
    q.Show();
    EXPECT_EQ(GmAgentDialogueGetDuration(q.dialogue), 0.0f);
    q.RunSeconds(6.0f);
    EXPECT_FALSE(q.Finished());
}

TEST(GmAgentDialogue, WithNothingWaitingItStaysASecondLonger) {
    Queue q(0, 4000);
    q.Show();
    EXPECT_FLOAT_EQ(GmAgentDialogueGetDuration(q.dialogue), 5.0f);
    q.RunSeconds(4.8f);
    EXPECT_FALSE(q.Finished());
    q.RunSeconds(0.4f);
    EXPECT_TRUE(q.Finished());
}

TEST(GmAgentDialogue, AnotherWaitingCutsItToFourSeconds) {
    Queue q(1, 10000);
    q.Show();
    EXPECT_FLOAT_EQ(GmAgentDialogueGetDuration(q.dialogue), 4.0f);
    q.RunSeconds(3.8f);
    EXPECT_FALSE(q.Finished());
    q.RunSeconds(0.4f);
    EXPECT_TRUE(q.Finished());
}
