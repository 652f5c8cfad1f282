/*
 * A chart window is opened over fake series, and its children are asked for their state by
 * message. Player input is imitated by sending the parent the notification a child control would
 * send, and new samples arrive as broadcasts. The chart passes both on to the graph and the scroll
 * range, which are then compared with the ScoreGraph functions. The chosen score type lives
 * outside the window, so the fixture has to put it back.
 */
#include "Game/Ui/Game/Score/ScoreChart.h"

#include <gtest/gtest.h>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/Score/ScoreGraph.h"
#include "Game/Ui/Game/Score/ScoreHistory.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeScoreReads.h"

// The chart window over a score history of the test's own: the remembered score type, the
// scroll bar that follows a growing graph until the player scrolls back, and the series
// switches.

namespace {

struct Chart {
    CFrameDriverHarness driver{1024, 768};
    uint32_t window = 0;
    // Leaves the window closed, so that a test can fill the series before Open creates the chart.
    Chart() {
        g_fakeScore = FakeScoreKnobs();
        FrameTestWaitingTexts();
        FrameKit::PlaceRoot();
    }
    ~Chart() {
        Close();
        g_fakeScore = FakeScoreKnobs();
        // The remembered type survives the window and would otherwise leak into the next test,
        // which expects to start at type 2.
        ScoreChartSetLastType(2);
    }
    void Open() {
        window = FrameCreate(0, FRAME_STYLE_FILL, 61, ScoreChart, nullptr, u"ScoreChart");
        FrameLayoutRun();
    }
    // Clearing the id makes a second call harmless, as when a test closes the window and the
    // destructor does so again.
    void Close() {
        if (window) FrameDestroy(window);
        window = 0;
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(window, code); }
    // Returns a snapshot; ask again after each message to see its effect.
    ScoreHistoryState Graph() const {
        ScoreHistoryState state{};
        FrameSendMsg(Child(SCORE_CHART_CHILD_HISTORY), SCORE_HISTORY_MSG_GET_STATE, nullptr, &state);
        return state;
    }
    // The count is the new total of samples, not the number added.
    void Grows(uint32_t count) { FrameBroadcastMsg(SCORE_HISTORY_UI_SAMPLES, &count, nullptr); }
    uint32_t RangeMax() const {
        CtlScrollRange range{};
        FrameSendMsg(Child(SCORE_CHART_CHILD_SCROLL), CTL_SCROLL_MSG_GET_RANGE, nullptr, &range);
        return range.max;
    }
};

}  // namespace

TEST(ScoreChart, TheChosenScoreTypeOutlivesTheWindow) {
    Chart c;
    c.Open();
    const uint32_t types = c.Child(SCORE_CHART_CHILD_TYPES);
    // List positions are not score types: position 0 stands for type 2 and position 1 for type 0.
    EXPECT_EQ(CtlDropListGetSelection(types), 0);
    EXPECT_EQ(c.Graph().scoreType, 2u);
    FrameNotifyParent(types, CTL_DROP_LIST_NOTIFY_SELECTION, (void*)(uintptr_t)1, nullptr);
    EXPECT_EQ(c.Graph().scoreType, 0u);
    EXPECT_TRUE(c.Graph().redraw);
    c.Close();
    c.Open();
    EXPECT_EQ(CtlDropListGetSelection(c.Child(SCORE_CHART_CHILD_TYPES)), 1);
    EXPECT_EQ(c.Graph().scoreType, 0u);
}

TEST(ScoreChart, AGrowingGraphStaysAtItsEndUntilThePlayerScrollsBack) {
    Chart c;
    c.Open();
    const uint32_t width = (uint32_t)c.Graph().width;
    // Inverts the scale of 32 units per 15 samples, so the graph overruns the view by more than 64
    // units. A width of 512 gives 576 * 15 / 32 + 1 = 271 samples.
    const uint32_t count = (width + 64) * 15 / 32 + 1;  // past the view
    c.Grows(count);
    const uint32_t needed = ScoreGraphNeededScroll(count, c.Graph().width);
    // The bar reaches 32 units, one tick, beyond the scroll that is strictly needed.
    EXPECT_EQ(c.RangeMax(), needed + 32);
    EXPECT_EQ(c.Graph().scroll, CtlScrollGetPos(c.Child(SCORE_CHART_CHILD_SCROLL)) & ~1u);  // kept even
    EXPECT_GE(c.Graph().scroll, needed);

    // Back by more than a tick: later growth leaves the view where the player put it.
    FrameNotifyParent(c.Child(SCORE_CHART_CHILD_SCROLL), CTL_SCROLL_NOTIFY_POSITION, (void*)(uintptr_t)0, nullptr);
    EXPECT_EQ(c.Graph().scroll, 0u);
    c.Grows(count + 100);
    EXPECT_EQ(c.RangeMax(), ScoreGraphNeededScroll(count + 100, c.Graph().width) + 32);
    EXPECT_EQ(c.Graph().scroll, 0u);
}

TEST(ScoreChart, SeriesSwitchOffWithoutLeavingTheGraphAndAnEmptyTableAsksNoScroll) {
    Chart c;
    // Indexed by team, then score type; type 2 is the one the chart opens with.
    g_fakeScore.series[1][2] = {10, 20, 30};
    g_fakeScore.series[4][2] = {5, 5, 5};
    c.Open();
    EXPECT_EQ(c.Graph().seriesCount, 2u);
    // The first number is a position among the loaded series, not a team: 1 is the second series,
    // here team 4.
    ScoreHistoryEnable off = {1, 0};
    FrameSendMsg(c.window, SCORE_CHART_MSG_ENABLE, &off, nullptr);
    EXPECT_EQ(c.Graph().seriesCount, 2u);
    EXPECT_EQ(c.Graph().drawnSeries, 1u);
    // With two series, position 2 is the first invalid one and changes nothing.
    ScoreHistoryEnable pastTheEnd = {2, 0};
    FrameSendMsg(c.window, SCORE_CHART_MSG_ENABLE, &pastTheEnd, nullptr);
    EXPECT_EQ(c.Graph().drawnSeries, 1u);

    // The table is emptied before the reload is announced, since the chart reads it again then.
    g_fakeScore.series.clear();
    FrameBroadcastMsg(SCORE_HISTORY_UI_RELOAD, nullptr, nullptr);
    EXPECT_EQ(c.Graph().seriesCount, 0u);
    EXPECT_EQ(c.RangeMax(), 0u);  // nothing to scroll
}
