/*
 * Creates a badge list from a bit mask, asks for its desired size with and without a height limit,
 * then gives it a rectangle and reads back where its child frames were placed. The numbers are
 * based on a badge of 64 units and shrink in proportion to the height. A separate death test
 * covers a badge index out of range.
 */
#include "Game/Ui/Game/Controls/GmCtlBadgeList.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameDriverHarness.h"

// The badge list's size and the places of its badges, side by side or overlapping, scaled to
// the height it is given.

namespace {

struct Placed {
    float side;
    std::vector<float> xs;
};

// The rectangle takes effect only once the layout has run, so the children are read after it. The
// side is that of the last child, and stays 0 for a list without badges.
Placed Lay(uint32_t list, float w, float h) {
    const MathVec2 pos = {0.0f, 0.0f}, size = {w, h};
    FrameSetRect(list, &pos, &size);
    FrameLayoutRun();
    Placed placed = {0.0f, {}};
    for (uint32_t child = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, child)) {
        MathVec2 offset, outer;
        FrameGetPlacement(child, &offset, &outer, nullptr, nullptr);
        placed.side = outer.x;
        placed.xs.push_back(offset.x);
    }
    return placed;
}

}  // namespace

TEST(GmCtlBadgeList, SizesAndPlacesBadgesSideBySideOrOverlapping) {
    // At height 64 badges start 48 units apart, or 16 when compact; at height 32 these become 24
    // and 8. Mask 0x5 skips bit 1 and leaves no gap for it: its second badge is at 48. An empty
    // mask wants no width but still a height of 64.
    const struct Case {
        uint32_t mask;
        bool compact;
        float height;
        float desiredW;
        float side;
        std::vector<float> xs;
    } CASES[] = {
        {0x5, false, 64.0f, 128.0f, 64.0f, {0.0f, 48.0f}},
        {0x7, true, 64.0f, 96.0f, 64.0f, {0.0f, 16.0f, 32.0f}},
        {0x7, false, 32.0f, 192.0f, 32.0f, {0.0f, 24.0f, 48.0f}},
        {0x7, true, 32.0f, 96.0f, 32.0f, {0.0f, 8.0f, 16.0f}},
        {0x0, false, 64.0f, 0.0f, 0.0f, {}},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.mask << (c.compact ? " compact " : " ") << c.height);
        CFrameDriverHarness h(1024, 768);
        FrameKit::PlaceRoot();
        GmCtlBadgeListParam param = {c.mask};
        const uint32_t list = FrameCreate(0, 0, 1, GmCtlBadgeListProc, &param, nullptr);
        FrameSendMsg(list, GM_CTL_BADGE_LIST_MSG_SET_COMPACT, (void*)(uintptr_t)c.compact, nullptr);
        MathVec2 desired;
        // A zero in the limit means that side is not limited.
        const MathVec2 unbounded = {0.0f, 0.0f};
        FrameGetDesiredSize(&desired, list, &unbounded);
        EXPECT_EQ(desired.x, c.desiredW);
        EXPECT_EQ(desired.y, 64.0f);
        // Asked for at most half its height, it halves both sides.
        const MathVec2 half = {0.0f, 32.0f};
        FrameGetDesiredSize(&desired, list, &half);
        EXPECT_EQ(desired.x, c.desiredW / 2.0f);
        // The width of 400 exceeds what any case wants, which shows that badges are sized from the
        // height and not stretched to fill the row.
        const Placed placed = Lay(list, 400.0f, c.height);
        EXPECT_EQ(placed.xs, c.xs);
        if (!c.xs.empty()) {
            EXPECT_EQ(placed.side, c.side);
        }
        FrameDestroy(list);
    }
}

TEST(GmCtlBadgeListDeathTest, TipPastTheLastBadgeIsFatal) {
    CFrameDriverHarness h(1024, 768);
    FrameKit::PlaceRoot();
    const uint32_t list = FrameCreate(0, 0, 1, GmCtlBadgeListProc, nullptr, nullptr);
    // Indices run from 0 to CHAR_BADGES - 1, so this is the first one refused.
    GmCtlBadgeListTip tip = {CHAR_BADGES, u"x"};
    // The message is sent in a child process, so the abort does not end the test run, and the text
    // must match what the failed check prints.
    EXPECT_DEATH(FrameSendMsg(list, GM_CTL_BADGE_LIST_MSG_SET_TIP, &tip, nullptr), "badgeIndex < CHAR_BADGES");
}
