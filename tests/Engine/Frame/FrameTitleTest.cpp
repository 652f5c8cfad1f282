#include "Engine/Frame/FrameTitle.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameLayoutKit.h"
#include "Engine/Frame/FrameMouseKit.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Text/Text.h"
#include "support/fakes/FakeTextDecode.h"

// A window "B" at {100, 100, 300, 200} of the screen whose hit test names its non-client
// parts: the left edge (x below 4), the close box (the top right 20 x 20), the caption
// (the rest of the top 20); everything else is client area.

namespace {

using LayoutKit::ExpectRect;
using LayoutKit::InParent;

constexpr int WINDOW = 1;

constexpr char16_t V(uint32_t digit) { return (char16_t)(WORD_VALUE_BASE + digit); }
const char16_t CODED_7[] = {V(7), TERM_FINAL};  // shown by the fake text service as "7{}"
const char16_t CODED_8[] = {V(8), TERM_FINAL};

bool Moving(uint32_t frameId) { return IFrame::FrameFromId(frameId)->state.Test(FRAME_STATE_MOVING); }

class FrameTitle : public testing::Test {
protected:
    CPointerKit kit;
    uint32_t window = 0;
    std::string heard;  // the window's move, size and non-client messages

    void SetUp() override {
        auto note = [this](const char* what) {
            return [this, what](const FrameMsgHdr* hdr, void* p1, void* p2) {
                heard += what;
                heard += " ";
                FrameDefProc(hdr, p1, p2);
            };
        };
        kit.H().Frames().On(WINDOW, FRAME_MSG_HIT_TEST, [](const FrameMsgHdr*, void* p1, void*) {
            const FrameHitTestMsg* m = (const FrameHitTestMsg*)p1;
            int32_t element = FRAME_ELEMENT_CLIENT;
            if (m->x < 4)
                element = FRAME_ELEMENT_SIZE_LEFT;
            else if (m->y >= m->h - 20)
                element = m->x >= m->w - 20 ? FRAME_ELEMENT_CLOSE : FRAME_ELEMENT_CAPTION;
            *m->result = element;
        });
        kit.H().Frames().On(WINDOW, FRAME_MSG_MOVE_BEGIN, note("move-begin"));
        kit.H().Frames().On(WINDOW, FRAME_MSG_MOVE_END, note("move-end"));
        kit.H().Frames().On(WINDOW, FRAME_MSG_SIZE_BEGIN, note("size-begin"));
        kit.H().Frames().On(WINDOW, FRAME_MSG_SIZE_END, note("size-end"));
        window = kit.Make(WINDOW, 0, {100, 100, 300, 200});
    }
    MathRect Placed() {
        FrameLayoutRun();
        return InParent(window);
    }
};

void ExpectNear(const MathRect& got, const MathRect& want) {
    EXPECT_NEAR(got.x0, want.x0, 0.01f);
    EXPECT_NEAR(got.y0, want.y0, 0.01f);
    EXPECT_NEAR(got.x1, want.x1, 0.01f);
    EXPECT_NEAR(got.y1, want.y1, 0.01f);
}

}  // namespace

// A caption drag of 4 units or less moves nothing and says nothing; past that the window
// follows the pointer between the move messages.
TEST_F(FrameTitle, CaptionDragMovesOnlyPastFourUnits) {
    kit.Move(200, 190);
    kit.Press(FRAME_BUTTON_LEFT, 200, 190);
    kit.Move(203, 192);  // 13 squared units
    kit.Move(200, 186);  // exactly 16: still nothing
    EXPECT_EQ(heard, "");
    ExpectNear(Placed(), {100, 100, 300, 200});
    kit.Move(210, 185);
    EXPECT_EQ(heard, "move-begin ");
    EXPECT_TRUE(Moving(window));
    ExpectNear(Placed(), {110, 95, 310, 195});
    kit.Release(FRAME_BUTTON_LEFT, 210, 185);
    EXPECT_EQ(heard, "move-begin move-end ");
    EXPECT_FALSE(Moving(window));

    // A right-button press on the caption starts no drag.
    heard.clear();
    kit.Move(200, 190);
    kit.Press(FRAME_BUTTON_RIGHT, 200, 190);
    kit.Move(260, 150);
    kit.Release(FRAME_BUTTON_RIGHT, 260, 150);
    EXPECT_EQ(heard, "");
    ExpectNear(Placed(), {110, 95, 310, 195});
}

// Dragging the left edge past the right edge leaves the window 10 wide with its right edge
// where it was.
TEST_F(FrameTitle, LeftEdgeStopsAtTenUnitsWithTheRightEdgeFixed) {
    kit.Move(101, 150);
    kit.Press(FRAME_BUTTON_LEFT, 101, 150);
    kit.Move(150, 150);
    EXPECT_EQ(heard, "size-begin ");
    ExpectNear(Placed(), {149, 100, 300, 200});
    kit.Move(400, 150);
    ExpectNear(Placed(), {290, 100, 300, 200});
    kit.Release(FRAME_BUTTON_LEFT, 400, 150);
    EXPECT_EQ(heard, "size-begin size-end ");
}

// A release over the close box closes the window; a press on it released elsewhere does not.
TEST_F(FrameTitle, CloseBoxClosesOnReleaseOverIt) {
    kit.Move(290, 195);
    kit.Press(FRAME_BUTTON_LEFT, 290, 195);
    kit.Move(150, 150);
    kit.Release(FRAME_BUTTON_LEFT, 150, 150);
    EXPECT_TRUE(FrameIsValid(window));

    kit.Move(290, 195);
    kit.Press(FRAME_BUTTON_LEFT, 290, 195);
    kit.Release(FRAME_BUTTON_LEFT, 290, 195);
    EXPECT_FALSE(FrameIsValid(window));
}

// Titles read empty until decoded; a change of the UI scale decodes them again (and empty
// until then), hot-key texts stay.
TEST_F(FrameTitle, TitlesAreDecodedAgainWhenTheScaleChanges) {
    FrameSetTitle(window, CODED_7);
    FrameSetHotkeyText(window, CODED_8);
    EXPECT_TRUE(std::u16string(FrameGetTitle(window)).empty());
    EXPECT_EQ(FakeTextDeliverAll(), 2u);
    std::u16string title = FrameGetTitle(window), hotkey = FrameGetHotkeyText(window);
    EXPECT_TRUE(title == u"7{}");
    EXPECT_TRUE(hotkey == u"8{}");
    FrameSetUiScale(0, 0);
    EXPECT_TRUE(std::u16string(FrameGetTitle(window)).empty());
    EXPECT_TRUE(std::u16string(FrameGetHotkeyText(window)) == hotkey);
    EXPECT_EQ(FakeTextDeliverAll(), 1u);
    EXPECT_TRUE(std::u16string(FrameGetTitle(window)) == title);
}
