#include "Game/Ui/Game/GmHint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/UiFrameQueue.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeGmNeighbours.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeSkImageReads.h"

// A hint under a stand-in for the game view's queue that records what the hint tells it: how
// long it stays, which picture it shows and where, and how it leaves.

namespace {

constexpr uint32_t AGENT = 40, SKILL = 12;

std::vector<uint32_t> s_told;

void QueueProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_NOTIFY) {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->notifyId >= FRAME_NOTIFY_EX) s_told.push_back(n->notifyId);
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

// The clients below as they stand before each hint: the controlled agent with empty bars.
void ResetClients() {
    s_told.clear();
    FakeGmReset();
    FakeGmSkReset();
    FakeSkImageReset();
    g_fakeGm.controlled = AGENT;
    g_fakeSkImage.controlled = AGENT;
    g_fakeSkImage.skills[SKILL] = IGmCtlSkImage::SkillInfo{1, 0, 1, 0, 0, 0};
}

struct Hint {
    CFrameDriverHarness h{1024, 768};
    uint32_t queue = 0, hint = 0;
    std::u16string text;
    // The queue stands at x in a 1024-wide screen; the hint fills it.
    explicit Hint(CharCliNoteHint record, float x = 100.0f) {
        FrameTestWaitingTexts();
        text = TextCode(1234);
        record.text1 = text.c_str();
        queue = FrameCreate(0, 0, 106, QueueProc, nullptr, u"Hints");
        const MathVec2 at = {x, 100.0f}, size = {400.0f, 200.0f}, origin = {0.0f, 0.0f};
        FrameSetRect(queue, &at, &size);
        hint = FrameCreate(queue, 0x300, record.hintId, GmHintProc, (void*)&record, nullptr);
        FrameSetRect(hint, &origin, &size);
        FrameLayoutRun();
    }
    ~Hint() { FrameDestroy(queue); }
    uint32_t Child(uint32_t c) const { return FrameGetChild(hint, c); }
    void Advance(float seconds) {
        for (float done = 0.0f; done < seconds - 1e-4f; done += 0.1f) {
            IFrame::FrameTimersAdvance(0.1f);
            FrameContentUpdate(0.1f);
        }
    }
    static void Placement(uint32_t frame, MathVec2* at, MathVec2* size) {
        FrameGetPlacement(frame, at, size, nullptr, nullptr);
    }
};

CharCliNoteHint Record(uint32_t id, uint32_t durationMs, uint32_t image = 0, uint32_t subject = 0) {
    return CharCliNoteHint{id, nullptr, nullptr, nullptr, image, 0, 0, durationMs, subject};
}

}  // namespace

// The plain text and image, the handheld's where given on a Steam Deck, the gamepad's where
// given while the gamepad drives the interface; the gamepad wins, empty texts never do.
TEST(GmHint, ChoosesTextAndImageBySurface) {
    const char16_t *plain = u"plain", *deck = u"deck", *pad = u"pad", *empty = u"";
    struct Case {
        bool steamDeck, gamepad;
        const char16_t *deckText, *padText;
        uint32_t deckImage, padImage;
        const char16_t* text;
        uint32_t image;
    } const cases[] = {
        {false, false, deck, pad, 2, 3, plain, 1},
        {true, false, deck, pad, 2, 3, deck, 2},
        {false, true, deck, pad, 2, 3, pad, 3},
        {true, true, deck, pad, 2, 3, pad, 3},     // all three given: the gamepad's
        {true, true, deck, empty, 2, 0, deck, 2},  // the gamepad gives nothing: the handheld's stays
        {true, false, empty, pad, 0, 3, plain, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.steamDeck) + std::to_string(c.gamepad));
        const CharCliNoteHint hint = {1, plain, c.deckText, c.padText, 1, c.deckImage, c.padImage, 1500, 0};
        const GmHintPick pick = GmHintChoose(hint, c.steamDeck, c.gamepad);
        EXPECT_EQ(pick.text, c.text);
        EXPECT_EQ(pick.image, c.image);
    }
}

// A server hint of 5 s (5500 ms) stays 5.5 s plus the 1 s of its fade-in, then fades out for
// 1 s: all that time it is still the queue's child under its id, so the same hint is not
// queued again; the queue hears "done" when the fade-out starts.
TEST(GmHint, StaysItsDurationAndTheFadeIn) {
    ResetClients();
    Hint s(Record(7, 5 * 1000 + 500));
    EXPECT_FLOAT_EQ(FrameGetOpacity(s.hint), 0.0f);
    FrameSendMsg(s.hint, UI_FRAME_QUEUE_MSG_ACTIVATED, nullptr, nullptr);
    s.Advance(6.4f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(s.hint), 1.0f);
    EXPECT_TRUE(s_told.empty());
    s.Advance(0.2f);
    EXPECT_EQ(s_told, std::vector<uint32_t>{UI_FRAME_QUEUE_NOTIFY_LEAVE_SHOWN});
    EXPECT_LT(FrameGetOpacity(s.hint), 1.0f);
    EXPECT_EQ(FrameGetChild(s.queue, 7), s.hint);
    s.Advance(1.2f);
    FrameLayoutRun();
    EXPECT_EQ(FrameGetChild(s.queue, 7), 0u);
}

// The queue taking the hint away: the hint fades itself out rather than being hidden, and
// its display timer no longer runs.
TEST(GmHint, RemovalFadesOut) {
    ResetClients();
    Hint s(Record(8, 15000));
    FrameSendMsg(s.hint, UI_FRAME_QUEUE_MSG_ACTIVATED, nullptr, nullptr);
    s.Advance(1.0f);
    uint32_t hide = 1;
    FrameSendMsg(s.hint, UI_FRAME_QUEUE_MSG_LEAVING, nullptr, &hide);
    EXPECT_EQ(hide, 0u);
    s.Advance(0.5f);
    EXPECT_GT(FrameGetOpacity(s.hint), 0.0f);
    EXPECT_LT(FrameGetOpacity(s.hint), 1.0f);
    EXPECT_TRUE(s_told.empty());
}

// Subject 9 names skill bar slot 3: its skill shows at 64 x 64 on the hint's side of the
// screen and the record's image file is not used; an empty slot leaves the text alone.
TEST(GmHint, SkillSubjectShowsTheSlotsSkill) {
    struct Case {
        bool filled;
        float x;  // where the queue stands
        bool pictureLeft;
    } const cases[] = {{true, 100.0f, true}, {true, 600.0f, false}, {false, 100.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.filled) + " " + std::to_string(c.x));
        ResetClients();
        g_fakeGmSk.bars[AGENT][2].skill = SKILL + 1;
        if (c.filled) g_fakeGmSk.bars[AGENT][3].skill = SKILL;
        Hint s(Record(9, 1500, 4242, 9), c.x);
        EXPECT_EQ(s.Child(GM_HINT_CHILD_IMAGE), 0u);
        ASSERT_NE(s.Child(GM_HINT_CHILD_TEXT), 0u);
        if (!c.filled) {
            EXPECT_EQ(s.Child(GM_HINT_CHILD_SKILL), 0u);
            continue;
        }
        const uint32_t skill = s.Child(GM_HINT_CHILD_SKILL);
        ASSERT_NE(skill, 0u);
        MathVec2 at{}, size{}, textAt{}, textSize{};
        Hint::Placement(skill, &at, &size);
        Hint::Placement(s.Child(GM_HINT_CHILD_TEXT), &textAt, &textSize);
        EXPECT_EQ(size.x, 64.0f);
        EXPECT_EQ(size.y, 64.0f);
        EXPECT_EQ(at.x < textAt.x, c.pictureLeft);
    }
}

// Showing tells the skill bar which slot the hint is about.
TEST(GmHint, ShowingBroadcastsItsSubject) {
    ResetClients();
    Hint s(Record(10, 1500, 0, 9));
    const uint32_t listener = FrameCreate(0, 0, 50, CFrameHarness::Proc(0), nullptr, nullptr);
    FrameSubscribeMsg(listener, GM_HINT_MSG_HIGHLIGHT);
    s.h.Frames().On(0, GM_HINT_MSG_HIGHLIGHT, [](const FrameMsgHdr*, void* p1, void*) {
        CallLogAdd("subject " + std::to_string((uintptr_t)p1));
    });
    CallLogTake();
    FrameSendMsg(s.hint, UI_FRAME_QUEUE_MSG_ACTIVATED, nullptr, nullptr);
    std::vector<std::string> said;
    for (const std::string& call : CallLogTake())
        if (call.rfind("subject", 0) == 0) said.push_back(call);
    EXPECT_EQ(said, std::vector<std::string>{"subject 9"});
}
