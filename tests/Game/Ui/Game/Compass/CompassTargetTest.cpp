/*
 * Checks which agents get a dot, in what style and order, when the arrow replaces the player's own
 * dot, and where the quest goal is drawn. SetUp puts four agents around the focus agent at the
 * origin and lists three of them under one filter; a test adjusts the fake before
 * CompassTargetCreate, then runs CompassTargetUpdate and reads the results through the getters.
 * The goal can also be replaced later with CompassTargetSetGoal, whose new position shows after
 * the next update.
 */
#include "Game/Ui/Game/Compass/CompassTarget.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/fakes/FakeCompassReads.h"

using ICompass::Vec2;

// Agent dots, the player arrow and the quest goal over knobs of the agent views
// (support/fakes/FakeCompassReads.h).

namespace {

constexpr ICompass::Rect RECT = {0, 20, 200, 220};
constexpr Vec2 NORTH = {0, 1};
constexpr float INF = std::numeric_limits<float>::infinity();
// These values are the keys under which the fake looks up agent lists, so they must equal the
// filters the compass asks with; under another key the agents would yield no dots.
constexpr uint32_t GROUP_DIMMED = 0xFC0008, GROUP_SECOND_SHAPE = 0x1F8D0, GROUP_PLAIN = 0x801;

class CompassTargets : public ::testing::Test {
protected:
    void SetUp() override {
        FakeCompassReadsReset();
        g_fakeCompassReads.focusAgent = 1;
        // Agents 2 and 3 sit at 4500 and 4501 units, one on each side of the range limit. Agent 4
        // is in no list until a test adds it.
        g_fakeCompassReads.agents = {{1, {0, 0}}, {2, {4500, 0}}, {3, {0, 4501}}, {4, {-1000, 0}}};
        g_fakeCompassReads.agentsByFilter[GROUP_PLAIN] = {1, 2, 3};
    }
    void TearDown() override { FakeCompassReadsReset(); }
};

TEST_F(CompassTargets, DotsReachExactlyTheRangeAndTheOwnDotShowsWhileTurning) {
    CCompassTarget* t = CompassTargetCreate(RECT);
    CompassTargetUpdate(t, Vec2{0, 0}, NORTH, NORTH, 0.016f);
    ASSERT_EQ(CompassTargetDotCount(t), 2u);  // 4501 units is past the edge
    EXPECT_EQ(CompassTargetGetDot(t, 0).agent, 1u);
    EXPECT_NEAR(CompassTargetGetDot(t, 0).frame.x, 100, 1e-3);
    EXPECT_NEAR(CompassTargetGetDot(t, 0).frame.y, 120, 1e-3);
    EXPECT_EQ(CompassTargetGetDot(t, 1).agent, 2u);
    EXPECT_NEAR(CompassTargetGetDot(t, 1).frame.x, 100 + 0.40625f * 200, 1e-3);
    EXPECT_FALSE(CompassTargetArrowShown(t, nullptr));
    CompassTargetFree(t);
}

TEST_F(CompassTargets, LockedCompassShowsTheArrowInsteadOfTheOwnDot) {
    g_fakeCompassReads.locked = true;
    CCompassTarget* t = CompassTargetCreate(RECT);
    // The two directions differ here, north for the map and east for the second one, yet the arrow
    // stays at the centre (100, 120).
    CompassTargetUpdate(t, Vec2{0, 0}, NORTH, Vec2{1, 0}, 0.016f);
    ASSERT_EQ(CompassTargetDotCount(t), 1u);
    EXPECT_EQ(CompassTargetGetDot(t, 0).agent, 2u);
    Vec2 at{};
    ASSERT_TRUE(CompassTargetArrowShown(t, &at));
    EXPECT_NEAR(at.x, 100, 1e-3);
    EXPECT_NEAR(at.y, 120, 1e-3);
    CompassTargetFree(t);
}

TEST_F(CompassTargets, GroupsSetTheStyleAndLaterGroupsDrawOver) {
    // Agent 4 is in two groups and gets a dot for each, with no merging. The dots come out as
    // dimmed, second shape, plain, whatever order the lists are filled in, so the plain dot covers
    // the dimmed one.
    g_fakeCompassReads.agentsByFilter[GROUP_PLAIN] = {4};
    g_fakeCompassReads.agentsByFilter[GROUP_DIMMED] = {4};
    g_fakeCompassReads.agentsByFilter[GROUP_SECOND_SHAPE] = {2};
    g_fakeCompassReads.agentColours[4] = 0xFF80C0FE;
    g_fakeCompassReads.selectTarget = 2;
    CCompassTarget* t = CompassTargetCreate(RECT);
    CompassTargetUpdate(t, Vec2{0, 0}, NORTH, NORTH, 0.016f);
    ASSERT_EQ(CompassTargetDotCount(t), 3u);
    EXPECT_EQ(CompassTargetGetDot(t, 0).style, 1u);
    // Each colour channel is halved by itself and alpha is kept: 80 becomes 40, C0 becomes 60 and
    // FE becomes 7F.
    EXPECT_EQ(CompassTargetGetDot(t, 0).colour, 0xFF40607Fu);  // halved red, green and blue
    EXPECT_EQ(CompassTargetGetDot(t, 1).style, 2u);
    EXPECT_EQ(CompassTargetGetDot(t, 2).agent, 4u);  // the plain dot drawn last
    EXPECT_EQ(CompassTargetGetDot(t, 2).colour, 0xFF80C0FEu);
    Vec2 at{};
    // The selected target is agent 2, 4500 units east, so the highlight shares its dot's x of
    // 181.25.
    ASSERT_TRUE(CompassTargetHighlightShown(t, &at));
    EXPECT_NEAR(at.x, 100 + 0.40625f * 200, 1e-3);
    CompassTargetFree(t);
}

TEST_F(CompassTargets, GoalOnTheMapOnTheRimOrCleared) {
    g_fakeCompassReads.activeQuest = 12;
    g_fakeCompassReads.questX = 0;
    g_fakeCompassReads.questY = 2250;
    CCompassTarget* t = CompassTargetCreate(RECT);
    // The active quest is already taken up at creation, before the first update.
    EXPECT_EQ(CompassTargetGetGoalQuest(t), 12u);
    CompassTargetUpdate(t, Vec2{0, 0}, NORTH, NORTH, 0.016f);
    CompassTargetGoalView goal = CompassTargetGetGoal(t);
    EXPECT_TRUE(goal.shown);
    EXPECT_FALSE(goal.onRim);
    EXPECT_EQ(goal.alpha, 255u);
    // 2250 units is half the range, so the goal stands 40.625 above the centre, at y 160.625.
    EXPECT_NEAR(goal.frame.y, 120 + 0.203125f * 200, 1e-3);
    // At 90000 units the goal is held at the rim, y 201.25, rather than dropped as an agent's dot
    // would be.
    CompassTargetSetGoal(t, 12, 0, 90000);
    CompassTargetUpdate(t, Vec2{0, 0}, NORTH, NORTH, 0.016f);
    goal = CompassTargetGetGoal(t);
    EXPECT_TRUE(goal.onRim);
    EXPECT_NEAR(goal.frame.y, 120 + 0.40625f * 200, 1e-3);
    CompassTargetSetGoal(t, 12, 100, 0);  // near the centre it fades in
    CompassTargetUpdate(t, Vec2{0, 0}, NORTH, NORTH, 0.016f);
    EXPECT_LT(CompassTargetGetGoal(t).alpha, 255u);
    // An infinite position means there is no goal: the quest id turns to 0xFFFFFFFF at once,
    // before the update that follows.
    CompassTargetSetGoal(t, 12, INF, INF);
    EXPECT_EQ(CompassTargetGetGoalQuest(t), 0xFFFFFFFFu);
    CompassTargetUpdate(t, Vec2{0, 0}, NORTH, NORTH, 0.016f);
    EXPECT_FALSE(CompassTargetGetGoal(t).shown);
    CompassTargetFree(t);
}

}  // namespace
