/*
 * Checks the free, cinematic, point and observer cameras against a fake rig and fake game data.
 * The free camera gets its keys through functions that take no controller, so held keys and the
 * speed scale outlast the camera and have to be put back after a test. The others take their place
 * from script data, an agent or a map marker. Results are read from the state, the call log and
 * the solves the rig records; a camera that can't be placed gives a null controller or an Update
 * that returns 0.
 */
#include "Game/Ui/Game/GmCamModes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Base/Rtl/Math.h"
#include "Game/Ui/Game/GmCam.h"
#include "support/CallLog.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"
#include "support/fakes/FakeGmCamRig.h"

namespace {

constexpr uint32_t AGENT = 7;
constexpr uint32_t KEY_W = 87, KEY_S = 83, KEY_PRINT = 0, KEY_SLOWER = 7, KEY_FASTER = 8;

class GmCamSpectatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_fakeGmCamMode = {};
        g_fakeGmCamRig = {};
        g_fakeGmCamMode.agents[AGENT] = {};
        CallLogTake();
    }
    void TearDown() override {
        bool consumed = false;
        // Releases what a test may still hold, also after a failed assertion. The speed keys act
        // on the press, so a release would not undo them.
        for (uint32_t key : {KEY_W, KEY_S, KEY_PRINT}) GmCamFreeKeyUp(key, &consumed);
    }

    // A free camera looking along +x from (0, 0, -1000).
    std::unique_ptr<GmCamController> Free() {
        // The camera takes its pose from the state when it is created, so these come first. The
        // fov is 75 degrees in radians.
        state.position.current = {0.0f, 0.0f, -1000.0f};
        state.lookAt.current = {100.0f, 0.0f, -1000.0f};
        state.fov = 1.3089970f;
        return std::unique_ptr<GmCamController>(GmCamCreateFree(state));
    }
    // How far the camera's point moved along x in each frame of a second.
    std::vector<float> FlyX(GmCamController& camera, int frames) {
        std::vector<float> steps;
        for (int i = 0; i < frames; ++i) {
            // Cleared per frame so that at(0) is this frame's solve. With a step of one second,
            // the distance moved equals the speed in units per second.
            g_fakeGmCamRig.solves.clear();
            camera.Update(state, 1.0f, AGENT);
            const float x = g_fakeGmCamRig.solves.at(0).lookAt.x;
            steps.push_back(x - m_lastX);
            m_lastX = x;
        }
        return steps;
    }

    GmCamState state;
    // Kept across calls of FlyX, so a second call measures on from where the first ended; 0
    // matches the x that Free starts from.
    float m_lastX = 0.0f;
};

TEST_F(GmCamSpectatorTest, FreeCameraSpeedScaleSetsAccelerationAndTopSpeed) {
    auto camera = Free();
    bool consumed = false;
    // Three presses at a factor of 0.75 give 0.75 * 0.75 * 0.75 = 0.421875. Unscaled, the
    // acceleration and top speed below are 1750 and 5000.
    for (int i = 0; i < 3; ++i) GmCamFreeKeyDown(KEY_SLOWER, &consumed);
    EXPECT_TRUE(consumed);
    GmCamFreeKeyDown(KEY_W, &consumed);
    // The scale is 0.421875: 738.28 units/s² up to 2109.375 units/s (the first frame at the
    // creation speed of 50).
    const float want[] = {50.0f, 788.28125f, 1526.5625f, 2109.375f, 2109.375f};
    // The fourth frame would reach 1526.56 + 738.28 = 2264.84, so it shows the cap at 2109.375,
    // and the fifth shows that the cap holds.
    const std::vector<float> steps = FlyX(*camera, 5);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(steps[i], want[i], want[i] * 0.005f) << i;  // table 1/sqrt
    // The scale is not part of the fixture's state, so three presses the other way restore it for
    // the tests that follow.
    for (int i = 0; i < 3; ++i) GmCamFreeKeyDown(KEY_FASTER, &consumed);
}

TEST_F(GmCamSpectatorTest, FreeCameraLaterOfOppositeKeysWins) {
    auto camera = Free();
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{"TerrainBudget(1)"});
    EXPECT_TRUE(state.flags & GM_CAM_FLAG_NO_COLLISION);
    EXPECT_TRUE(state.flags & GM_CAM_FLAG_NO_TERRAIN);
    bool consumed = false;
    GmCamFreeKeyDown(KEY_W, &consumed);
    EXPECT_TRUE(consumed);
    GmCamFreeKeyDown(KEY_S, &consumed);
    EXPECT_NEAR(FlyX(*camera, 1)[0], -50.0f, 0.25f);  // back, not standing still
    GmCamFreeKeyUp(KEY_S, &consumed);
    EXPECT_EQ(FlyX(*camera, 1)[0], 0.0f);  // W was let go with the later S

    // Earlier presses left the flag true; without this reset, a call that leaves the flag alone
    // would look like one that took the key.
    consumed = false;
    GmCamFreeKeyDown(12, &consumed);  // not the camera's
    EXPECT_FALSE(consumed);
    GmCamFreeKeyUp(KEY_SLOWER, &consumed);  // the speed keys act on the press only
    EXPECT_FALSE(consumed);

    camera->OnExit(state);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{"TerrainBudget(0)"});
    EXPECT_FALSE(state.flags & (GM_CAM_FLAG_NO_COLLISION | GM_CAM_FLAG_NO_TERRAIN));
}

TEST_F(GmCamSpectatorTest, FreeCameraPrintsOncePerPress) {
    auto camera = Free();
    // Drops the TerrainBudget call that creation logs, so that the comparisons below see the
    // printed lines alone.
    CallLogTake();
    const std::string line =
        "Chat(10) 8{\"TargetPos: (100, 0, -1000)    CameraPos: (0, 0, -1000)    Angle: (180, 0)    "
        "ViewDistance: (100)    Fov: (75)\"}";
    bool consumed = false;
    GmCamFreeKeyDown(KEY_PRINT, &consumed);
    EXPECT_FALSE(consumed);  // the view's key as well
    camera->Update(state, 0.1f, AGENT);
    camera->Update(state, 0.1f, AGENT);  // held: nothing more
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{line});
    GmCamFreeKeyUp(KEY_PRINT, &consumed);
    EXPECT_FALSE(consumed);
    camera->Update(state, 0.1f, AGENT);
    GmCamFreeKeyDown(KEY_PRINT, &consumed);
    camera->Update(state, 0.1f, AGENT);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{line});
}

TEST_F(GmCamSpectatorTest, FreeCameraRegistersItsKeys) {
    GmCamFreeRegisterKeys(3);
    std::vector<std::string> want;
    // The order counts as well, since whole lists are compared. Key 12, which another test presses
    // as a foreign key, isn't among them.
    for (uint32_t key : {87, 65, 83, 68, 81, 69, 50, 90, 27, 26, 0, 7, 8})
        want.push_back("RegisterKey(3," + std::to_string(key) + ",4)");
    EXPECT_EQ(CallLogTake(), want);
}

TEST_F(GmCamSpectatorTest, CinematicCutsUnlessTheScriptGlides) {
    g_fakeGmCamMode.cinePosition[0] = 100.0f;
    g_fakeGmCamMode.cinePosition[2] = -500.0f;
    g_fakeGmCamMode.cineTarget[1] = 50.0f;
    g_fakeGmCamMode.cineTarget[2] = -400.0f;
    g_fakeGmCamMode.cineFov = 0.9f;
    struct {
        uint32_t flags;
        bool cut;
        std::vector<std::string> calls;
    } const cases[] = {
        {0, true, {}},
        {1, true, {"SetSwitch(0,0)"}},  // the script ended: the camera goes back
        {2, false, {"SphereSmoother", "SphereSmoother"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        GmCamState state;  // a fresh camera for each case
        state.position.current = state.position.last = {0.0f, 0.0f, -300.0f};
        state.lookAt.current = state.lookAt.last = {0.0f, 0.0f, -100.0f};
        state.fov = state.fovTarget = 1.3f;
        g_fakeGmCamMode.cineFlags = c.flags;
        std::unique_ptr<GmCamController> camera(GmCamCreateCinematic(state));
        EXPECT_EQ(camera->Update(state, 0.1f, 0), 1);
        EXPECT_EQ(CallLogTake(), c.calls);
        EXPECT_EQ(state.position.current.x == 100.0f, c.cut);
        EXPECT_EQ(state.fovTarget, 0.9f);
        // A glide is left to the two logged smoother calls, so the exact points below apply to a
        // cut only.
        if (!c.cut) continue;
        // A cut moves the smoother's last point along with the current one; otherwise later
        // smoothing would still start from the old place.
        EXPECT_EQ(state.position.last.z, -500.0f);
        EXPECT_EQ(state.mirror.current.x, -100.0f);  // as far beyond the target
        EXPECT_EQ(state.mirror.current.y, 100.0f);
        // Mirroring works in x and y: 2 * 0 - 100 = -100 and 2 * 50 - 0 = 100. The z is the
        // target's own -400, not the -300 a full reflection would give.
        EXPECT_EQ(state.mirror.current.z, -400.0f);
        EXPECT_EQ(state.lookAt.current.y, 50.0f);
        EXPECT_EQ(state.fov, 0.9f);
    }
}

TEST_F(GmCamSpectatorTest, ObserverZoomsOutWhenTheGroupJumpsAway) {
    FakeGmCamModeAgent& watched = g_fakeGmCamMode.agents[AGENT];
    watched.filters = 0x88;
    state.flags = GM_CAM_FLAG_PERSIST;
    state.position.current = {0.0f, -500.0f, -600.0f};
    std::unique_ptr<GmCamController> camera(GmCamCreateObserver(state, AGENT, 0));
    EXPECT_EQ(state.minDistance, 500.0f);
    EXPECT_EQ(state.maxDistance, 2250.0f);
    camera->Update(state, 1.0f, AGENT);
    EXPECT_FLOAT_EQ(state.targetDistance, 500.0f);

    // Within one update the watched agent is 2000 units off, and the target distance goes from the
    // minimum straight to the maximum.
    watched.position[0] = 2000.0f;
    camera->Update(state, 1.0f, AGENT);
    EXPECT_FLOAT_EQ(state.targetDistance, 2250.0f);
}

TEST_F(GmCamSpectatorTest, ObserverTurnsTowardsTheOpposingSideInEighths) {
    g_fakeGmCamMode.agents[AGENT].filters = 0x88;
    g_fakeGmCamMode.agents[AGENT].team = 1;
    const float angle = 40.0f * 3.1415927f / 180.0f;  // rounds to 45°
    struct {
        const char* name;
        uint32_t team;  // of the agent 1500 units away
        float aimX, aimY;
    } const cases[] = {
        {"own side only", 1, 0.0f, 0.0f},  // the group's centre itself
        {"opposing side", 2, 600.0f * 0.70710678f, 600.0f * 0.70710678f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeGmCamModeAgent& other = g_fakeGmCamMode.agents[AGENT + 1];
        other.position[0] = 1500.0f * std::cos(angle);
        other.position[1] = 1500.0f * std::sin(angle);
        other.filters = 0x88;
        other.team = c.team;
        GmCamState state;  // a fresh camera for each case
        state.flags = GM_CAM_FLAG_PERSIST;
        state.position.current = {0.0f, -500.0f, -600.0f};
        std::unique_ptr<GmCamController> camera(GmCamCreateObserver(state, AGENT, 0));
        camera->Update(state, 1.0f, AGENT);
        // Own side only: the camera at y -500 looks at the centre, atan2(500, 0) or 90 degrees.
        // Opposing side: the aim point lies 600 units out at 45 degrees, (424.3, 424.3), and
        // atan2(924.3, 424.3) is about 65.3 degrees.
        EXPECT_NEAR(state.targetYaw, std::atan2(c.aimY + 500.0f, c.aimX), 1e-5f);
    }
}

TEST_F(GmCamSpectatorTest, MissingMarkerIsLoggedAndGivesNoCamera) {
    g_fakeGmCamMode.markers[5] = {300.0f, 400.0f};
    g_fakeGmCamMode.groundAltitude = -50.0f;
    struct {
        const char* name;
        GmCamController* (*create)(GmCamState&, uint32_t, uint32_t);
    } const cameras[] = {{"point", GmCamCreatePoint}, {"observer", GmCamCreateObserver}};
    for (const auto& c : cameras) {
        SCOPED_TRACE(c.name);
        GmCamState state;  // a fresh camera for each case
        {
            CLogCapture log;
            EXPECT_EQ(c.create(state, 0, 77), nullptr);
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_NE(log.Lines()[0].find("marker 77"), std::string::npos);
        }
        std::unique_ptr<GmCamController> camera(c.create(state, 0, 5));
        ASSERT_NE(camera, nullptr);
        g_fakeGmCamRig.solves.clear();
        EXPECT_EQ(camera->Update(state, 1.0f, 0), 1);
        ASSERT_EQ(g_fakeGmCamRig.solves.size(), 1u);
        const MathVec3& at = g_fakeGmCamRig.solves[0].lookAt;
        EXPECT_EQ(at.x, 300.0f);
        EXPECT_EQ(at.y, 400.0f);
        EXPECT_EQ(at.z, -150.0f);  // 100 above the ground
        // A first observer finds no yaw set: it starts facing the group rather than at NaN.
        if (c.create == GmCamCreateObserver) {
            EXPECT_TRUE(std::isfinite(state.targetYaw));
        }
        // Leaving has to undo the changed limit and flags, since they live in the state that a
        // next camera would use.
        camera->OnExit(state);
        EXPECT_EQ(state.maxDistance, 900.0f);
        EXPECT_FALSE(state.flags & (GM_CAM_FLAG_NO_COLLISION | GM_CAM_FLAG_GROUND_CLEARANCE));
    }
}

TEST_F(GmCamSpectatorTest, AnotherAgentThanTheOneWatchedIsLoggedAndGivesNoCamera) {
    for (auto create : {GmCamCreatePoint, GmCamCreateObserver}) {
        GmCamState state;  // a fresh camera for each case
        std::unique_ptr<GmCamController> camera(create(state, AGENT, 0));
        g_fakeGmCamRig.solves.clear();
        // Opened after creation, so the one line counted comes from the refused update.
        CLogCapture log;
        EXPECT_EQ(camera->Update(state, 0.1f, AGENT + 1), 0);
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(g_fakeGmCamRig.solves.empty());
        // A refusal leaves the camera usable: its own agent still works right after.
        EXPECT_EQ(camera->Update(state, 0.1f, AGENT), 1);
    }
}

TEST_F(GmCamSpectatorTest, SpectatorWaitsForAnAgentTheViewsDoNotShowYet) {
    constexpr uint32_t LATE = 9;
    std::unique_ptr<GmCamController> camera(GmCamCreatePoint(state, LATE, 0));
    ASSERT_NE(camera, nullptr);
    // Creation succeeds although the agent isn't there, unlike with a missing marker; 0 here means
    // not yet, and the same controller is asked again.
    EXPECT_EQ(camera->Update(state, 0.1f, LATE), 0);
    // Writing the position adds the agent to the fake, so the same update now succeeds, looking
    // 100 units above it.
    g_fakeGmCamMode.agents[LATE].position[0] = 500.0f;
    g_fakeGmCamRig.solves.clear();
    EXPECT_EQ(camera->Update(state, 0.1f, LATE), 1);
    ASSERT_EQ(g_fakeGmCamRig.solves.size(), 1u);
    EXPECT_EQ(g_fakeGmCamRig.solves[0].lookAt.x, 500.0f);
    EXPECT_EQ(g_fakeGmCamRig.solves[0].lookAt.z, -100.0f);
}

}  // namespace
