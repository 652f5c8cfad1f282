/*
 * Checks which unlock kind an account feature belongs to, and the counts and names given for each
 * kind. The file defines AcctCliFeatureGetRemaining itself, so the code under test takes its
 * counts from s_remaining; a feature missing from that map has 0 left.
 */
#include "Game/Ui/UiAccountFeature.h"

#include <gtest/gtest.h>

#include <map>

// The account client's remaining counts as a knob.

namespace {

std::map<uint32_t, uint32_t> s_remaining;

}  // namespace

uint32_t AcctCliFeatureGetRemaining(uint32_t feature) {
    auto found = s_remaining.find(feature);
    return found == s_remaining.end() ? 0 : found->second;
}

namespace {

struct KindCase {
    uint32_t feature;
    uint32_t kind;
};
constexpr KindCase KIND_CASES[] = {
    {5, 0}, {36, 1}, {4, 2}, {2, 3}, {44, 3}, {3, 4}, {45, 4},
    {0, UI_ACCOUNT_UNLOCK_NONE}, {1, UI_ACCOUNT_UNLOCK_NONE}, {6, UI_ACCOUNT_UNLOCK_NONE},
    {46, UI_ACCOUNT_UNLOCK_NONE}, {0xFFFFFFFF, UI_ACCOUNT_UNLOCK_NONE},  // whatever a server names
};

TEST(UiAccountFeature, MapsEachFeatureToItsKindAndAnyOtherToNone) {
    for (const KindCase& c : KIND_CASES) {
        SCOPED_TRACE(c.feature);
        EXPECT_EQ(UiAccountFeatureGetUnlockKind(c.feature), c.kind);
    }
}

TEST(UiAccountFeature, CountsAddBothFeaturesOfAKind) {
    // Kinds 3 and 4 have two features each: 4 + 10 = 14 and 0 + 7 = 7. Feature 6 has no kind, so
    // its 100 must show up in no sum.
    s_remaining = {{5, 1}, {36, 2}, {4, 3}, {2, 4}, {44, 10}, {3, 0}, {45, 7}, {6, 100}};
    const uint32_t want[UI_ACCOUNT_UNLOCK_KINDS] = {1, 2, 3, 14, 7};
    for (uint32_t kind = 0; kind < UI_ACCOUNT_UNLOCK_KINDS; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(UiAccountFeatureGetUnlockCount(kind), want[kind]);
    }
    // With the map empty both features of kind 3 read 0, and no counts stay behind for another
    // test.
    s_remaining.clear();
    EXPECT_EQ(UiAccountFeatureGetUnlockCount(3), 0u);
}

TEST(UiAccountFeature, NamesAKindByItsFeaturesText) {
    const uint32_t want[UI_ACCOUNT_UNLOCK_KINDS] = {2076, 78987, 2077, 2074, 2075};
    for (uint32_t kind = 0; kind < UI_ACCOUNT_UNLOCK_KINDS; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(UiAccountFeatureGetUnlockName(kind), want[kind]);
    }
}

}  // namespace
