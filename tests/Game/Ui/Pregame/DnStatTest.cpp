#include "Game/Ui/Pregame/DnStat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeUiNeighbours.h"

using namespace FrameKit;
using Lines = std::vector<std::string>;

// The connection and download indicator under the harness's root, the ping, the download
// layer and the tracker as knobs and call-log lines of the UI neighbours' fakes.

namespace {

struct Indicator {
    CFrameDriverHarness h;
    uint32_t frame = 0;
    Indicator() {
        g_fakeUi = {};
        DnStatSetEnabled(true);
        PlaceRoot();
        frame = FrameCreate(0, 0, 3, DnStatProc, nullptr, u"DnStat");
        Place(frame, {0, 0, 16, 16});
        CallLogTake();
    }
    ~Indicator() {
        FrameDestroy(frame);
        DnStatSetEnabled(false);  // ends a track the test left open
        DnStatSetEnabled(true);
        g_fakeUi = {};
    }
    // One frame's update of `seconds`.
    void Tick(float seconds) {
        FrameTickMsg tick = {seconds, seconds};
        IFrame::FrameSendRecord(IFrame::FrameFromId(frame), FRAME_MSG_TICK, &tick, nullptr);
    }
    bool IconShown() const { return FrameIsVisible(FrameGetChild(frame, 0)); }
};

}  // namespace

TEST(DnStat, PingLevels) {
    struct Case {
        uint32_t latest, average, level;
    } cases[] = {
        {249, 0, DNSTAT_PING_GOOD}, {250, 0, DNSTAT_PING_FAIR}, {749, 300, DNSTAT_PING_FAIR},
        {750, 0, DNSTAT_PING_POOR}, {0, 120, DNSTAT_PING_GOOD},  // no latest sample: the line, at level 0
        {0, 0, DNSTAT_PING_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latest << " / " << c.average);
        EXPECT_EQ(DnStatPingLevel(c.latest, c.average), c.level);
    }
}

TEST(DnStat, AmountsInKilobytesThenMegabytes) {
    struct Case {
        uint32_t bytes;
        const char* text;
    } cases[] = {
        {1023, "47336{0}"},
        {1023999, "47336{999}"},
        {1024000, "47337{1,0}"},
        {5420 * 1024, "47337{5,4}"},  // thousands of kilobytes, the tenth cut off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(FrameTestReadableText(DnStatFormatBytes(c.bytes)), c.text);
    }
}

// The ping icon comes with the first sample at the second's timer and changes its image.
TEST(DnStat, PingIconFollowsTheSamples) {
    Indicator d;
    Draw(0.016f);
    EXPECT_EQ(IFrame::FrameContentLayerCount(IFrame::FrameFromId(d.frame)) ? Layer(d.frame, 0).Count() : 0u, 0u);
    EXPECT_TRUE(FrameIsTipActive(d.frame));  // the performance line stands alone
    g_fakeUi.pingLatest = 300;
    g_fakeUi.pingAverage = 280;
    for (int i = 0; i < 70; ++i) d.h.Run(16);
    Draw(0.016f);
    EXPECT_EQ(Layer(d.frame, 0).Count(), 1u);
}

// The download icon shows while the layer downloads and three seconds past the last change
// of the amount; hiding it ends the track the indicator began, once.
TEST(DnStat, DownloadIconHoldsThreeSeconds) {
    Indicator d;
    d.Tick(0.5f);
    EXPECT_FALSE(d.IconShown());
    EXPECT_EQ(CallLogTake(), Lines{});
    g_fakeUi.downloadActive = true;
    d.Tick(0.5f);
    EXPECT_TRUE(d.IconShown());
    EXPECT_EQ(CallLogTake(), Lines{"DownloadTrackBegin"});
    g_fakeUi.downloadBytes = 4096;
    d.Tick(0.5f);
    g_fakeUi.downloadActive = false;
    d.Tick(2.9f);
    EXPECT_TRUE(d.IconShown());
    d.Tick(0.1f);  // exactly three seconds: still held
    EXPECT_TRUE(d.IconShown());
    EXPECT_EQ(CallLogTake(), Lines{});
    d.Tick(0.01f);
    EXPECT_FALSE(d.IconShown());
    EXPECT_EQ(CallLogTake(), Lines{"DownloadTrackEnd"});
    d.Tick(1.0f);
    EXPECT_EQ(CallLogTake(), Lines{});
}

// The switch turned off ends the track once; on again, a track begins only with a download.
TEST(DnStat, SwitchEndsTheTrackOnce) {
    Indicator d;
    g_fakeUi.downloadActive = true;
    d.Tick(0.1f);
    EXPECT_EQ(CallLogTake(), Lines{"DownloadTrackBegin"});
    DnStatSetEnabled(false);
    DnStatSetEnabled(false);
    d.Tick(0.1f);
    EXPECT_FALSE(d.IconShown());
    EXPECT_EQ(CallLogTake(), Lines{"DownloadTrackEnd"});
    g_fakeUi.downloadActive = false;
    DnStatSetEnabled(true);
    d.Tick(0.1f);
    EXPECT_EQ(CallLogTake(), Lines{});
    g_fakeUi.downloadActive = true;
    d.Tick(0.1f);
    EXPECT_EQ(CallLogTake(), Lines{"DownloadTrackBegin"});
}

TEST(DnStat, MeasuresSixteenSquare) {
    Indicator d;
    MathVec2 max = {100, 100}, size;
    FrameGetDesiredSize(&size, d.frame, &max);
    EXPECT_EQ(size.x, 16.0f);
    EXPECT_EQ(size.y, 16.0f);
}
