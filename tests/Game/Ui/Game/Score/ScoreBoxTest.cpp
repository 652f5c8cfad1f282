/*
 * Score boxes are driven here by broadcast notifications and judged by the child frames that
 * result. The fixture owns a frame driver and one host; a score id names a box under that host,
 * and a part code names a frame under the box. Clock readings travel through the global
 * g_fakeScore, so they have to be written before the box is set or the driver runs. The icon list
 * and the host's layout are called directly, without frames.
 */
#include "Game/Ui/Game/Score/ScoreBox.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Mission/MsnScore.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeScoreReads.h"

// Score boxes under their host on the frame system, fed the mission client's notifications
// over a real score table whose timers read a test clock.

namespace {

constexpr uint32_t T0 = 5000000;

// The driver is declared before the host id and so outlives the destructor body, which still needs
// the frame system to destroy the host.
struct Host {
    CFrameDriverHarness driver{1024, 768};
    uint32_t host = 0;
    Host() {
        // The knobs are global, so they are reset on entry and again on exit; otherwise one test's
        // timers would reach the next.
        g_fakeScore = FakeScoreKnobs();
        FrameTestWaitingTexts();
        FrameKit::PlaceRoot();
        host = FrameCreate(0, FRAME_STYLE_FILL, 0, ScoreBoxHostProc, nullptr, u"ScoreBoxes");
        FrameLayoutRun();
    }
    ~Host() {
        FrameDestroy(host);
        g_fakeScore = FakeScoreKnobs();
    }
    // The server's entry, announced as the mission client does.
    void Set(uint32_t id, const MsnScoreEntry& entry) {
        // The note holds a pointer to the entry, not a copy. Temporaries passed to Set last until
        // the call returns, which covers the broadcast.
        MissionCliScoreNote note = {id, &entry};
        FrameBroadcastMsg(MISSION_NOTIFY_SCORE_SET, &note, nullptr);
    }
    uint32_t Part(uint32_t id, uint32_t child) const { return FrameGetChild(FrameGetChild(host, id), child); }
    // Gives the coded text in readable form, such as "702{}" for code 702 without arguments, or an
    // empty string when the control holds no coded text.
    std::string Text(uint32_t id, uint32_t child) const {
        Array<char16_t> coded(64);
        CtlTextGetCodedText(Part(id, child), &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : std::string();
    }
    // Half a second later, the client's clock showing `ms`.
    void Later(uint32_t id, uint32_t ms) {
        // The new reading goes in before the driver runs, so an update within those 500 ms finds
        // it.
        g_fakeScore.timerMs[id] = ms;
        driver.Run(500);
    }
};

// The title travels in text2 and the line below it in text1. The entry keeps bare pointers, so the
// strings must outlive it. The default icon 12 is one that ScoreBoxHasIcon rejects.
MsnScoreEntry Entry(uint32_t flags, const char16_t* title, const char16_t* text, uint32_t icon = 12) {
    MsnScoreEntry e{};
    e.flags = flags;
    e.text2 = title;
    e.text1 = text;
    e.value1 = e.value2 = 0xFFFFFFFF;
    e.value3 = icon;
    return e;
}

// Puts the code in a string the test owns, so c_str() stays valid while entries point at it.
std::u16string Coded(uint32_t id) { return TextCode(id); }

}  // namespace

TEST(ScoreBox, AClockOfNinetySecondsCountsDownAndStopsAtZero) {
    Host h;
    // A 90 s limit started 30 s ago: the client's timer shows what is left.
    CMsnScore table;
    MsnScoreEntry e = Entry(SCORE_BOX_FLAG_CLOCK, u"", u"");
    e.duration = 90000;
    table.Set(2, e, T0);
    // 90000 - 30000 leaves 60000 ms, read as 01:00.
    g_fakeScore.timerMs[2] = table.GetTimer(2, T0 + 30000);
    h.Set(2, *table.Get(2));
    EXPECT_EQ(h.Text(2, SCORE_BOX_CHILD_CLOCK), "31896{\"01\",\"00\"}");
    // 59400 ms are left and the clock reads 00:59: a started second is not rounded up.
    h.Later(2, table.GetTimer(2, T0 + 30600));
    EXPECT_EQ(h.Text(2, SCORE_BOX_CHILD_CLOCK), "31896{\"00\",\"59\"}");
    // Five seconds past the limit the timer has to hold at zero; a plain unsigned subtraction
    // would wrap to a huge time.
    h.Later(2, table.GetTimer(2, T0 + 95000));
    EXPECT_EQ(h.Text(2, SCORE_BOX_CHILD_CLOCK), "31896{\"00\",\"00\"}");
    h.Later(2, table.GetTimer(2, T0 + 99000));
    EXPECT_EQ(h.Text(2, SCORE_BOX_CHILD_CLOCK), "31896{\"00\",\"00\"}");
}

TEST(ScoreBox, OnlyAChangedTitleGlows) {
    Host h;
    const std::u16string title = Coded(700), points = Coded(701), more = Coded(702);
    h.Set(0, Entry(0, title.c_str(), points.c_str()));
    EXPECT_FALSE(h.Part(0, SCORE_BOX_CHILD_GLOW));  // a new box does not glow
    // Only text1 differs from the previous entry, so the line is replaced but no glow appears.
    h.Set(0, Entry(0, title.c_str(), more.c_str()));
    EXPECT_FALSE(h.Part(0, SCORE_BOX_CHILD_GLOW));
    EXPECT_EQ(h.Text(0, SCORE_BOX_CHILD_TEXT), "702{}");
    h.Set(0, Entry(0, more.c_str(), more.c_str()));
    EXPECT_TRUE(h.Part(0, SCORE_BOX_CHILD_GLOW));
    // The removal note is a pointer to the bare id, and the box is gone as soon as the broadcast
    // returns, without a driver run.
    uint32_t id = 0;
    FrameBroadcastMsg(MISSION_NOTIFY_SCORE_REMOVED, &id, nullptr);
    EXPECT_FALSE(FrameGetChild(h.host, 0));
}

TEST(ScoreBox, OnlyTheIconsOfTheListShow) {
    // Running to 19 also covers the gaps at 11 to 13 and 15, and the first ids past 17.
    for (uint32_t icon = 0; icon < 20; ++icon) {
        SCOPED_TRACE(icon);
        const bool shown = icon <= 10 || icon == 14 || icon == 16 || icon == 17;
        EXPECT_EQ(ScoreBoxHasIcon(icon), shown);
    }
}

// One expected place: y grows upwards, so y0 is the lower edge. Boxes are 150 wide with gaps of 8,
// which makes three columns 466 and two columns 308. Boxes 4 and 5 are centred as a pair: (466 -
// 308) / 2 = 79.
struct PlaceCase {
    uint32_t id, bits;
    MathRect want;
};
// A 466 x 208 host at the top of the screen, and a 308 x 316 one on the right half.
constexpr PlaceCase PLACE_CASES[] = {
    {1, SCORE_BOX_HOST_UPPER, {0.0f, 108.0f, 150.0f, 158.0f}},
    {0, SCORE_BOX_HOST_UPPER, {158.0f, 108.0f, 308.0f, 158.0f}},
    {2, SCORE_BOX_HOST_UPPER, {316.0f, 108.0f, 466.0f, 158.0f}},
    {4, SCORE_BOX_HOST_UPPER, {79.0f, 108.0f, 229.0f, 158.0f}},
    {5, SCORE_BOX_HOST_UPPER, {237.0f, 108.0f, 387.0f, 158.0f}},
    {3, SCORE_BOX_HOST_UPPER, {158.0f, 0.0f, 308.0f, 50.0f}},  // under the row
    {3, 0, {158.0f, 108.0f, 308.0f, 158.0f}},                   // a bottom host: above it
    {0, SCORE_BOX_HOST_VERTICAL | SCORE_BOX_HOST_RIGHT, {158.0f, 108.0f, 308.0f, 158.0f}},
    {3, SCORE_BOX_HOST_VERTICAL | SCORE_BOX_HOST_RIGHT, {0.0f, 108.0f, 150.0f, 158.0f}},  // to their left
    {1, SCORE_BOX_HOST_VERTICAL | SCORE_BOX_HOST_RIGHT, {158.0f, 216.0f, 308.0f, 266.0f}},
};

TEST(ScoreBox, TheHostArrangesSixPlacesByItsSideOfTheScreen) {
    for (const PlaceCase& c : PLACE_CASES) {
        SCOPED_TRACE(testing::Message() << "box " << c.id << " bits " << c.bits);
        const bool vertical = c.bits & SCORE_BOX_HOST_VERTICAL;
        MathRect r{};
        ASSERT_TRUE(ScoreBoxHostPlace(c.id, c.bits, vertical ? 308.0f : 466.0f, vertical ? 316.0f : 208.0f, 50.0f, &r));
        EXPECT_FLOAT_EQ(r.x0, c.want.x0);
        EXPECT_FLOAT_EQ(r.y0, c.want.y0);
        EXPECT_FLOAT_EQ(r.x1, c.want.x1);
        EXPECT_FLOAT_EQ(r.y1, c.want.y1);
    }
    // Ids run from 0 to 5; the first one past them is refused.
    MathRect r{};
    EXPECT_FALSE(ScoreBoxHostPlace(6, 0, 466.0f, 208.0f, 50.0f, &r));
}
