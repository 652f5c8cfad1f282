/*
 * Calls the tabard's rule functions directly with values at and just past their limits, then
 * drives a pattern editor created on its own from a cape. The editor is clicked through its arrow
 * children and asked to write its design into an array after each step, which shows both the order
 * of the designs and where they wrap.
 */
#include "Game/Ui/Game/Vendor/VnGuildTabard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Game/Const/ConstGuild.h"
#include "VnTestKit.h"

// The tabard design's rules and the pattern editor's walk through every pattern and variant.

namespace {

class VnGuildTabardPatternTest : public testing::Test {
protected:
    void SetUp() override {
        m_editor = FrameCreate(0, 0, 4, VnGuildTabardPatternProc, m_cape, nullptr);
        m_k.h.Frames();
    }
    void TearDown() override { FrameDestroy(m_editor); }
    void Click(uint32_t code) {
        FrameNotifyParent(FrameGetChild(m_editor, code), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    }
    // Has the editor write into a zeroed array and returns pattern and variant. Each read also
    // checks that the flags word is 6, the value in both m_cape and the test's capeFlags.
    std::pair<uint32_t, uint32_t> Design() {
        uint32_t tabard[VN_TABARD_WORDS] = {};
        FrameSendMsg(m_editor, VN_TABARD_EDITOR_MSG_WRITE, nullptr, tabard);
        EXPECT_EQ(tabard[VN_TABARD_CAPE_FLAGS], 6u);
        return {tabard[VN_TABARD_PATTERN], tabard[VN_TABARD_VARIANT]};
    }

    VnTestKit m_k;
    // Starts on the last design, pattern 8 with variant 31, so the very first step right has to
    // wrap.
    uint32_t m_cape[VN_TABARD_WORDS] = {0, 0, 0, 8, 31, 0, 6};
    uint32_t m_editor = 0;
};

}  // namespace

TEST(VnGuildTabardRules, CapesOutOfRangeCountAsNone) {
    const uint32_t emblems = ConstGuildGetValidEmblemCount();
    // The emblem limits in the table below, 171 valid and 172 not, hold only for this count, so a
    // different one stops the test here.
    ASSERT_EQ(emblems, 172u);
    // The valid row holds the highest colour, pattern, variant and emblem. Each refused row has a
    // single word one past its limit, so only that word can be the cause.
    const struct {
        uint32_t cape[VN_TABARD_WORDS];
        bool valid;
    } cases[] = {
        {{255, 0, 17, 8, 31, 171, 1}, true},
        {{256, 0, 0, 0, 0, 0, 0}, false},
        {{0, 0, 256, 0, 0, 0, 0}, false},
        {{0, 0, 0, 0, 0, 172, 0}, false},
        {{0, 0, 0, 9, 0, 0, 0}, false},
        {{0, 0, 0, 0, 32, 0, 0}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(VnGuildTabardCapeValid(c.cape), c.valid) << c.cape[0] << "/" << c.cape[5];
}

TEST(VnGuildTabardRules, ARandomEmblemIsNeverTheCurrentOne) {
    // The 516 rolls run through the remainders of 172 three times, while the current emblem cycles
    // from 0 to 6.
    for (uint32_t r = 0; r < 3 * 172; ++r) {
        const uint32_t current = r % 7;
        const uint32_t emblem = VnGuildTabardRandomEmblem(r, current, 172);
        EXPECT_NE(emblem, current);
        EXPECT_LT(emblem, 172u);
    }
    EXPECT_EQ(VnGuildTabardRandomEmblem(5, 0, 1), 0u);  // one emblem: nothing else to pick
}

TEST(VnGuildTabardRules, AnUnchangedDesignCannotBeBought) {
    const uint32_t cape[VN_TABARD_WORDS] = {1, 2, 3, 4, 5, 6, 7};
    uint32_t design[VN_TABARD_WORDS] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_FALSE(VnGuildTabardCanBuy(false, true, 5, 100, 100, design, cape));
    EXPECT_TRUE(VnGuildTabardCanBuy(false, true, 5, 100, 100, design, nullptr));  // no cape to compare
    // From here the design differs from the cape, so each refusal below has just the one cause
    // named beside it.
    design[4] = 6;
    EXPECT_TRUE(VnGuildTabardCanBuy(false, true, 5, 100, 100, design, cape));
    EXPECT_FALSE(VnGuildTabardCanBuy(true, true, 5, 100, 100, design, cape));   // pending
    EXPECT_FALSE(VnGuildTabardCanBuy(false, false, 5, 100, 100, design, cape)); // no guild
    EXPECT_FALSE(VnGuildTabardCanBuy(false, true, 4, 100, 100, design, cape));  // rank
    EXPECT_FALSE(VnGuildTabardCanBuy(false, true, 5, 99, 100, design, cape));   // gold
}

TEST_F(VnGuildTabardPatternTest, TheSmallArrowsWalkAll288DesignsWithWrap) {
    g_fakeVn.capeFlags = 6;
    EXPECT_EQ(Design(), std::make_pair(8u, 31u));  // from the cape
    Click(VN_TABARD_PATTERN_CHILD_RIGHT);
    EXPECT_EQ(Design(), std::make_pair(0u, 0u));
    std::set<std::pair<uint32_t, uint32_t>> seen = {Design()};
    // 287 more clicks from (0, 0) must give 288 different pairs, 9 patterns of 32 variants, and
    // end on (8, 31).
    for (uint32_t i = 1; i < 288; ++i) {
        Click(VN_TABARD_PATTERN_CHILD_RIGHT);
        seen.insert(Design());
    }
    EXPECT_EQ(seen.size(), 288u);
    EXPECT_EQ(Design(), std::make_pair(8u, 31u));
    // Right wraps to (0, 0), the first left wraps back to (8, 31), and the second steps to (8,
    // 30).
    Click(VN_TABARD_PATTERN_CHILD_RIGHT);
    Click(VN_TABARD_PATTERN_CHILD_LEFT);
    Click(VN_TABARD_PATTERN_CHILD_LEFT);
    EXPECT_EQ(Design(), std::make_pair(8u, 30u));
    // The large arrows change the pattern and keep the variant: 8 wraps to 0, then two steps left
    // go through 8 to 7.
    Click(VN_TABARD_PATTERN_CHILD_RIGHT_LARGE);
    EXPECT_EQ(Design(), std::make_pair(0u, 30u));
    Click(VN_TABARD_PATTERN_CHILD_LEFT_LARGE);
    Click(VN_TABARD_PATTERN_CHILD_LEFT_LARGE);
    EXPECT_EQ(Design(), std::make_pair(7u, 30u));
}
