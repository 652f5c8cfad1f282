#include <gtest/gtest.h>

#include <vector>

#include "Game/Ui/Game/Map/GmMapCtlLocationTag.h"
#include "Game/Ui/Game/Map/GmMapInfo.h"

namespace {

GmMapImageToken List(uint32_t list, uint32_t image, uint32_t pulse = 0) {
    return {IMAGE_TOKEN_TYPE_LIST_IMAGE, list, image, pulse};
}

TEST(GmMapIconTest, IdenticalSetsChangeNothingAndAShrinkingSetDropsItsLastChildren) {
    std::vector<GmMapImageToken> current;
    GmMapIconPlan plan;
    const GmMapImageToken five[] = {List(30, 0), List(31, 0), List(32, 0), List(24, 0, 1), List(50, 1)};
    GmMapIconApply(five, 5, &current, &plan);
    EXPECT_EQ(plan.create.size(), 5u);
    EXPECT_EQ(plan.pulse, GM_MAP_PULSE_START);
    GmMapIconApply(five, 5, &current, &plan);
    EXPECT_TRUE(plan.redraw.empty() && plan.create.empty() && plan.destroy.empty());
    EXPECT_EQ(plan.pulse, GM_MAP_PULSE_KEEP);

    const GmMapImageToken three[] = {List(30, 1), List(31, 0), List(32, 0)};
    GmMapIconApply(three, 3, &current, &plan);
    EXPECT_EQ(plan.redraw, std::vector<uint32_t>({0}));  // only the token that differs
    EXPECT_EQ(plan.destroy, std::vector<uint32_t>({0x1000003, 0x1000004}));
    EXPECT_EQ(plan.pulse, GM_MAP_PULSE_STOP);
    ASSERT_EQ(current.size(), 3u);
    EXPECT_EQ(current[0].image, 1u);
}

TEST(GmMapInfoTest, TheWedgeJoinsThePointToTheDialog) {
    const MathRect dialog = {100, 100, 300, 200};  // inset: 105, 104, 296, 203
    MathVec2 v[4];
    uint16_t idx[6];
    EXPECT_EQ(GmMapInfoWedge({200, 150}, dialog, v, idx), 0u);  // inside: nothing
    // Beyond the top-left corner: both triangles, from the near corner.
    ASSERT_EQ(GmMapInfoWedge({50, 40}, dialog, v, idx), 6u);
    EXPECT_EQ(v[1].x, 105.0f);
    EXPECT_EQ(v[1].y, 104.0f);
    EXPECT_EQ(v[2].x, 296.0f);
    EXPECT_EQ(v[3].y, 203.0f);
    EXPECT_EQ(idx[0], 1);
    EXPECT_EQ(idx[1], 0);
    EXPECT_EQ(idx[2], 2);
    EXPECT_EQ(idx[3], 3);
    // Along the right edge: only the side triangle, from the right.
    ASSERT_EQ(GmMapInfoWedge({400, 180}, dialog, v, idx), 3u);
    EXPECT_EQ(idx[0], 3);
    EXPECT_EQ(v[1].x, 296.0f);
    EXPECT_EQ(v[1].y, 203.0f);
    EXPECT_EQ(v[3].y, 104.0f);
    // Below the dialog, within its width: the lower triangle only; the bottom lies 3 below.
    EXPECT_EQ(GmMapInfoWedge({150, 202}, dialog, v, idx), 0u);
    ASSERT_EQ(GmMapInfoWedge({150, 260}, dialog, v, idx), 3u);
    EXPECT_EQ(idx[0], 1);
}

}  // namespace
