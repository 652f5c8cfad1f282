// Picking along a ray and the keyboard target cycle.
#include "Game/AgentView/AvTestWorld.h"

namespace {

class AvPickTest : public CAvTest {
protected:
    CTestView* Standing(uint32_t agent, float x, float y, float weight = 0, uint32_t type = AV_TYPE_GADGET) {
        CTestView* view = AddView(agent, x, y, type);
        view->m_extent[2] = 20;   // radius
        view->m_extent[3] = 100;  // height: z from -100 up to 0
        view->m_weight = weight;
        return view;
    }
    void Cull() {
        const float target[3] = {1, 0, 0};
        FakeAvFrame(0.016f, m_eye, target);
    }
};

const float NEAR_POINT[3] = {0, 0, -50};
const float ALONG_X[3] = {1, 0, 0};

TEST_F(AvPickTest, NothingNearerThanTheFocusAgentIsPicked) {
    Standing(1, 1000, 0, 0, AV_TYPE_ITEM);  // the focus, not what is picked
    Standing(2, 600, 0);                    // between the camera and the focus agent
    Standing(3, 1500, 0);
    AvSetFocus(1);
    Cull();
    EXPECT_EQ(AvPickRay(AV_TYPE_GADGET, NEAR_POINT, ALONG_X), 3u);  // 0.9 x 1000 hides 1 and 2
    AvSetFocus(0);
    EXPECT_EQ(AvPickRay(AV_TYPE_GADGET, NEAR_POINT, ALONG_X), 2u);  // 500 without a focus
    EXPECT_EQ(AvPickRay(AV_TYPE_ITEM, NEAR_POINT, ALONG_X), 1u);    // no focus any more: not hidden
    EXPECT_EQ(AvPickRay(0, NEAR_POINT, ALONG_X), 0u);
}

TEST_F(AvPickTest, FilterWeightCountsTwoHundredUnits) {
    struct Case {
        float weightedAt, plainAt;
        uint32_t picked;
    } cases[] = {{1000, 1150, 2}, {1000, 1250, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plainAt);
        Standing(1, c.weightedAt, 0, 1);
        Standing(2, c.plainAt, 0);
        Cull();
        EXPECT_EQ(AvPickRay(AV_TYPE_GADGET, NEAR_POINT, ALONG_X), c.picked);
        AvClearPickCandidates();
        AvManagerRemoveAgent(ManagerFindAgent(1));
        AvManagerRemoveAgent(ManagerFindAgent(2));
        FakeAgentRemove(1);
        FakeAgentRemove(2);
    }
}

TEST_F(AvPickTest, CandidatesAreKeptWhileTheRayStaysNear) {
    CTestView* view = Standing(1, 1000, 0);
    Cull();
    AvPickRay(AV_TYPE_GADGET, NEAR_POINT, ALONG_X);
    EXPECT_TRUE(view->m_flags & AV_FLAG_PICK_CANDIDATE);
    const float aside[3] = {0.9915f, 0.13f, 0};  // 130 units off at the view
    AvPickRay(AV_TYPE_GADGET, NEAR_POINT, aside);
    EXPECT_TRUE(view->m_flags & AV_FLAG_PICK_CANDIDATE);  // 0.125 keeps what 0.1 would not admit
    const float away[3] = {0, 1, 0};
    AvPickRay(AV_TYPE_GADGET, NEAR_POINT, away);
    EXPECT_FALSE(view->m_flags & AV_FLAG_PICK_CANDIDATE);
    AvPickRay(AV_TYPE_GADGET, NEAR_POINT, ALONG_X);
    AvSuspendAll();
    AvPickRay(AV_TYPE_GADGET, NEAR_POINT, ALONG_X);
    EXPECT_FALSE(view->m_flags & AV_FLAG_PICK_CANDIDATE);
    AvResumeAll();
}

class AvCycleTest : public AvPickTest {
protected:
    void SetUp() override {
        AvPickTest::SetUp();
        Standing(9, 0, 0, 0, AV_TYPE_ITEM);  // the focus, facing +x
        AvSetFocus(9);
        m_a = Standing(1, 300, 0);      // 300
        m_b = Standing(2, 0, 500);      // 500 + 5 for a quarter turn
        m_c = Standing(3, 1000, 0, 1);  // 1000 + 750
        m_e = Standing(4, 1700, 0);     // 1700
        Standing(5, 4600, 0);           // out of range
    }
    CTestView *m_a, *m_b, *m_c, *m_e;
};

TEST_F(AvCycleTest, NextVisitsByScoreThenWrapsFromTheOldest) {
    std::vector<uint32_t> order;
    order.push_back(AvCycleNearestTarget(AV_TYPE_GADGET));
    for (int i = 0; i < 6; ++i) order.push_back(AvCycleNextTarget(AV_TYPE_GADGET));
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 4, 3, 1, 2, 4}));
    EXPECT_EQ(AvSelectGetManual(), 4u);
}

TEST_F(AvCycleTest, PrevTakesTheHighestScoreFirst) {
    EXPECT_EQ(AvCycleNearestTarget(AV_TYPE_GADGET), 1u);
    EXPECT_EQ(AvCyclePrevTarget(AV_TYPE_GADGET), 3u);
    EXPECT_EQ(AvCyclePrevTarget(AV_TYPE_GADGET), 1u);  // back along the visited list
}

TEST_F(AvCycleTest, OutOfRangeVisitedViewsAreDropped) {
    AvCycleNearestTarget(AV_TYPE_GADGET);
    AvCycleNextTarget(AV_TYPE_GADGET);
    AvCycleNextTarget(AV_TYPE_GADGET);
    AvCycleNextTarget(AV_TYPE_GADGET);  // 1, 2, 4, 3 visited
    m_a->m_pos[0] = 4700;
    EXPECT_EQ(AvCycleNextTarget(AV_TYPE_GADGET), 2u);
    EXPECT_FALSE(m_a->m_selectLink.IsLinked());
}

TEST_F(AvCycleTest, RemovingTheCurrentViewMovesTheCycleOn) {
    AvCycleNearestTarget(AV_TYPE_GADGET);
    AvCycleNextTarget(AV_TYPE_GADGET);  // current 2, the tail
    AvManagerRemoveAgent(m_b);
    EXPECT_EQ(AvCycleNextTarget(AV_TYPE_GADGET), 4u);
    AvCycleClear();
    EXPECT_EQ(AvSelectGetManual(), 0u);
    EXPECT_FALSE(m_a->m_selectLink.IsLinked());
}

TEST_F(AvCycleTest, NoFocusNoCycle) {
    AvSetFocus(0);
    EXPECT_EQ(AvCycleNearestTarget(AV_TYPE_GADGET), 0u);
    EXPECT_EQ(AvCycleNextTarget(AV_TYPE_GADGET), 0u);
}

}  // namespace
