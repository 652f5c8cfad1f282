/*
 * Payloads are posted to one summary window, and the presence of its child frames tells which
 * layout and which flashes it chose. The first payload creates the window and later ones update
 * it, so the order of posts matters: a flash needs an earlier text to compare with.
 */
#include "Game/Ui/Game/Score/ScoreSummary.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessWaitingTexts.h"

// The score summary fed the character client's payloads: one white text or two sides, and
// which side flashes.

namespace {

struct Summary {
    CFrameDriverHarness driver{1024, 768};
    uint32_t summary = 0;
    // Owned here because the notes point into these strings; Post picks them by index.
    std::u16string texts[4] = {TextCode(920), TextCode(921), TextCode(922), TextCode(923)};
    Summary() {
        FrameTestWaitingTexts();
        FrameKit::PlaceRoot();
    }
    ~Summary() {
        if (summary) FrameDestroy(summary);
    }
    // The same note serves as creation parameter the first time and as message payload afterwards.
    // It lives on the stack, so its address is good only during this call.
    void Post(uint32_t a, uint32_t textA, uint32_t b, uint32_t textB) {
        CharCliNoteTwoTexts note = {a, texts[textA].c_str(), b, texts[textB].c_str(), 0};
        if (!summary) summary = FrameCreate(0, 0x100, 111, ScoreSummaryProc, &note, u"ScoreSummary");
        else FrameSendMsg(summary, SCORE_SUMMARY_MSG_SET, &note, nullptr);
        FrameLayoutRun();
    }
    bool Has(uint32_t child) const { return FrameGetChild(summary, child) != 0; }
};

}  // namespace

TEST(ScoreSummary, NoTeamColourShowsOneWhiteTextUntilAColourComes) {
    Summary s;
    // Colour 0 on both sides means no team colour.
    s.Post(0, 0, 0, 1);
    EXPECT_TRUE(s.Has(SCORE_SUMMARY_CHILD_SINGLE));
    EXPECT_FALSE(s.Has(SCORE_SUMMARY_CHILD_A));
    // The same window swaps its single text for the two sides.
    s.Post(2, 0, 3, 1);
    EXPECT_FALSE(s.Has(SCORE_SUMMARY_CHILD_SINGLE));
    EXPECT_TRUE(s.Has(SCORE_SUMMARY_CHILD_A));
    EXPECT_TRUE(s.Has(SCORE_SUMMARY_CHILD_B));
}

TEST(ScoreSummary, OnlyASideWhoseTextChangedFlashes) {
    Summary s;
    s.Post(2, 0, 3, 1);
    EXPECT_FALSE(s.Has(SCORE_SUMMARY_CHILD_FLASH_A));  // the first payload never flashes
    EXPECT_FALSE(s.Has(SCORE_SUMMARY_CHILD_FLASH_B));
    // Both colours and the first text stay as they were; only side B moves from text 1 to text 2.
    s.Post(2, 0, 3, 2);
    EXPECT_FALSE(s.Has(SCORE_SUMMARY_CHILD_FLASH_A));
    EXPECT_TRUE(s.Has(SCORE_SUMMARY_CHILD_FLASH_B));
}
