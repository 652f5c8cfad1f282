/*
 * Checks a counter of signed seconds that runs up through zero, and its text, which shows minutes
 * and seconds without the sign.
 */
#include "Game/Ui/UiCountdown.h"

#include <gtest/gtest.h>

#include "support/FrameHarnessText.h"

TEST(UiCountdown, CountsWholeSecondsTowardsZero) {
    UiCountdown c;
    UiCountdownSet(&c, -3);
    EXPECT_EQ(UiCountdownSeconds(&c), -3);
    // Starts as true so that the call has to write false itself.
    bool changed = true;
    UiCountdownAdvance(&c, 0.5f, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(UiCountdownSeconds(&c), -3);  // -2.5 floors to -3
    UiCountdownAdvance(&c, 0.5f, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(UiCountdownSeconds(&c), -2);
    UiCountdownAdvance(&c, 4.0f, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(UiCountdownSeconds(&c), 2);
}

// In the last row 6000000 seconds are 100000 minutes: six digits, of which the first five are
// shown.
TEST(UiCountdown, TextIsMinutesAndSeconds) {
    struct Case {
        int32_t seconds;
        const char* text;
    } cases[] = {
        {-3, "1130{\"00\",\"03\"}"},   {-61, "1130{\"01\",\"01\"}"},         {0, "1130{\"00\",\"00\"}"},
        {3599, "1130{\"59\",\"59\"}"}, {-6000000, "1130{\"10000\",\"00\"}"},  // minutes keep five characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        UiCountdown counter;
        UiCountdownSet(&counter, c.seconds);
        EXPECT_EQ(FrameTestReadableText(UiCountdownText(&counter)), c.text);
    }
}
