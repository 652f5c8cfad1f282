// Picking along a ray and under a screen point, and the keyboard target cycle.
#include <cmath>

#include "Engine/Gr/GrTransform.h"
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

TEST_F(AvPickTest, NothingBeyondWhereTheRayMeetsTheMapIsPicked) {
    CTestView* view = Standing(1, 1500, 0);
    Cull();
    FakeMapSetRayHit(1200);
    EXPECT_EQ(AvPickRay(AV_TYPE_GADGET, NEAR_POINT, ALONG_X), 0u);
    EXPECT_FALSE(view->m_flags & AV_FLAG_PICK_CANDIDATE);
    FakeMapSetRayHit(1600);
    EXPECT_EQ(AvPickRay(AV_TYPE_GADGET, NEAR_POINT, ALONG_X), 1u);
    EXPECT_TRUE(view->m_flags & AV_FLAG_PICK_CANDIDATE);
}

// A view whose cylinder the ray misses may still be picked by the model it drew; a cylinder
// hit anywhere wins over model hits.
TEST_F(AvPickTest, ModelsArePickedWhenNoCylinderIs) {
    struct Case {
        float modelAt;     // where the ray meets view 1's model (negative: never)
        float cylinderAt;  // where view 2 stands on the ray (0: not there)
        uint32_t picked;
    } cases[] = {
        {800, 0, 1},
        {800, 1500, 2},  // the cylinder, though farther
        {15, 0, 0},      // the camera's own clutter
        {-1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelAt);
        CTestView* drawer = Standing(1, 800, 300);  // its cylinder is beside the ray
        HModel model = FakeAvPickModelCreate(c.modelAt);
        drawer->m_drawn = model;
        if (c.cylinderAt > 0) Standing(2, c.cylinderAt, 0);
        Cull();
        EXPECT_EQ(drawer->m_modelRange.count, 1u);
        EXPECT_EQ(AvPickRay(AV_TYPE_GADGET, NEAR_POINT, ALONG_X), c.picked);
        AvClearPickCandidates();
        AvManagerRemoveAgent(drawer);
        FakeAgentRemove(1);
        if (IAgentView::CAgentData* other = ManagerFindAgent(2)) {
            AvManagerRemoveAgent(other);
            FakeAgentRemove(2);
        }
        Cull();  // the frame's duplicates go before the model
        HandleClose(HandleOf(model));
    }
}

// The camera at the origin looks along +x with the world's up, -z.
void LookAlongX() {
    const MathVec3 eye = {0, 0, -50}, target = {1000, 0, -50}, up = {0, 0, -1};
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 20000, 1.0f, GR_PERSPECTIVE_HORIZONTAL);
}

TEST_F(AvPickTest, AScreenPointPicksAlongItsRay) {
    LookAlongX();
    Standing(1, 1000, 0);
    Standing(2, 1000, 214);  // where x 0.4 of the screen reaches, on one side
    Cull();
    EXPECT_EQ(AvPick(AV_TYPE_GADGET, 0, 0), 1u);
    uint32_t right = AvPick(AV_TYPE_GADGET, 0.4f, 0), left = AvPick(AV_TYPE_GADGET, -0.4f, 0);
    EXPECT_EQ(right + left, 2u) << "view 2 on one side, nothing on the other";
    EXPECT_EQ(AvPick(AV_TYPE_GADGET, 0, 0.9f), 0u);
}

TEST_F(AvPickTest, AStraightDownRayPicksNothingAndIsNoFault) {
    Standing(1, 0, 0);
    Cull();
    const float above[3] = {0, 0, -1000}, down[3] = {0, 0, 1};
    EXPECT_EQ(AvPickRay(AV_TYPE_GADGET, above, down), 0u);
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

// Left and right on screen: views ahead at three places across the view, one behind the
// camera and one out of range; the focus stands at the camera.
class AvScreenCycleTest : public AvPickTest {
protected:
    void SetUp() override {
        AvPickTest::SetUp();
        LookAlongX();
        Standing(9, 0, 0, 0, AV_TYPE_ITEM);
        AvSetFocus(9);
        Standing(1, 1000, -300);
        Standing(2, 1000, 0);
        Standing(3, 1000, 300);
        Standing(4, -1000, 0);  // behind
        Standing(5, 4600, 0);   // out of range
    }
};

TEST_F(AvScreenCycleTest, RightThenLeftAcrossTheScreenWrappingAtTheEdges) {
    // From the middle the first step goes to one of the sides; which one is the screen's.
    uint32_t first = AvCycleRightTarget(AV_TYPE_GADGET);
    ASSERT_TRUE(first == 1 || first == 3) << first;
    uint32_t rightmost = first, leftmost = 4 - first;
    std::vector<uint32_t> order = {first};
    for (int i = 0; i < 3; ++i) order.push_back(AvCycleRightTarget(AV_TYPE_GADGET));
    EXPECT_EQ(order, (std::vector<uint32_t>{rightmost, leftmost, 2, rightmost}));
    order.clear();
    for (int i = 0; i < 3; ++i) order.push_back(AvCycleLeftTarget(AV_TYPE_GADGET));
    EXPECT_EQ(order, (std::vector<uint32_t>{2, leftmost, rightmost}));
    EXPECT_EQ(AvSelectGetManual(), rightmost);
    EXPECT_TRUE(ManagerFindAgent(rightmost)->m_selectLink.IsLinked());
}

TEST_F(AvScreenCycleTest, WithNothingElseOnScreenTheCurrentStays) {
    uint32_t first = AvCycleRightTarget(AV_TYPE_GADGET);
    for (uint32_t agent : {1u, 2u, 3u})
        if (agent != first) AvManagerRemoveAgent(ManagerFindAgent(agent));
    EXPECT_EQ(AvCycleRightTarget(AV_TYPE_GADGET), first);
    EXPECT_EQ(AvCycleLeftTarget(AV_TYPE_GADGET), first);
    AvSetFocus(0);
    EXPECT_EQ(AvCycleRightTarget(AV_TYPE_GADGET), 0u);
}

}  // namespace
