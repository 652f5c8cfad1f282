// The ground under a view: the slope the map reports and how the model leans on it.
#include <cmath>

#include "Game/AgentView/AvTestWorld.h"

namespace {

using AvGroundTest = CAvTest;

// Rising along +x (up is -z) east of x = 150; no ground beyond x = 250.
void Hill(const MapPoint& p, float* normal) {
    if (p.x < 150) return;
    normal[0] = 0.6f;
    normal[1] = 0;
    normal[2] = -0.8f;
}

TEST_F(AvGroundTest, TheNormalFollowsTheMapAndAFailedQueryKeepsTheLastOne) {
    FakeMapSetAltitude([](const MapPoint& p) { return p.x < 250 ? 10.0f : NAN; });
    FakeMapSetNormal(Hill);
    CTestView* view = AddView(5, 0, 0);
    struct Step {
        float x;
        float normal[3];
    } steps[] = {{100, {0, 0, -1}}, {200, {0.6f, 0, -0.8f}}, {300, {0.6f, 0, -0.8f}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.x);
        FakeAgentGet(5)->position.x = step.x;
        AvUpdate(0.1f);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(view->m_groundNormal[i], step.normal[i]);
    }
    EXPECT_TRUE(view->m_flags & AV_FLAG_NO_GROUND);
}

// The model's up axis on the hill: the full normal, or (file flag 8) only the pitch along
// the facing, or straight up for an upright view; forward stays a unit vector across it.
TEST_F(AvGroundTest, ModelsLeanWithTheSlope) {
    const float normal[3] = {0.6f, 0, -0.8f};
    struct Case {
        uint32_t fileFlags, viewFlags;
        float facing[2];
        float up[3];
    } cases[] = {
        {0, 0, {1, 0}, {0.6f, 0, -0.8f}},
        {0, 0, {0, 1}, {0.6f, 0, -0.8f}},  // rolls sideways with the ground
        {8, 0, {1, 0}, {0.6f, 0, -0.8f}},  // pitches up the hill
        {8, 0, {0, 1}, {0, 0, -1}},        // across the hill: no roll
        {0, AV_FLAG_UPRIGHT, {1, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileFlags << " " << c.facing[1]);
        CTestView* view = AddView(5, 0, 0);
        FakeAvModel model;
        model.fileFlags = c.fileFlags;
        view->m_model = model.Handle();
        view->m_flags |= c.viewFlags;
        view->m_facing[0] = c.facing[0];
        view->m_facing[1] = c.facing[1];
        view->ComputeOrientation(normal);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(view->m_up[i], c.up[i], 1e-5f);
        const float* f = view->m_forward;
        const float* u = view->m_up;
        EXPECT_NEAR(f[0] * u[0] + f[1] * u[1] + f[2] * u[2], 0, 1e-5f);
        EXPECT_NEAR(f[0] * f[0] + f[1] * f[1] + f[2] * f[2], 1, 1e-5f);
        EXPECT_GT(f[0] * c.facing[0] + f[1] * c.facing[1], 0);
        view->m_model = nullptr;
        AvManagerRemoveAgent(view);
        FakeAgentRemove(5);
    }
}

}  // namespace
