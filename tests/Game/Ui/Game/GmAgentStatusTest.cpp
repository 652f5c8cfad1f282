#include "Game/Ui/Game/GmAgentStatus.h"

#include <gtest/gtest.h>

// What the agent status control gives its bars from a stat, and its name colours.

TEST(GmAgentStatus, FillsBarsFromTheStat) {
    const struct Case {
        const char* name;
        GmAgentStatusStat stat;
        float scale;
        bool barsOnly;
        GmAgentStatusFill want;
    } CASES[] = {
        {"full", {1.0f, 480, 0.0f, 1.0f, 0}, 0.0f, false, {2048, 2048, 0, false, 0}},
        {"capped", {0.9f, 480, 0.0f, 0.75f, 0}, 0.0f, false, {1536, 1536, 0, false, 0}},
        // Flag 0x20: a full stat fills four fifths and the rest is out of reach.
        {"scaled", {1.0f, 480, 0.0f, 1.0f, 0x20}, 0.8f, false, {1638, 1638, 0, false, 0}},
        {"number and arrows", {0.5f, 480, 0.01f, 1.0f, 0}, 0.0f, true, {1024, 2048, 2, true, 240}},
        {"at least the shown minimum", {0.001f, 480, -0.02f, 1.0f, 0}, 0.0f, true, {2, 2048, -5, true, 1}},
        {"dead", {0.0f, 480, 0.0f, 1.0f, 0x10}, 0.0f, true, {0, 2048, 0, true, 0}},
        // A negative stat from the server shows an empty bar.
        {"negative", {-0.5f, 480, 0.0f, -0.25f, 0}, 0.0f, false, {0, 0, 0, false, 0}},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        const GmAgentStatusFill got = GmAgentStatusFillBar(c.stat, c.scale, 2.0f, 1.0f, c.barsOnly);
        EXPECT_EQ(got.value, c.want.value);
        EXPECT_EQ(got.lowMax, c.want.lowMax);
        EXPECT_EQ(got.arrows, c.want.arrows);
        EXPECT_EQ(got.hasNumber, c.want.hasNumber);
        EXPECT_EQ(got.number, c.want.number);
    }
}

TEST(GmAgentStatus, NameColourByState) {
    const struct {
        uint32_t state;
        bool highlight;
        uint32_t colour;
    } CASES[] = {
        {0x2 | 0x1, true, 0xFF808080u},  // disabled first
        {0x1 | 0x8, true, 0xFFA0A0A0u},  // dead
        {0x8, true, 0xFFC0C0C0u},        // gone
        {0x10, true, 0xFFFFEB46u},       // selected, highlighted style
        {0x10, false, 0xFFFFFFFFu},
        {0x0, true, 0xFFFFFFFFu},
    };
    for (const auto& c : CASES) EXPECT_EQ(GmAgentStatusNameColor(c.state, c.highlight), c.colour) << c.state;
}
