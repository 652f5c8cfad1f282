/*
 * Drives the follow, movement, facing and orbit cameras through their controllers and checks what
 * they leave in a GmCamState. A controller is made from the state, fed looks, zooms or buffs, then
 * updated with a time step and an agent id; results show in the state, the call log and the
 * look-at points the fake rig records. First person is held neither in the state nor in the
 * controller, so it carries over to the next camera and a test that enters it has to leave it.
 */
#include "Game/Ui/Game/GmCamModes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/CallLog.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"
#include "support/fakes/FakeGmCamRig.h"

namespace {

constexpr uint32_t AGENT = 7;

class GmCamFollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fakes are globals, so they are reset for each test. AGENT is entered after that,
        // which leaves AGENT + 1 unknown.
        g_fakeGmCamMode = {};
        g_fakeGmCamRig = {};
        g_fakeGmCamMode.agents[AGENT] = {};
        state.targetYaw = state.yaw = 0.0f;
        CallLogTake();
    }

    GmCamState state;
};

std::unique_ptr<GmCamController> Follow(GmCamState& state) {
    return std::unique_ptr<GmCamController>(GmCamCreateFollow(state, 0));
}

// Zooms out in first person until it ends, so no test leaves it behind.
void LeaveFirstPerson(GmCamState& state) {
    // All three steps come before an update of zero seconds, so none has decayed when the
    // threshold is tested.
    auto camera = Follow(state);
    for (int i = 0; i < 3; ++i) camera->OnZoom(state, -1.0f);
    camera->Update(state, 0.0f, AGENT);
    ASSERT_FALSE(GmCamIsFirstPerson());
}

TEST_F(GmCamFollowTest, MouseLookTurnsAtOnceAndTheCharacterWithItUnlessHeld) {
    struct {
        uint32_t flags;
        const char* turn;  // what the character client is told
    } const cases[] = {{0, "SetFacing(0.99,-0.14)"}, {GM_CAM_FLAG_HOLD, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        state.flags = c.flags;
        auto camera = Follow(state);
        // Both cases use the fixture's state; without this the second would start from the yaw the
        // first one left.
        state.targetYaw = state.yaw = 0.0f;
        // 100 units turn by -0.1396 radians, which is 8 degrees; the new facing is the cosine and
        // sine of that, about (0.99, -0.14).
        camera->OnLook(state, 0x4, {100.0f, 0.0f});
        EXPECT_FLOAT_EQ(state.targetYaw, -0.13962634f);
        EXPECT_FLOAT_EQ(state.yaw, -0.13962634f);
        const std::vector<std::string> calls = CallLogTake();
        if (c.turn)
            EXPECT_EQ(calls, std::vector<std::string>{c.turn});
        else
            EXPECT_TRUE(calls.empty());
    }
}

TEST_F(GmCamFollowTest, DragZoomSlowsDownNearTheCharacter) {
    struct {
        float from;
        float deltaY;
        float want;
    } const cases[] = {
        {100.0f, 2.0f, 25.0f},    // factor 0.2: -300, held at the min distance
        {300.0f, 0.1f, 245.0f},   // factor (300 - 25) / 375
        {100.0f, -0.2f, 250.0f},  // zooming out always at full speed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        state.targetDistance = state.distance = c.from;
        state.sinceZoom = GM_CAM_UNSET;
        // A drag is worth 750 units per 1.0 of deltaY, and inward it is scaled by (distance - 25)
        // / 375. From 300, 0.1 gives 75 * 275 / 375 = 55, so 245 remains; outward from 100, -0.2
        // adds the full 150.
        GmCamBaseLook(state, 0x2, {0.0f, c.deltaY});
        EXPECT_NEAR(state.targetDistance, c.want, 0.01f);
        EXPECT_EQ(state.distance, state.targetDistance);
        EXPECT_EQ(state.sinceZoom, 0.0f);
    }
}

TEST_F(GmCamFollowTest, WheelAllTheWayInEntersFirstPersonAndQuickZoomOutsLeaveIt) {
    auto camera = Follow(state);
    // One wheel step is 93.75 units, so a single step from 118.75 ends exactly on the minimum of
    // 25.
    state.targetDistance = state.distance = 118.75f;
    camera->OnZoom(state, 1.0f);
    EXPECT_EQ(state.targetDistance, 25.0f);
    ASSERT_TRUE(GmCamIsFirstPerson());
    ASSERT_EQ(camera->Update(state, 0.1f, AGENT), 1);
    EXPECT_EQ(state.minDistance, 1.0f);
    EXPECT_EQ(state.maxDistance, 2.0f);

    // The rig holds the distance within the first-person limits.
    state.targetDistance = state.distance = 2.0f;
    // Two notches out and a slow third: the first two have decayed below the threshold.
    camera->OnZoom(state, -1.0f);
    camera->OnZoom(state, -1.0f);
    camera->Update(state, 2.0f, AGENT);
    camera->OnZoom(state, -1.0f);
    camera->Update(state, 0.0f, AGENT);
    EXPECT_TRUE(GmCamIsFirstPerson());
    EXPECT_EQ(state.targetDistance, 2.0f);

    camera->Update(state, 10.0f, AGENT);  // all decayed
    // Three steps with no time between them pass the threshold. The distance still grows by a
    // single step: 2 + 93.75 = 95.75.
    for (int i = 0; i < 3; ++i) camera->OnZoom(state, -1.0f);
    camera->Update(state, 0.0f, AGENT);
    EXPECT_FALSE(GmCamIsFirstPerson());
    // One step out from where the head was, within the usual limits again.
    EXPECT_FLOAT_EQ(state.targetDistance, 95.75f);
    EXPECT_EQ(state.minDistance, 25.0f);
    EXPECT_EQ(state.maxDistance, 900.0f);
}

TEST_F(GmCamFollowTest, IdleZoomInStopsForGoodOnceThePlayerZooms) {
    struct {
        const char* name;
        GmCamController* (*create)(GmCamState&);
    } const cameras[] = {{"movement", GmCamCreateMovement}, {"facing", GmCamCreateFacing}};
    for (const auto& c : cameras) {
        SCOPED_TRACE(c.name);
        state.flags = 0;
        state.persistentDistance = 400.0f;
        state.sinceActivity = state.sinceClick = 61.0f;
        // Unset stands for no zoom by the player yet, which the idle zoom depends on; a long time
        // since the last zoom does not bring it back, as the second half shows.
        state.sinceZoom = GM_CAM_UNSET;
        std::unique_ptr<GmCamController> camera(c.create(state));
        camera->Update(state, 1.0f, AGENT);
        EXPECT_FLOAT_EQ(state.targetDistance, 395.0f);

        GmCamBaseZoom(state, -1.0f);
        EXPECT_FLOAT_EQ(state.targetDistance, 488.75f);
        state.sinceZoom = 3600.0f;  // an hour later
        camera->Update(state, 1.0f, AGENT);
        EXPECT_FLOAT_EQ(state.targetDistance, 488.75f);
    }
}

TEST_F(GmCamFollowTest, LookAtPointFollowsTheCameraBuffs) {
    g_fakeGmCamMode.agents[AGENT].position[0] = 10.0f;
    g_fakeGmCamMode.agents[AGENT].position[2] = -5.0f;
    g_fakeGmCamMode.agents[AGENT].facing[0] = 0.0f;
    g_fakeGmCamMode.agents[AGENT].facing[1] = 1.0f;
    g_fakeGmCamMode.agents[AGENT].height = 300.0f;
    struct {
        uint32_t skill;
        MathVec3 want;
        float maxDistance;
    } const cases[] = {
        {0, {10.0f, 0.0f, -281.0f}, 900.0f},                      // 0.92 of the height
        {GM_CAM_SKILL_LOOK_HIGH, {10.0f, 0.0f, -85.0f}, 900.0f},    // 80 up, whatever the height
        {GM_CAM_SKILL_LOOK_AHEAD, {10.0f, 150.0f, -185.0f}, 550.0f},  // ahead, wider zoom
    };
    // Up is negative z and the agent stands at -5: 0.92 * 300 = 276 up gives -281, 80 up gives
    // -85, and the last case goes 180 up and 150 along the facing (0, 1).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skill);
        auto camera = Follow(state);
        if (c.skill) camera->OnBuffAdded(c.skill);
        g_fakeGmCamRig.solves.clear();
        camera->Update(state, 0.1f, AGENT);
        ASSERT_EQ(g_fakeGmCamRig.solves.size(), 1u);
        const MathVec3& at = g_fakeGmCamRig.solves[0].lookAt;
        EXPECT_FLOAT_EQ(at.x, c.want.x);
        EXPECT_FLOAT_EQ(at.y, c.want.y);
        EXPECT_FLOAT_EQ(at.z, c.want.z);
        EXPECT_EQ(state.maxDistance, c.maxDistance);
        camera->OnExit(state);
    }
}

TEST_F(GmCamFollowTest, UnknownAgentGivesNoCamera) {
    auto camera = Follow(state);
    // Id 0 and an id the fake doesn't hold both return 0, and the rig is not asked to solve.
    EXPECT_EQ(camera->Update(state, 0.1f, 0), 0);
    EXPECT_EQ(camera->Update(state, 0.1f, AGENT + 1), 0);
    EXPECT_TRUE(g_fakeGmCamRig.solves.empty());
}

TEST_F(GmCamFollowTest, OrbitStopsOnTheFirstInputAndKeepsThePlayersPitch) {
    struct {
        const char* name;
        void (*input)(GmCamController&, GmCamState&);
    } const inputs[] = {
        {"look", [](GmCamController& c, GmCamState& s) { c.OnLook(s, 0x4, {0.0f, -100.0f}); }},
        {"zoom", [](GmCamController& c, GmCamState& s) { c.OnZoom(s, 1.0f); }},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        GmCamState state;  // a fresh camera for each case
        state.position.current = {0.0f, -100.0f, 0.0f};
        state.lookAt.current = {0.0f, 0.0f, 0.0f};
        std::unique_ptr<GmCamController> camera(GmCamCreateOrbit(state, AGENT));
        EXPECT_EQ(state.pitchMode, 0);
        EXPECT_EQ(state.minDistance, 150.0f);
        // The check below takes the size of the turn, 0.04 radians in one second, so either
        // direction passes.
        const float start = state.targetYaw;
        camera->Update(state, 1.0f, AGENT);
        EXPECT_NEAR(std::fabs(state.targetYaw - start), 0.04f, 1e-5f);

        input.input(*camera, state);
        EXPECT_EQ(state.pitchMode, 1);
        // Taken after the input, because the input may itself move the angles; they must hold
        // still from here on.
        const float yaw = state.targetYaw, pitch = state.targetPitch;
        camera->Update(state, 1.0f, AGENT);
        EXPECT_EQ(state.targetYaw, yaw);
        EXPECT_EQ(state.targetPitch, pitch);
        // Orbit raised the minimum distance to 150; leaving it must put back 25 for the next
        // camera.
        camera->OnExit(state);
        EXPECT_EQ(state.minDistance, 25.0f);
    }
}

TEST_F(GmCamFollowTest, OrbitLowersTheLookAtPointToABody) {
    std::unique_ptr<GmCamController> camera(GmCamCreateOrbit(state, AGENT));
    camera->Update(state, 0.5f, AGENT);
    EXPECT_FLOAT_EQ(state.targetHeightOffset, -50.0f);  // 100 units a second towards -92
    camera->Update(state, 1.0f, AGENT);
    EXPECT_FLOAT_EQ(state.targetHeightOffset, -92.0f);
    // The flag turns the offset round: half a second at the same rate gives -92 + 50 = -42.
    g_fakeGmCamMode.agents[AGENT].flags = 0x10;  // dead
    camera->Update(state, 0.5f, AGENT);
    EXPECT_FLOAT_EQ(state.targetHeightOffset, -42.0f);
}

TEST_F(GmCamFollowTest, FirstPersonSurvivesUntilLeft) {
    auto camera = Follow(state);
    state.targetDistance = 25.0f + 93.75f;
    camera->OnZoom(state, 1.0f);
    ASSERT_TRUE(GmCamIsFirstPerson());
    // A new camera (a map change) is still in first person.
    auto next = Follow(state);
    next->Update(state, 0.1f, AGENT);
    EXPECT_EQ(state.maxDistance, 2.0f);
    // SetUp does not reset first person, so it is left here before another test runs.
    LeaveFirstPerson(state);
}

}  // namespace
