/*
 * Checks that performance counters add up over a window of frame snapshots, and that a graph's
 * data reaches a back end through the query table. The window tests drive the process clock by
 * hand: a counter is raised, the time is set, then the frame ends and becomes a snapshot. The
 * graph test creates and updates a graph, flushes the device, and uses the graph id in the emitted
 * record to ask the query table for the rest.
 */
#include "Engine/Gr/GrPerf.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/TimeTestHooks.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "GrTestDevice.h"
#include "support/InChild.h"

// Performance counters over the frame snapshots, and graphs as the back ends read them.
// The counters and their window are process-wide: each test that needs them fresh runs in
// a child.

namespace {

using namespace GrTest;

// Ends a frame at process time ms after adding `models` to counter 8.
void Frame(uint32_t ms, uint32_t models) {
    // Both the count and the clock must be set before GrPerfEndFrame: the count has to fall in the
    // frame being closed, and the snapshot is dated by the clock at that moment.
    IGrPerfAddCounter(GR_COUNTER_MODELS, models);
    TimeTestSetProcessMs(true, ms);
    GrPerfEndFrame();
}

TEST(GrPerf, EveryPeriodReadsTheSnapshotWindow) {
    EXPECT_IN_CHILD({
        TimeTestSetProcessMs(true, 0);
        // Before the first frame there is no average, and no last frame.
        for (uint32_t period = 0; period < GR_PERIODS; ++period) EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_MODELS, period), 0u);
        Frame(100, 10);  // frames end at 100, 600, 1100, 1600 ms with 10, 20, 30, 41 models
        EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_MODELS, GR_PERIOD_LAST_FRAME), 10u) << "the first frame's work";
        Frame(600, 20);
        Frame(1100, 30);
        Frame(1600, 41);
        IGrPerfAddCounter(GR_COUNTER_MODELS, 5);  // the frame in progress
        // Window: the newest snapshot at least 1000 ms old (600) up to the newest (1600).
        struct Case {
            uint32_t period, want;
        };
        const Case cases[] = {
            {GR_PERIOD_FRAME_AVERAGE, 36},  // (30 + 41 + 1) / 2, rounded
            {GR_PERIOD_CURRENT, 5},
            {GR_PERIOD_LAST_FRAME, 41},
            {GR_PERIOD_WINDOW, 71},
            {GR_PERIOD_SNAPSHOT, 101},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.period);
            // The wanted values are differences of running totals, which stand at 10, 30, 60 and
            // 101 after the four frames. The window is 101 - 30 = 71, the last frame 101 - 60 =
            // 41, and the snapshot period gives the total itself. The 5 added after the last frame
            // end shows up in the current period alone.
            EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_MODELS, c.period), c.want);
        }
        EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_WINDOW), 2u) << "the frames of the last second";
    });
}

// The three frames end at the same 5000 ms, so none of their snapshots is old enough to start the
// window, which reaches back to 0 ms. That makes 3 models over 3 frames, an average of 1.
TEST(GrPerf, FramesWithoutTimePassingAllStayInTheWindow) {
    EXPECT_IN_CHILD({
        TimeTestSetProcessMs(true, 0);
        GrPerfGetCounter(0, 0);  // the start-up snapshot, at 0 ms
        // It stays as the newest snapshot at least a second old; all three frames count.
        for (int i = 0; i < 3; ++i) Frame(5000, 1);
        EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_WINDOW), 3u);
        EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_MODELS, GR_PERIOD_FRAME_AVERAGE), 1u);
    });
}

TEST(GrPerf, BackEndsAddOnlyToTheirOwnCounters) {
    const uint32_t backEnd[] = {2, 6, 7, 14, 15, 16, 17};
    for (uint32_t counter : backEnd) {
        // This test shares the process-wide counters with its neighbours, so it checks the growth
        // by 3 and not an absolute value.
        uint32_t before = GrPerfGetCounter(counter, GR_PERIOD_CURRENT);
        g_fakeDdiQuery = GrDeviceGetQueryTable();
        g_fakeDdiQuery->DdiPerfAddCounter(counter, 3);
        EXPECT_EQ(GrPerfGetCounter(counter, GR_PERIOD_CURRENT), before + 3) << counter;
    }
    // The death check runs its statement in a child process, so the refused add changes nothing in
    // this one.
    EXPECT_DEATH(GrDeviceGetQueryTable()->DdiPerfAddCounter(GR_COUNTER_MODEL_DRAWS, 1),
                 "counter == GR_COUNTER_DRAW_CALLS");
    // Both limits are exclusive: the constants are one past the last valid index, the smallest
    // values that must be refused.
    EXPECT_DEATH(GrPerfGetCounter(GR_COUNTERS, 0), "counter < GR_COUNTERS");
    EXPECT_DEATH(GrPerfGetCounter(0, GR_PERIODS), "period < GR_PERIODS");
}

TEST(GrPerf, AMissingBlitterReportNamesTheConversion) {
    char text[256];
    // The destination format is passed before the source, while the text names the source first.
    // The three bits of 0x7 give the three bracketed notes; with flags 0 there are none.
    IGrPerfFormatMissingBlitter(text, sizeof(text), "Blit", GR_FORMAT_ARGB8888, GR_FORMAT_DXT1, 0x7);
    EXPECT_STREQ(text,
                 "Blit: No direct blitter for conversion from DXT1 to ARGB 8888 (blending) (preserve rgb) (preserve alpha)");
    IGrPerfFormatMissingBlitter(text, sizeof(text), "Blit", GR_FORMAT_ARGB8888, GR_FORMAT_DXT1, 0);
    EXPECT_STREQ(text, "Blit: No direct blitter for conversion from DXT1 to ARGB 8888");
    GrPerfReportMissingBlitter(__FILE__, __LINE__, "Blit", GR_FORMAT_ARGB8888, GR_FORMAT_DXT1, 0x7);  // goes nowhere
}

// --- Graphs ---------------------------------------------------------------------------------

const char16_t* const SERIES[] = {u"a", u"b"};
const uint32_t COLORS[] = {0xFF0000FF, 0xFF00FF00};
const float RANGE[] = {0.0f, 50.0f};

TEST(GrPerfGraph, BackEndsReadAGraphAndItsValues) {
    HGrDevice device = NewDevice();
    // Writable arrays, so that the source text can be changed after the graph is made.
    char16_t title[] = u"Title";
    char16_t toggle[] = u"Wire";
    const char16_t* toggles[] = {toggle};
    HGrPerfGraph graph = GrPerfGraphCreate(title, 2, SERIES, COLORS, RANGE, 1, toggles);
    title[0] = toggle[0] = u'X';  // the graph keeps copies
    const float values[] = {1.5f, 2.5f};
    GrPerfGraphUpdate(graph, values);
    // The update is only queued until the flush hands it to the fake device, so the records must
    // be taken after this. Exactly one is expected, as creating the graph sends none.
    Flush(device);
    std::vector<Bytes> records = TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    DdiCmdPerfHud hud = DdiRecordLoad<DdiCmdPerfHud>(records[0].data());
    EXPECT_EQ(hud.header.size, 24u);
    EXPECT_EQ(hud.header.command, DDI_CMD_PERF_HUD);
    EXPECT_EQ(hud.values[0], 1.5f);
    EXPECT_EQ(hud.values[1], 2.5f);

    const DdiQueryTable* query = GrDeviceGetQueryTable();
    const char16_t* gotTitle;
    uint32_t seriesCount, toggleCount, state;
    const char16_t* const* names;
    const char16_t* const* toggleNames;
    const uint32_t* colors;
    const float* range;
    query->DdiPerfGraphGet(hud.graphId, &gotTitle, &seriesCount, &names, &colors, &range, &toggleCount, &toggleNames,
                           &state);
    EXPECT_EQ(std::u16string(gotTitle), u"Title");
    ASSERT_EQ(seriesCount, 2u);
    EXPECT_EQ(std::u16string(names[1]), u"b");
    EXPECT_EQ(colors[1], 0xFF00FF00u);
    EXPECT_EQ(range[1], 50.0f);
    ASSERT_EQ(toggleCount, 1u);
    EXPECT_EQ(std::u16string(toggleNames[0]), u"Wire");
    // The toggle state starts with all 32 bits set, although this graph has a single toggle.
    // Setting toggles replaces the whole mask, so it reads 0x1 afterwards.
    EXPECT_EQ(state, 0xFFFFFFFFu);
    query->DdiPerfGraphSetToggles(hud.graphId, 0x1);
    query->DdiPerfGraphGet(hud.graphId, &gotTitle, &seriesCount, &names, &colors, &range, &toggleCount, &toggleNames,
                           &state);
    EXPECT_EQ(state, 0x1u);

    HandleClose(HandleOf(graph));
    // Seeded with 7 so that the zeros below prove the query wrote both counts for the closed
    // graph, and did not leave the old values standing.
    seriesCount = toggleCount = 7;
    query->DdiPerfGraphGet(hud.graphId, &gotTitle, &seriesCount, &names, &colors, &range, &toggleCount, &toggleNames,
                           &state);
    EXPECT_EQ(seriesCount, 0u) << "an id of no graph";
    EXPECT_EQ(toggleCount, 0u);
    CloseDevice(device);
}

// The toggle state is a 32-bit mask with a bit for each toggle, so 32 is accepted and 33 refused.
// A graph with no toggles is allowed, but one with no series is not.
TEST(GrPerfGraph, ThirtyTwoTogglesAtMost) {
    BeInteractive();
    const char16_t* toggles[33];
    for (const char16_t*& t : toggles) t = u"t";
    HGrPerfGraph graph = GrPerfGraphCreate(u"g", 2, SERIES, COLORS, RANGE, 32, toggles);
    EXPECT_NE(graph, nullptr);
    HandleClose(HandleOf(graph));
    EXPECT_DEATH(GrPerfGraphCreate(u"g", 2, SERIES, COLORS, RANGE, 33, toggles), "toggleCount <= 32");
    EXPECT_DEATH(GrPerfGraphCreate(u"g", 0, SERIES, COLORS, RANGE, 0, toggles), "seriesCount");
}

}  // namespace
