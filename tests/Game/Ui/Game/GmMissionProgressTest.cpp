#include "Game/Ui/Game/GmMissionProgress.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeUiNeighbours.h"

// The mission progress display over meters of the test's own: fades, the orientation and
// corner its slot gives, and the values its bars show.

namespace {

struct Display {
    CFrameDriverHarness driver{1024, 768};
    uint32_t display = 0;
    Display() {
        FakeUiRegisterTextFilesOnce();
        g_fakeUi.progress.clear();
        g_fakeUi.mission = 880;
        display = FrameCreate(0, 0, 90, GmMissionProgressProc, nullptr, u"MissionProgress");
    }
    ~Display() {
        FrameDestroy(display);
        g_fakeUi.progress.clear();
        g_fakeUi.mission = 880;
    }
    void Place(float x, float y, float w, float h) {
        const MathVec2 at = {x, y}, size = {w, h};
        FrameSetRect(display, &at, &size);
        driver.Run(16);
        driver.Run(16);
    }
    // Frames of 16 ms for ms milliseconds.
    void Run(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 16) driver.Run(16);
    }
    void Note(uint32_t msg, uint32_t index) { FrameBroadcastMsg(msg, &index, nullptr); }
    void Add(uint32_t index, float fill) {
        g_fakeUi.progress[index].label = TextCode(9000 + index);
        g_fakeUi.progress[index].fill = fill;
        Note(GM_MISSION_PROGRESS_UI_ADDED, index);
    }
    uint32_t Item(uint32_t index) const { return FrameGetChild(display, index); }
    uint32_t Value(uint32_t index) const {
        const uint32_t bar = FrameGetChild(Item(index), GM_MISSION_PROGRESS_CHILD_BAR);
        uint32_t value = 0;
        FrameSendMsg(FrameGetChild(bar, GM_MISSION_PROGRESS_CHILD_CONTROL), CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &value);
        return value;
    }
    MathVec2 Offset(uint32_t frame) const {
        MathVec2 offset{}, size{};
        FrameGetPlacement(frame, &offset, &size, nullptr, nullptr);
        return offset;
    }
    MathVec2 Size(uint32_t frame) const {
        MathVec2 offset{}, size{};
        FrameGetPlacement(frame, &offset, &size, nullptr, nullptr);
        return size;
    }
};

}  // namespace

TEST(GmMissionProgress, FractionsMapOntoTheBarsRange) {
    const std::pair<float, uint32_t> cases[] = {{-0.5f, 0}, {0.0f, 0}, {0.25f, 512}, {1.0f, 2048}};
    for (const auto& [fraction, want] : cases) EXPECT_EQ(GmMissionProgressValue(fraction), want) << fraction;
}

// A meter fades in when added; removed, it fades out and goes; added again while fading out
// it is the same item, fading back in.
TEST(GmMissionProgress, MetersFadeInAndOutAndComeBack) {
    Display d;
    d.Place(0, 500, 300, 100);
    d.Add(3, 0.5f);
    const uint32_t item = d.Item(3);
    ASSERT_TRUE(item);
    EXPECT_EQ(d.Value(3), 1024u);
    d.Run(300);
    EXPECT_FLOAT_EQ(FrameGetOpacity(item), 1.0f);

    d.Note(GM_MISSION_PROGRESS_UI_REMOVED, 3);
    d.Run(100);
    EXPECT_LT(FrameGetOpacity(item), 1.0f);
    d.Add(3, 0.5f);
    EXPECT_EQ(d.Item(3), item);
    d.Run(600);
    ASSERT_EQ(d.Item(3), item);
    EXPECT_FLOAT_EQ(FrameGetOpacity(item), 1.0f);

    d.Note(GM_MISSION_PROGRESS_UI_REMOVED, 3);
    d.Run(600);
    EXPECT_FALSE(d.Item(3));
    d.Note(GM_MISSION_PROGRESS_UI_REMOVED, 3);  // none left: nothing happens
}

// A wide slot stacks labelled horizontal bars 3 apart from the corner nearest the edge; a
// tall one sets unlabelled vertical bars side by side 2 apart.
TEST(GmMissionProgress, TheSlotDecidesOrientationAndCorner) {
    Display d;
    d.Add(1, 0.1f);
    d.Add(2, 0.2f);
    d.Place(0, 600, 300, 100);  // upper left, wide
    const uint32_t one = d.Item(1), two = d.Item(2);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(one, GM_MISSION_PROGRESS_CHILD_LABEL)));
    EXPECT_FLOAT_EQ(d.Offset(one).x, 0.0f);
    EXPECT_FLOAT_EQ(d.Offset(one).y + d.Size(one).y, 100.0f);  // from the top edge down
    EXPECT_FLOAT_EQ(d.Offset(two).y + d.Size(two).y, d.Offset(one).y - 3.0f);

    d.Place(700, 10, 300, 100);  // lower right: right-aligned, stacked upwards from the bottom
    EXPECT_FLOAT_EQ(d.Offset(one).y, 0.0f);
    EXPECT_FLOAT_EQ(d.Offset(one).x + d.Size(one).x, 300.0f);
    EXPECT_FLOAT_EQ(d.Offset(two).y, d.Size(one).y + 3.0f);

    d.Place(0, 10, 60, 300);  // lower left, tall: vertical bars without labels
    EXPECT_FALSE(FrameIsShown(FrameGetChild(one, GM_MISSION_PROGRESS_CHILD_LABEL)));
    EXPECT_FLOAT_EQ(d.Offset(one).x, 0.0f);
    EXPECT_FLOAT_EQ(d.Offset(two).x, d.Size(one).x + 2.0f);
    EXPECT_FLOAT_EQ(d.Offset(one).y, 0.0f);
}

// The server may send an empty label: the meter shows without one instead of stopping the
// client (it was fatal). Changes of the meter reach its bar.
TEST(GmMissionProgress, AnEmptyLabelShowsNothingAndChangesFollow) {
    Display d;
    g_fakeUi.progress[4] = {};
    d.Note(GM_MISSION_PROGRESS_UI_ADDED, 4);
    ASSERT_TRUE(d.Item(4));
    Array<char16_t> label;
    CtlTextGetCodedText(FrameGetChild(d.Item(4), GM_MISSION_PROGRESS_CHILD_LABEL), &label);
    EXPECT_TRUE(!label.Count() || !label[0]);
    g_fakeUi.progress[4].fill = 1.0f;
    d.Note(GM_MISSION_PROGRESS_UI_CHANGED, 4);
    EXPECT_EQ(d.Value(4), 2048u);
}

// In the mission whose bars glide, the shown value follows the meter smoothly.
TEST(GmMissionProgress, BarsGlideInTheSmoothMission) {
    Display d;
    g_fakeUi.mission = GM_MISSION_PROGRESS_SMOOTH_MISSION;
    d.Add(5, 1.0f);
    EXPECT_EQ(d.Value(5), 0u);
    d.Run(100);
    const uint32_t partway = d.Value(5);
    EXPECT_GT(partway, 0u);
    EXPECT_LT(partway, 2048u);
    d.Run(5000);
    EXPECT_GE(d.Value(5), 2040u);
}

// A meter with a rate moves on between two of the server's updates (the bar runs by itself);
// the next update sets it where the mission client has it.
TEST(GmMissionProgress, AMeterWithARateMovesBetweenUpdates) {
    Display d;
    g_fakeUi.progress[6].label = TextCode(9006);
    g_fakeUi.progress[6].fill = 0.25f;
    g_fakeUi.progress[6].rate = 0.5f;
    d.Note(GM_MISSION_PROGRESS_UI_ADDED, 6);
    EXPECT_EQ(d.Value(6), 512u);
    d.Run(500);
    EXPECT_NEAR((double)d.Value(6), 1024.0, 32.0);
    MissionCliProgressAdvance(0.5f);
    g_fakeUi.progress[6].rate = 0.0f;  // the server's update: the meter stops where it stands
    d.Note(GM_MISSION_PROGRESS_UI_CHANGED, 6);
    EXPECT_EQ(d.Value(6), 1024u);
    d.Run(500);
    EXPECT_EQ(d.Value(6), 1024u);
}

