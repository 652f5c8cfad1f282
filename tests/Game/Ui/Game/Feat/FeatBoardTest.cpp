#include "Game/Ui/Game/Feat/FeatBoard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeFeatReads.h"

// The feat board over knobs for the mission client, on the frame system's own timers.

// The event recorder's switch around password entry: nothing records these tests.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

namespace {

constexpr uint32_t BOARD = 4;

// One string file the texts wait on: nothing loads it, so coded texts stay as set.
void NoDownload(uint32_t) {}
void WaitingTexts() {
    static bool s_done = false;  // the text context outlives the harnesses
    if (s_done) return;
    s_done = true;
    static const char16_t PATH[] = {1, 1, 0};
    static const char16_t* const PATHS[] = {PATH};
    TextSetDownloadFunc(NoDownload, 4096);
    TextSetLanguageFiles(TextGetLanguage(), 1, PATHS);
}

MissionCliFeatEntry Entry(uint32_t rank, uint32_t score, uint32_t details = 0) {
    MissionCliFeatEntry e = {};
    e.feat = BOARD;
    e.extra = details;
    e.kind = 0;
    e.position = rank;
    e.value = score;
    e.text = u"Team";
    return e;
}

std::string Coded(uint32_t frame) {
    Array<char16_t> coded;
    CtlTextGetCodedText(frame, &coded);
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
}

class FeatBoardTest : public testing::Test {
protected:
    void SetUp() override {
        WaitingTexts();
        FakeFeatReset();
        m_board = FrameCreate(1, 0, 1, FeatBoardProc, nullptr, nullptr);
    }
    void Open(uint32_t agent, uint32_t board) {
        uint32_t words[2] = {agent, board};
        FrameBroadcastMsg(UI_MSG_FEAT_BOARD_OPEN, words, nullptr);
    }
    void Ready(uint32_t board, uint32_t page) {
        MissionCliFeatBoard ready = {board, page};
        FrameBroadcastMsg(MISSION_NOTIFY_FEAT_BOARD, &ready, nullptr);
    }
    uint32_t List(uint32_t page) { return FrameGetChild(FeatBoardGetPage(m_board, page), FEAT_PAGE_CHILD_LIST); }
    CFrameHarness m_frames;
    uint32_t m_board = 0;
};

TEST_F(FeatBoardTest, RequestsOnOpenOnPageSwitchAndEveryThirtySeconds) {
    Open(0, BOARD);
    EXPECT_EQ(g_fakeFeat.requests, std::vector<std::string>{"4/0"});
    IFrame::FrameTimersAdvance(20.0f);
    EXPECT_EQ(g_fakeFeat.requests.size(), 1u);
    // A switch asks at once and starts the 30 s over: nothing at the old deadline.
    const uint32_t pages = FrameGetChild(m_board, FEAT_BOARD_CHILD_PAGES);
    FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)2, nullptr);
    FrameNotifyParent(pages, CTL_PAGE_NOTIFY_SELECTED, (void*)(uintptr_t)2, nullptr);
    EXPECT_EQ(g_fakeFeat.requests, (std::vector<std::string>{"4/0", "4/2"}));
    IFrame::FrameTimersAdvance(15.0f);
    EXPECT_EQ(g_fakeFeat.requests.size(), 2u);
    IFrame::FrameTimersAdvance(15.0f);
    EXPECT_EQ(g_fakeFeat.requests, (std::vector<std::string>{"4/0", "4/2", "4/2"}));
}

TEST_F(FeatBoardTest, RefillsTheShownBoardsPageOnly) {
    g_fakeFeat.pages[{BOARD, 0}] = {Entry(0, 900, 1), Entry(1, 800), Entry(2, 700), Entry(3, 600)};
    g_fakeFeat.pages[{BOARD + 1, 0}] = {Entry(0, 5)};
    Open(0, BOARD);
    // Another board's page leaves the window as it is.
    Ready(BOARD + 1, 0);
    EXPECT_TRUE(CtlFrameListIsEmpty(List(0)));

    Ready(BOARD, 0);
    for (uint32_t rank = 0; rank < 4; ++rank) {
        SCOPED_TRACE(rank);
        const uint32_t row = CtlFrameListGetItemFrameId(List(0), rank);
        ASSERT_NE(row, 0u);
        // Medals for the first three ranks, the rank's text for the fourth.
        EXPECT_EQ(FrameGetChild(row, FEAT_ENTRY_CHILD_MEDAL) != 0, rank < 3);
        EXPECT_EQ(FrameGetChild(row, FEAT_ENTRY_CHILD_RANK) != 0, rank == 3);
        EXPECT_EQ(FeatEntryHasBand(rank), rank == 0 || rank == 2);
    }
    const uint32_t fourth = CtlFrameListGetItemFrameId(List(0), 3);
    EXPECT_EQ(Coded(FrameGetChild(fourth, FEAT_ENTRY_CHILD_RANK)), "27505{4}");
    EXPECT_EQ(Coded(FrameGetChild(fourth, FEAT_ENTRY_CHILD_SCORE)), "4{600}");

    // The page again with fewer entries: the rows are the new page's.
    g_fakeFeat.pages[{BOARD, 0}].resize(2);
    Ready(BOARD, 0);
    EXPECT_EQ(CtlFrameListGetItemFrameId(List(0), 2), 0u);
    EXPECT_NE(CtlFrameListGetItemFrameId(List(0), 1), 0u);
}

TEST_F(FeatBoardTest, EntriesWithDetailsCarryAMemberTooltip) {
    MissionCliFeatEntry detailed = Entry(7, 50, 1);
    detailed.nameCount = 3;
    detailed.names[0] = u"Ann";
    detailed.names[1] = u"Bo";
    detailed.names[2] = u"Cy";
    g_fakeFeat.pages[{BOARD, 0}] = {Entry(0, 900), detailed};
    Open(0, BOARD);
    Ready(BOARD, 0);
    EXPECT_FALSE(FrameIsTipActive(CtlFrameListGetItemFrameId(List(0), 0)));
    EXPECT_TRUE(FrameIsTipActive(CtlFrameListGetItemFrameId(List(0), 7)));

    // The tooltip: medal, mission, score line, three names with a bullet between each two.
    FeatDetailCreate create = {BOARD, 0, 1};
    const uint32_t tip = FrameCreate(1, 0, 40, FeatDetailProc, &create, nullptr);
    EXPECT_NE(FrameGetChild(tip, FEAT_DETAIL_CHILD_MEDAL), 0u);
    EXPECT_EQ(Coded(FrameGetChild(tip, FEAT_DETAIL_CHILD_NAME_BASE + 2)), "8{\"Bo\"}");
    for (uint32_t i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(FrameGetChild(tip, FEAT_DETAIL_CHILD_NAME_BASE + i), 0u);
        EXPECT_EQ(FrameGetChild(tip, FEAT_DETAIL_CHILD_BULLET_BASE + i) != 0, i < 3);
    }
    const std::string score = Coded(FrameGetChild(tip, FEAT_DETAIL_CHILD_SCORE));
    EXPECT_EQ(score.rfind("34034{", 0), 0u) << score;
}

TEST_F(FeatBoardTest, IndexesPastTheTablesAreLoggedAndIgnored) {
    CLogCapture log;
    Open(0, 13);
    EXPECT_TRUE(log.Contains("board 13 is past the board table"));
    EXPECT_TRUE(g_fakeFeat.requests.empty());
    Open(0, BOARD);
    Ready(BOARD, 3);
    EXPECT_TRUE(log.Contains("page 3 is past the pages"));
}

// The board laid out and drawn for a few frames on the recording device: the rows, their
// bands and medals build their content.
TEST(FeatBoardDrawn, LaysOutAndDrawsItsRows) {
    // A process of its own: the driver's frame system starts its own text context.
    EXPECT_IN_CHILD({
        FakeFeatReset();
        CFrameDriverHarness h;
        WaitingTexts();
        g_fakeFeat.pages[{BOARD, 0}] = {Entry(0, 900, 1), Entry(1, 800), Entry(2, 700), Entry(3, 600)};
        const uint32_t board = FrameCreate(0, 0, 31, FeatBoardProc, nullptr, u"FeatBoard");
        MathVec2 at = {10.0f, 10.0f}, size = {400.0f, 300.0f};
        FrameSetRect(board, &at, &size);
        uint32_t words[2] = {0, BOARD};
        FrameBroadcastMsg(UI_MSG_FEAT_BOARD_OPEN, words, nullptr);
        MissionCliFeatBoard ready = {BOARD, 0};
        FrameBroadcastMsg(MISSION_NOTIFY_FEAT_BOARD, &ready, nullptr);
        for (int i = 0; i < 3; ++i) h.Run(16);
        const uint32_t list = FrameGetChild(FeatBoardGetPage(board, 0), FEAT_PAGE_CHILD_LIST);
        MathRect first = {}, fourth = {};
        CtlFrameListGetItemRect(list, 0, &first);
        CtlFrameListGetItemRect(list, 3, &fourth);
        EXPECT_GT(first.x1 - first.x0, 0.0f);
        EXPECT_GT(first.y0, fourth.y0);  // rank 0 above rank 3
        FrameDestroy(board);
    });
}

TEST(FeatDetail, PlacesAtMostEightNames) {
    EXPECT_EQ(FeatDetailGetNameCount(3), 3u);
    EXPECT_EQ(FeatDetailGetNameCount(8), 8u);
    WaitingTexts();
    CLogCapture log;
    // A ninth name's child code (11) would be the first bullet's.
    EXPECT_EQ(FeatDetailGetNameCount(9), 8u);
    EXPECT_TRUE(log.Contains("9 member names, the tooltip places 8"));
    EXPECT_EQ(FEAT_DETAIL_CHILD_NAME_BASE + 9, FEAT_DETAIL_CHILD_BULLET_BASE + 1);
    EXPECT_EQ(FeatDetailGetMedal(7), 3u);
    EXPECT_EQ(FeatDetailGetMedal(1), 1u);
}

TEST(FeatDetail, NamesFlowWithBulletsAndWrapWithoutOne) {
    // Line 100 wide: 40, then 2 + 7 + 2 + 30 = 81, then 30 would end at 122: a new line.
    const float widths[] = {40, 30, 30, 50};
    FeatNamePlace out[4] = {};
    EXPECT_EQ(FeatDetailFlowNames(widths, 4, 100.0f, out), 2u);
    EXPECT_EQ(out[0].x, 0.0f);
    EXPECT_EQ(out[0].bulletX, -1.0f);
    EXPECT_EQ(out[1].x, 51.0f);
    EXPECT_EQ(out[1].bulletX, 42.0f);
    EXPECT_EQ(out[1].line, 0u);
    EXPECT_EQ(out[2].line, 1u);
    EXPECT_EQ(out[2].x, 0.0f);
    EXPECT_EQ(out[2].bulletX, -1.0f);
    EXPECT_EQ(out[3].x, 41.0f);  // 30 + 2 + 7 + 2, ends at 91
    EXPECT_EQ(out[3].line, 1u);
    EXPECT_EQ(FeatDetailFlowNames(widths, 0, 100.0f, out), 0u);
}

}  // namespace
