/*
 * Checks the arithmetic behind a title's progress bar and the comparison that orders two titles.
 * Both work on plain title data, so no frames or fakes are needed.
 */
#include "Game/Ui/Game/Attributes/AttribTitle.h"

#include <gtest/gtest.h>

// The title page's bars and order.

namespace {

// Fixes the tier at 1 and the next tier at 2, leaving only the values that bars and sorting depend
// on here.
AttribTitleData Title(uint32_t flags, uint32_t points, uint32_t start, uint32_t next) {
    return {flags, points, 1, start, 2, next, 0};
}

}  // namespace

TEST(AttribTitle, BarByKindOfTitle) {
    struct Case {
        const char* what;
        AttribTitleData title;
        AttribTitleBar want;
    };
    // A percentage counts in tenths against a fixed 1000 and is capped there. Other titles measure
    // from the start of the tier: 130 between 100 and 200 gives 30 of 100. Points below the start
    // count as 0 rather than wrapping around.
    const Case cases[] = {
        {"percentage past full", Title(ATTRIB_TITLE_FLAG_PERCENT, 1234, 0, 2000), {1000, 1000}},
        {"percentage part way", Title(ATTRIB_TITLE_FLAG_PERCENT, 456, 0, 2000), {1000, 456}},
        {"complete", Title(0, 77, 50, ATTRIB_TITLE_COMPLETE), {1, 1}},
        {"part way to the next tier", Title(0, 130, 100, 200), {100, 30}},
        // Mended: a next tier at the start would divide by 0.
        {"next tier at the start", Title(0, 100, 100, 100), {1, 0}},
        {"points below the start", Title(0, 90, 100, 200), {100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttribTitleBar got = AttribTitleGetBar(c.title);
        EXPECT_EQ(got.maximum, c.want.maximum);
        EXPECT_EQ(got.value, c.want.value);
    }
    EXPECT_EQ(AttribTitleGetRatio(Title(0, 100, 100, 100)), 0.0f);
    EXPECT_EQ(AttribTitleGetRatio(Title(ATTRIB_TITLE_FLAG_PERCENT, 1234, 0, 0)), 1.0f);
}

// A true answer goes with the second title standing ahead, which matches the order the title page
// shows. The number after each title is its tier's count.
TEST(AttribTitle, SortAnswers) {
    const AttribTitleData complete = Title(0, 500, 400, ATTRIB_TITLE_COMPLETE);
    const AttribTitleData half = Title(0, 150, 100, 200), quarter = Title(0, 125, 100, 200);
    const AttribTitleData percent = Title(ATTRIB_TITLE_FLAG_PERCENT, 300, 0, 1000);
    // Exactly one complete: whether B is.
    EXPECT_FALSE(AttribTitleSortBefore(complete, 3, half, 3));
    EXPECT_TRUE(AttribTitleSortBefore(half, 3, complete, 3));
    // Groups: a tier without a count is group 2; with one, the percentage bit.
    EXPECT_FALSE(AttribTitleSortBefore(half, 3, quarter, 0));
    EXPECT_TRUE(AttribTitleSortBefore(quarter, 0, half, 3));
    EXPECT_TRUE(AttribTitleSortBefore(percent, 3, half, 3));
    EXPECT_FALSE(AttribTitleSortBefore(half, 3, percent, 3));
    // Same group: by count, then by progress.
    EXPECT_TRUE(AttribTitleSortBefore(half, 2, quarter, 5));
    EXPECT_FALSE(AttribTitleSortBefore(half, 5, quarter, 2));
    // Counts are equal here, so progress decides: 25 of 100 against 50 of 100, and the fuller
    // title goes ahead.
    EXPECT_TRUE(AttribTitleSortBefore(quarter, 3, half, 3));
    EXPECT_FALSE(AttribTitleSortBefore(half, 3, quarter, 3));
}
