#include "Game/Ui/Game/Credits/Credits.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstCredits.h"
#include "Game/Ui/Game/Credits/CreditsCategory.h"
#include "support/FrameHarness.h"

void CreditsTestSetTexts();  // CreditsCategoryTest.cpp

// The credits roll's speed and end and the window's chapter choice, on the real frame
// system, frame list and drop list, with the credits table's rows.

namespace {

constexpr uint64_t TIME_EPOCH_2001 = 0x01C0C7E12E2F8000ull;

// The first and last item codes of a chapter's rows (row index + 1).
struct Span {
    uint32_t first, last;
};
Span ChapterRows(uint32_t chapter) {
    Span span = {0, 0};
    uint32_t cursor = 0;
    while (ConstCreditsEnum(chapter, &cursor)) {
        if (!span.first) span.first = cursor;
        span.last = cursor;
    }
    return span;
}

// The rows the list holds are exactly the chapter's.
void ExpectRowsOf(uint32_t list, uint32_t chapter) {
    const Span span = ChapterRows(chapter);
    ASSERT_NE(span.first, 0u);
    EXPECT_NE(CtlFrameListGetItemFrameId(list, span.first), 0u);
    EXPECT_NE(CtlFrameListGetItemFrameId(list, span.last), 0u);
    EXPECT_EQ(CtlFrameListGetItemFrameId(list, span.first - 1), 0u);
    EXPECT_EQ(CtlFrameListGetItemFrameId(list, span.last + 1), 0u);
}

float ListTop(uint32_t credits) {
    MathVec2 offset = {}, size = {};
    FrameGetPlacement(FrameGetChild(credits, CREDITS_CHILD_LIST), &offset, &size, nullptr, nullptr);
    return offset.y + size.y;
}

class CreditsTest : public testing::Test {
protected:
    // The roll reads the context's clock, which the tests move; the context has texts of
    // its own.
    CreditsTest() {
        PropContextSet(m_context);
        CreditsTestSetTexts();
        TimeUseContextClock();
        TimeSetReal(TIME_EPOCH_2001, 1000);
    }
    ~CreditsTest() override {
        TimeUseSystemClock();
        PropContextDestroy(m_context);
        PropContextSet(m_previous);
    }

    uint32_t Create(uint32_t style, float w, float h, uint32_t chapter) {
        const uint32_t frame = FrameCreate(1, style, 7, CreditsProc, nullptr, nullptr);
        const MathVec2 at = {0.0f, 0.0f}, size = {w, h};
        FrameSetRect(frame, &at, &size);
        FrameSendMsg(frame, CREDITS_MSG_SHOW_CHAPTER, (void*)(uintptr_t)chapter, nullptr);
        FrameLayoutRun();
        return frame;
    }
    // A frame's worth of time: the tick, then the layout pass that applies the offset.
    static void Tick(uint32_t ms) {
        TimeAdvance(ms);
        FrameTickMsg tick = {ms / 1000.0f, ms / 1000.0f};
        IFrame::FrameBroadcast(FRAME_MSG_TICK, &tick, nullptr);
        FrameLayoutRun();
    }

    PropContext* m_previous = PropContextGet();
    PropContext* m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    CFrameHarness m_frames;
};

}  // namespace

TEST_F(CreditsTest, TheRollStartsBelowTheFrameAndRisesSixteenUnitsASecondWhateverTheFrameRate) {
    const uint32_t roll = Create(0, 200.0f, 100.0f, 1);
    ExpectRowsOf(CreditsGetList(roll), 1);
    EXPECT_EQ(ListTop(roll), 0.0f);  // just below the bottom edge
    Tick(1000);                      // a one-second stall moves it at once
    EXPECT_EQ(ListTop(roll), 16.0f);
    for (int i = 0; i < 4; ++i) Tick(250);
    EXPECT_EQ(ListTop(roll), 32.0f);
}

TEST_F(CreditsTest, AnEmptyChapterEndsOnceItsOffsetPassesTheFrameHeight) {
    const uint32_t roll = Create(0, 200.0f, 32.0f, 9);
    EXPECT_TRUE(CtlFrameListIsEmpty(CreditsGetList(roll)));
    Tick(1900);
    Tick(100);  // 32 units: level with the top, not past it
    EXPECT_TRUE(FrameGetChild(1, 7));
    Tick(100);
    EXPECT_FALSE(FrameGetChild(1, 7));
}

TEST_F(CreditsTest, ShowingAChapterAgainReplacesTheRowsAndKeepsTheRollGoing) {
    const uint32_t roll = Create(0, 200.0f, 100.0f, 1);
    Tick(1000);
    FrameSendMsg(roll, CREDITS_MSG_SHOW_CHAPTER, (void*)(uintptr_t)2, nullptr);
    FrameLayoutRun();
    ExpectRowsOf(CreditsGetList(roll), 2);
    EXPECT_EQ(ListTop(roll), 16.0f);
}

TEST_F(CreditsTest, TheWindowsDropListChoosesTheChapterAndFollowsMessage85) {
    const uint32_t window = Create(CREDITS_STYLE_CHAPTER_CHOICE, 300.0f, 300.0f, 5);
    const uint32_t chapters = FrameGetChild(window, CREDITS_CHILD_CHAPTERS);
    ASSERT_TRUE(chapters);
    ASSERT_EQ(CtlDropListGetCount(chapters), 5u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(CtlDropListGetItemValue(chapters, i), i + 1);
    EXPECT_EQ(CtlDropListGetSelection(chapters), 4);
    ExpectRowsOf(CreditsGetList(window), 5);

    // The player picks the second item: chapter 2's rows.
    FrameNotifyParent(chapters, CTL_DROP_LIST_NOTIFY_SELECTION, (void*)(uintptr_t)1, nullptr);
    ExpectRowsOf(CreditsGetList(window), 2);

    FrameSendMsg(window, CREDITS_MSG_SHOW_CHAPTER, (void*)(uintptr_t)3, nullptr);
    EXPECT_EQ(CtlDropListGetSelection(chapters), 2);
    ExpectRowsOf(CreditsGetList(window), 3);
    // The window does not roll.
    Tick(5000);
    EXPECT_TRUE(FrameGetChild(1, 7));
}
