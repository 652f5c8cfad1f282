/*
 * Drives the game camera with fake neighbours and fake mode controllers, and judges it by the mode
 * it reports, the calls the fakes log and the view GmCamUpdate returns. Setting a switch, an agent
 * or a buff may swap the controller, which the log shows as an exit of the old one and a create of
 * the new. The update then turns the controller's points into position, target and field of view,
 * with fading, shaking and placements applied. The fakes' knobs and the camera are global, so the
 * fixture sets them up before every test. Reading the log empties it, so tests drain it just
 * before the step they check.
 */
#include "Game/Ui/Game/GmCam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "Game/Ui/Game/GmCamInternal.h"
#include "Game/Ui/UiScreens.h"
#include "support/CallLog.h"
#include "support/fakes/FakeGmCamModes.h"
#include "support/fakes/FakeGmCamNeighbours.h"

namespace {

constexpr uint32_t AGENT = 7;

// A camera on a known agent in the follow mode, its calls forgotten.
class GmCamFixture : public ::testing::Test {
protected:
    // The agent goes into the fake world before GmCamSetAgent, because an agent the world doesn't
    // know gets the follow controller whatever the mode. Taking the log last drops the calls this
    // setup makes, so a test sees its own calls alone.
    void SetUp() override {
        FakeGmCamReset();
        g_fakeGmCamModes = FakeGmCamModeKnobs{};
        g_fakeGmCam.agents[AGENT] = {0.0f, 0.0f, 0.0f};
        g_fakeGmCam.focusAgent = AGENT;
        GmCamReset();
        GmCamSetAgent(AGENT);
        CallLogTake();
    }
    void TearDown() override {
        GmCamReset();
        // A placement outlives resets: the next test starts without one standing.
        GmCamPlace({0, 0, 0}, {1, 0, 0}, 0.0f, GM_CAM_PLACE_UNTIL_CAMERA);
        // The placement made above replaces a fixed one and ends at the first update in which the
        // controller reports a camera, so the knob has to be on before this update. The view it
        // returns isn't used.
        g_fakeGmCamModes.camera = true;
        MathVec3 p, t;
        float fov;
        GmCamUpdate(0.0f, &p, &t, &fov);
        CallLogTake();
    }
    static std::vector<std::string> Calls() { return CallLogTake(); }
};

// The switches to turn on, in that order, and the mode they must give together. An
// initializer_list doesn't own its elements: they last here because the table built from them
// stands at namespace scope.
struct ModeCase {
    std::initializer_list<uint32_t> on;
    uint32_t mode;
};

// From the observer down, each row sets a switch against the next weaker one, so together the rows
// fix the order observer, point, cinematic, orbit, escort, facing, stick, movement. Free is tried
// against the cinematic alone. The last row shows that drag and outpost don't take part in the
// choice.
const ModeCase MODE_CASES[] = {
    {{}, GM_CAM_MODE_FOLLOW},
    {{GM_CAM_SWITCH_FREE, GM_CAM_SWITCH_CINEMATIC}, GM_CAM_MODE_FREE},
    {{GM_CAM_SWITCH_OBSERVER, GM_CAM_SWITCH_POINT, GM_CAM_SWITCH_CINEMATIC}, GM_CAM_MODE_OBSERVER},
    {{GM_CAM_SWITCH_POINT, GM_CAM_SWITCH_CINEMATIC}, GM_CAM_MODE_POINT},
    {{GM_CAM_SWITCH_CINEMATIC, GM_CAM_SWITCH_ORBIT}, GM_CAM_MODE_CINEMATIC},
    {{GM_CAM_SWITCH_ORBIT, GM_CAM_SWITCH_ESCORT}, GM_CAM_MODE_ORBIT},
    {{GM_CAM_SWITCH_ESCORT, GM_CAM_SWITCH_FACING}, GM_CAM_MODE_ESCORT},
    {{GM_CAM_SWITCH_FACING, GM_CAM_SWITCH_STICK}, GM_CAM_MODE_FACING},
    {{GM_CAM_SWITCH_STICK, GM_CAM_SWITCH_MOVEMENT}, GM_CAM_MODE_STICK},
    {{GM_CAM_SWITCH_MOVEMENT}, GM_CAM_MODE_MOVEMENT},
    {{GM_CAM_SWITCH_DRAG, GM_CAM_SWITCH_OUTPOST}, GM_CAM_MODE_FOLLOW},
};

// A tenth of a second: the rig's smoothing (10 a second) takes the new points whole.
void FrameAt(MathVec3* position, MathVec3* target) {
    float fov = 0.0f;
    GmCamUpdate(0.1f, position, target, &fov);
}

}  // namespace

// The reset in each round has to clear the switches: the free switch of the second row would
// otherwise win in the rows after it.
TEST_F(GmCamFixture, SwitchesChooseTheModeByPriority) {
    for (const ModeCase& c : MODE_CASES) {
        SCOPED_TRACE(c.mode);
        GmCamReset();
        GmCamSetAgent(AGENT);
        for (uint32_t s : c.on) GmCamSetSwitch(s, true);
        EXPECT_EQ(GmCamGetMode(), c.mode);
        // A switch that loses still reads as on. It is stored, and can take over once the stronger
        // one is cleared.
        for (uint32_t s : c.on) EXPECT_EQ(GmCamGetSwitch(s), 1u);
    }
}

TEST_F(GmCamFixture, ClearingTheFreeCameraGivesTheCinematic) {
    GmCamSetSwitch(GM_CAM_SWITCH_FREE, true);
    GmCamSetSwitch(GM_CAM_SWITCH_CINEMATIC, true);
    EXPECT_EQ(GmCamGetMode(), GM_CAM_MODE_FREE);
    Calls();
    // The cinematic switch was set while free held the camera, so clearing free is enough to bring
    // it in. The old controller leaves before the new one is created.
    GmCamSetSwitch(GM_CAM_SWITCH_FREE, false);
    EXPECT_EQ(GmCamGetMode(), GM_CAM_MODE_CINEMATIC);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"exit free", "create cinematic"}));
}

TEST_F(GmCamFixture, TheSameValueTwiceDoesNotRebuild) {
    GmCamSetSwitch(GM_CAM_SWITCH_MOVEMENT, true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"exit follow", "create movement"}));
    GmCamSetSwitch(GM_CAM_SWITCH_MOVEMENT, true);
    GmCamSetSwitch(GM_CAM_SWITCH_DRAG, true);  // stored only
    EXPECT_TRUE(Calls().empty());
    // The same focus agent again does rebuild.
    GmCamSetAgent(AGENT);
    // A switch is compared with its stored value, but setting the agent rebuilds the controller
    // without such a check.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"exit movement", "create movement"}));
}

// The reported mode and the controller in use can differ: the mode says orbit while the log shows
// a follow controller. The first exit and create come from the agent, the second pair from the
// switch.
TEST_F(GmCamFixture, AnUnknownFocusAgentGetsTheFollowCamera) {
    GmCamSetAgent(99);
    GmCamSetSwitch(GM_CAM_SWITCH_ORBIT, true);
    EXPECT_EQ(GmCamGetMode(), GM_CAM_MODE_ORBIT);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"exit follow", "create follow", "exit follow", "create follow"}));
}

// An agent that isn't the focus changes nothing, and under the cinematic even losing the focus
// agent logs neither an exit nor a create.
TEST_F(GmCamFixture, RemovingTheFocusAgentDuringACinematicKeepsItsController) {
    GmCamRemoveAgent(AGENT + 1);
    EXPECT_TRUE(Calls().empty());
    GmCamSetSwitch(GM_CAM_SWITCH_CINEMATIC, true);
    Calls();
    GmCamRemoveAgent(AGENT);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GmCamFixture, LookAgentTogglesAndClears) {
    GmCamToggleLookAgent(AGENT);  // the focus agent: nothing to clear
    GmCamToggleLookAgent(0);
    EXPECT_TRUE(Calls().empty());
    GmCamToggleLookAgent(8);
    GmCamToggleLookAgent(8);
    EXPECT_EQ(Calls().size(), 4u);  // set, then cleared: two rebuilds
}

TEST_F(GmCamFixture, ReverseIsIgnoredUnderTheFreeCameraAndSensitivityHasAFloor) {
    GmCamSetSwitch(GM_CAM_SWITCH_FREE, true);
    GmCamSetReverse(true);
    // The reverse must be dropped when it is asked for, not kept for later: back in the follow
    // mode, the look vector is the same with and without the flag.
    GmCamSetSwitch(GM_CAM_SWITCH_FREE, false);
    MathVec3 forward, reverse;
    g_fakeGmCamModes.camera = true;
    MathVec3 p, t;
    FrameAt(&p, &t);
    GmCamGetLookVector(&forward, false);
    GmCamGetLookVector(&reverse, true);
    EXPECT_FLOAT_EQ(forward.x, reverse.x);
    GmCamSetSensitivity(0.0f);
    EXPECT_FLOAT_EQ(GmCamGetSensitivitySetting(), 0.001f);
    // Leaves 1 rather than the floor of 0.001 for tests that run later in the same process.
    GmCamSetSensitivity(1.0f);
}

// Only the vertical part of the look changes sign, 3 to -3. The sideways 2, the leading 4 and the
// zoom's -1 arrive as given.
TEST_F(GmCamFixture, InputReachesTheControllerWithInvertedLook) {
    GmCamSetInvertY(true);
    GmCamLook(4, {2.0f, 3.0f});
    GmCamZoom(-1.0f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"look follow 4 2 -3", "zoom follow -1"}));
    GmCamSetInvertY(false);
}

struct FadeCase {
    float distance;
    std::vector<std::string> calls;
};

// At 65 the character is still fully shown, so nothing is sent. Halfway, at 60, the alpha is 128
// of 255, and at 55 it is 0. The hidden flag goes to 1 only at that end; a half faded character
// still counts as shown.
TEST_F(GmCamFixture, TheOwnCharacterFadesBetween65And55Units) {
    const FadeCase cases[] = {
        {65.0f, {}},
        {60.0f, {"AvSetBaseAlpha(7,128)", "CharCliSetControlledHidden(0)"}},
        {55.0f, {"AvSetBaseAlpha(7,0)", "CharCliSetControlledHidden(1)"}},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.distance);
        // Each case starts from a fully shown character. Without this, what the case before had
        // sent would decide which calls appear.
        GmCamReset();
        GmCamSetAgent(AGENT);
        g_fakeGmCamModes.distance = c.distance;
        Calls();
        MathVec3 p, t;
        FrameAt(&p, &t);
        std::vector<std::string> calls;
        for (const std::string& call : Calls())
            if (call.rfind("Av", 0) == 0 || call.rfind("CharCli", 0) == 0) calls.push_back(call);
        EXPECT_EQ(calls, c.calls);
    }
    // Moving away gives the character back.
    g_fakeGmCamModes.distance = 100.0f;
    Calls();
    MathVec3 p, t;
    FrameAt(&p, &t);
    // The last case left the character hidden at alpha 0, so the way back to 255 is a change and
    // is sent.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"AvSetBaseAlpha(7,255)", "CharCliSetControlledHidden(0)"}));
}

// At 25 units, well inside 55, the character would be hidden. The buff holds that back, and the
// first frame after its removal goes straight to alpha 0.
TEST_F(GmCamFixture, WhileBuff2504IsOnTheCharacterNeverFades) {
    GmCamOnBuffAdded({2504, 0, 31});
    g_fakeGmCamModes.distance = 25.0f;
    Calls();
    MathVec3 p, t;
    FrameAt(&p, &t);
    EXPECT_EQ(Calls(), std::vector<std::string>{});
    // Removal names the buff by its third field, 31, while the controller is told the first, 2504.
    GmCamOnBuffRemoved(31);
    FrameAt(&p, &t);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"buff- follow 2504", "AvSetBaseAlpha(7,0)",
                                                 "CharCliSetControlledHidden(1)"}));
}

// The camera itself remembers the buffs, since a newly created controller has seen none of them.
// It hands them over right after the create, in the order they were added.
TEST_F(GmCamFixture, BuffsReplayToEveryFollowTypeController) {
    GmCamOnBuffAdded({3401, 0, 1});
    GmCamOnBuffAdded({100, 0, 2});
    GmCamOnBuffRemoved(77);  // never added: nothing
    GmCamSetSwitch(GM_CAM_SWITCH_FACING, true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"buff+ follow 3401", "buff+ follow 100", "exit follow",
                                                 "create facing", "buff+ facing 3401", "buff+ facing 100"}));
    GmCamSetSwitch(GM_CAM_SWITCH_ORBIT, true);  // no replay for the orbit
    EXPECT_EQ(Calls(), (std::vector<std::string>{"exit facing", "create orbit"}));
}

TEST_F(GmCamFixture, EscortBuffsTurnTheEscortCameraOnInEscortMissions) {
    GmCamOnBuffAdded({2315, 0, 5});  // not an escort mission
    EXPECT_EQ(GmCamGetMode(), GM_CAM_MODE_FOLLOW);
    g_fakeGmCam.missionId = 687;
    GmCamOnBuffAdded({2410, 0, 6});
    EXPECT_EQ(GmCamGetMode(), GM_CAM_MODE_ESCORT);
    GmCamOnBuffRemoved(6);
    // Buff 5 is still on, but it was added before the mission was set and doesn't hold the escort
    // mode up.
    EXPECT_EQ(GmCamGetMode(), GM_CAM_MODE_FOLLOW);
}

// The same offset on both points shifts the view without turning it. The last check makes sure
// there was a shift at all, as two unmoved points would pass the others.
TEST_F(GmCamFixture, JitterMovesPositionAndTargetAlike) {
    MathVec3 p0, t0, p1, t1;
    FrameAt(&p0, &t0);
    GmCamJitter(10.0f, 1.0f);
    FrameAt(&p1, &t1);
    EXPECT_FLOAT_EQ(p1.x - p0.x, t1.x - t0.x);
    EXPECT_FLOAT_EQ(p1.z - p0.z, t1.z - t0.z);
    EXPECT_NE(p1.x - p0.x, 0.0f);
}

// A cinematic's shake period far below a frame steps the offsets a few times, not once per
// period, and the view stays a view.
TEST_F(GmCamFixture, AShakeFarShorterThanAFrameStaysBounded) {
    MathVec3 p0, t0, p1, t1;
    FrameAt(&p0, &t0);
    // One step per period would mean about 1e29 steps for this 0.1 second frame, and the update
    // would never return.
    GmCamShake(10.0f, 1e-30f, 5.0f);
    FrameAt(&p1, &t1);
    EXPECT_TRUE(std::isfinite(p1.x) && std::isfinite(t1.z));
    EXPECT_FLOAT_EQ(p1.y - p0.y, t1.y - t0.y);
}

// The spawn point's placement stands until the controller reports a camera; a fixed one (the
// session harness's) stands whatever the controller does, across resets.
TEST_F(GmCamFixture, PlacementsStandAsLongAsTheyHold) {
    // Heights grow towards negative z: 80 over a ground at -50 is -130.
    g_fakeGmCam.ground = -50.0f;
    g_fakeGmCamModes.camera = false;
    MathVec3 eye, direction, p, t;
    GmSetCameraSpawn({1000.0f, 2000.0f, 0.0f}, 0.0f, &eye, &direction);
    FrameAt(&p, &t);
    EXPECT_FLOAT_EQ(t.z, -130.0f);  // 80 over the ground
    EXPECT_FLOAT_EQ(t.x, 1000.0f);
    EXPECT_LT(p.x, 1000.0f);
    EXPECT_FLOAT_EQ(p.x, eye.x);
    g_fakeGmCamModes.camera = true;
    FrameAt(&p, &t);
    EXPECT_FLOAT_EQ(t.z, -100.0f);  // the controller's look-at point now

    GmCamPlace({5.0f, 6.0f, -700.0f}, {50.0f, 60.0f, -10.0f}, 0.9f, GM_CAM_PLACE_FIXED);
    GmCamReset();
    GmCamSetAgent(AGENT);
    float fov = 0.0f;
    // The fake controller still reports a camera, which would end a placement of the other kind.
    // At 0.02 seconds the smoothing would cover only a fifth of the way, so the exact values show
    // that a fixed placement isn't eased in.
    GmCamUpdate(0.02f, &p, &t, &fov);
    EXPECT_FLOAT_EQ(p.z, -700.0f);
    EXPECT_FLOAT_EQ(t.x, 50.0f);
    EXPECT_FLOAT_EQ(fov, 0.9f);
    float queried = 0.0f;
    GmCamGetView(&p, &t, &queried);
    EXPECT_FLOAT_EQ(queried, 0.9f);
}
