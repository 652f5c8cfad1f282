/*
 * Drives the slot download frame by show and hide messages, then moves its time on by hand and
 * reads back child frames, positions and opacity. Two clocks are used: FrameContentUpdate goes
 * before a check of the caption's opacity, Prepare before a check of where the icons have moved.
 * Nothing here runs whole harness frames, so the results don't depend on the machine's speed. The
 * last test stands apart and only reads the insets that two panel classes report.
 */
#include "Game/Ui/Game/CharCreate/CrDownload.h"

#include "Game/Ui/Controls/UiPanel.h"
#include "Game/Ui/Game/CharCreate/CrSlotDownload.h"

#include <gtest/gtest.h>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "support/FrameDriverHarness.h"
#include "CrWaitingTexts.h"
#include "support/LogCapture.h"

using namespace FrameKit;

// The creation download indicator under the harness's root on the recording device: which
// kinds show an icon, where the icons stand and how the row closes up.

namespace {


// The harness is the first member, so it exists before the constructor creates the frame and
// outlives the FrameDestroy in the destructor.
struct Indicator {
    CFrameDriverHarness h;
    uint32_t frame = 0;
    Indicator() {
        CrWaitingTexts();
        PlaceRoot();
        frame = FrameCreate(0, 0, 3, CrSlotDownloadProc, nullptr, u"Download");
        Place(frame, {0, 0, 400, 24});
    }
    ~Indicator() { FrameDestroy(frame); }
    void Show(uint32_t kind) { FrameSendMsg(frame, CR_SLOT_DOWNLOAD_MSG_SHOW, (void*)(uintptr_t)kind, nullptr); }
    void Hide(uint32_t kind) { FrameSendMsg(frame, CR_SLOT_DOWNLOAD_MSG_HIDE, (void*)(uintptr_t)kind, nullptr); }
    void Prepare(float seconds) { IFrame::FrameSendRecord(IFrame::FrameFromId(frame), FRAME_MSG_PREPARE, &seconds, nullptr); }
    // An icon's child code is its kind plus one, and the result is 0 while the kind has no icon.
    uint32_t Icon(uint32_t kind) const { return FrameGetChild(frame, kind + 1); }
    float IconX(uint32_t kind) const {
        FramePosition position = {};
        FrameGetPosition(Icon(kind), &position);
        return position.left;
    }
    float CaptionOpacity() const { return FrameGetOpacity(FrameGetChild(frame, CR_SLOT_DOWNLOAD_CHILD_CAPTION)); }
    // Counts icon frames that exist, not visible ones: a hidden kind's faded icon still counts.
    uint32_t Icons() const {
        uint32_t n = 0;
        for (uint32_t kind = 0; kind < CR_SLOT_DOWNLOAD_KINDS; ++kind) n += Icon(kind) != 0;
        return n;
    }
};

}  // namespace

TEST(CrDownload, KindsZeroAndOneNeverShow) {
    Indicator d;
    d.Show(0);
    d.Show(1);
    FrameContentUpdate(1.0f);
    EXPECT_EQ(d.Icons(), 0u);
    EXPECT_EQ(d.CaptionOpacity(), 0.0f);
    // A kind that does show proves that the zeros above come from kinds 0 and 1, not from an idle
    // indicator.
    d.Show(2);
    FrameContentUpdate(1.0f);
    EXPECT_EQ(d.Icons(), 1u);
    EXPECT_EQ(d.CaptionOpacity(), 1.0f);
}

TEST(CrDownload, AKindShownTwiceKeepsOneIcon) {
    Indicator d;
    d.Show(4);
    uint32_t icon = d.Icon(4);
    float x = d.IconX(4);
    d.Show(4);
    EXPECT_EQ(d.Icon(4), icon);
    EXPECT_EQ(d.IconX(4), x);
    d.Show(5);
    EXPECT_EQ(d.IconX(5), x + CR_SLOT_DOWNLOAD_ICON_STEP);  // a second kind goes one step on
}

TEST(CrDownload, RemovingTheFirstOfThreeClosesTheRowWithinASecond) {
    Indicator d;
    d.Show(2);
    d.Show(3);
    d.Show(6);
    float x2 = d.IconX(2), x3 = d.IconX(3), x6 = d.IconX(6);
    EXPECT_EQ(x3 - x2, CR_SLOT_DOWNLOAD_ICON_STEP);
    EXPECT_EQ(x6 - x3, CR_SLOT_DOWNLOAD_ICON_STEP);
    d.Hide(2);
    d.Prepare(0.5f);
    // Half of the one-second move is done, so kind 3 stands half a step to the left.
    EXPECT_FLOAT_EQ(d.IconX(3), x3 - CR_SLOT_DOWNLOAD_ICON_STEP / 2);
    d.Prepare(0.5f);
    EXPECT_FLOAT_EQ(d.IconX(3), x2);
    EXPECT_FLOAT_EQ(d.IconX(6), x3);
    d.Prepare(0.5f);  // the move is over
    EXPECT_FLOAT_EQ(d.IconX(6), x3);
    // The faded icon stays until its kind shows again; the caption fades with the last one.
    EXPECT_NE(d.Icon(2), 0u);
    d.Hide(3);
    d.Hide(6);
    FrameContentUpdate(1.0f);
    EXPECT_EQ(d.CaptionOpacity(), 0.0f);
}

TEST(CrDownload, AKindPastTheTableIsLoggedAndShowsNothing) {
    CLogCapture log;
    Indicator d;
    d.Show(9);
    // Adding one to this kind wraps to 0, so a bound check made after the addition would miss it.
    d.Show(0xFFFFFFFFu);
    d.Hide(12);
    EXPECT_EQ(d.Icons(), 0u);
    // Icons() stops at kind 8, so the child that kind 9 would get, 9 + 1 = 10, is looked up
    // directly.
    EXPECT_EQ(FrameGetChild(d.frame, 10), 0u);
    EXPECT_TRUE(log.WaitFor("kind 9 shown, past the 9 kinds"));
    EXPECT_TRUE(log.WaitFor("kind 12 hidden"));
}

TEST(CrDownload, ThePanelClassesKeepTheirInsets) {
    CFrameDriverHarness h;
    PlaceRoot();
    struct Case {
        FrameProc proc;
        MathRect insets;
    } cases[] = {{UiPanelProc, {8, 14, 16, 10}}, {CrBannerProc, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        uint32_t frame = FrameCreate(0, 0, 4, c.proc, nullptr, nullptr);
        // Starts at -1 so that the banner's zero insets must really be written by the call.
        MathRect insets = {-1, -1, -1, -1};
        FrameGetInsets(&insets, frame);
        EXPECT_EQ(insets.x0, c.insets.x0);
        EXPECT_EQ(insets.y0, c.insets.y0);
        EXPECT_EQ(insets.x1, c.insets.x1);
        EXPECT_EQ(insets.y1, c.insets.y1);
        FrameDestroy(frame);
    }
}
