#include <cmath>

#include "CiCliTestWorld.h"

// The cinematic camera through the game camera's frame call: yaw turns, fields of view,
// look-at keys on positions and characters, and what the camera does with odd values.

namespace {

using CiCliCameraTest = CiCliWorld;

constexpr float DEG = 3.1415927f / 180;

float Yaw(const CiCamera& c) { return std::atan2(c.position[1] - c.lookAt[1], c.position[0] - c.lookAt[0]); }

// An angle key: distance, yaw and pitch in degrees, flag byte.
void Angle(CiScriptBytes& s, uint32_t ms, int yaw, uint8_t flag) {
    s.Stmt(23, 1, ms).U16(100).U16((uint16_t)(int16_t)yaw).U8(0).U8(flag);
}

TEST_F(CiCliCameraTest, YawTurnsTheShorterWayOrTheWayItsKeySays) {
    struct Case {
        const char* name;
        int from, to;
        uint8_t flag;
        float middle;  // yaw at half time, degrees
    };
    const Case cases[] = {
        {"170 to -170 through 180", 170, -170, 1, 180},
        {"10 to -10 turning up", 10, -10, 4 | 1, 180},
        {"10 to -10 the short way", 10, -10, 1, 0},
        {"-10 to 10 turning down", -10, 10, 2 | 1, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CiScriptBytes s(0);
        Angle(s, 0, c.from, 0);
        Angle(s, 1000, c.to, c.flag);
        Start(s);
        CiCamera half = Frame(0.5f);
        EXPECT_NEAR(std::cos(Yaw(half) - c.middle * DEG), 1.0, 1e-4) << Yaw(half) / DEG;
        CiCamera end = Frame(0.5f);
        EXPECT_NEAR(std::cos(Yaw(end) - c.to * DEG), 1.0, 1e-4);
        EXPECT_NEAR(std::hypot(end.position[0], end.position[1]), 100, 1e-3);
        CiCliReset();
    }
}

TEST_F(CiCliCameraTest, AFieldOfViewOutsideItsRangeIsTheDefault) {
    struct Case {
        int degrees;
        float fov;
    };
    const Case cases[] = {{20, 1.308997f}, {-20, 1.308997f}, {45, 45 * DEG}, {127, 127 * DEG}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        CiScriptBytes s(0);
        s.Stmt(25, 1, 0).U8((uint8_t)(int8_t)c.degrees).U8(0);
        Start(s);
        EXPECT_NEAR(Frame(0.1f).fov, c.fov, 1e-5);
        CiCliReset();
    }
}

TEST_F(CiCliCameraTest, TheStartAngleAndLookAtComeFromTheGameCamera) {
    g_fakeCi.cameraPosition[0] = 10;
    g_fakeCi.cameraPosition[1] = 30;
    g_fakeCi.cameraPosition[2] = -40;
    g_fakeCi.cameraLookAt[0] = 10;
    g_fakeCi.cameraLookAt[1] = 0;
    g_fakeCi.cameraLookAt[2] = 0;
    CiScriptBytes s(0);
    Angle(s, 0, 0, 0);
    s.Stmt(24, 1, 500).U8(1);  // back to the start angle
    Start(s);
    CiCamera camera = Frame(1.0f);
    EXPECT_NEAR(camera.position[0], 10, 1e-3);
    EXPECT_NEAR(camera.position[1], 30, 1e-3);
    EXPECT_NEAR(camera.position[2], -40, 1e-3);
    EXPECT_EQ(camera.fov, 1.308997f);
}

TEST_F(CiCliCameraTest, LookAtKeysFollowPositionsAndCharacters) {
    g_fakeCi.agents[30] = FakeCiAgent{{100, 200, 0}, 80};
    CiScriptBytes s(0);
    s.Position(2, 50, 60, 70);
    s.Stmt(30, 1, 0).U8(2).U8(0);           // position token 2
    s.Stmt(33, 1, 1000).U8(7);              // track character token 7 from 1 s
    s.Stmt(29, 1, 3000).U8(8).U8(1);        // follow token 8 (no view yet), interpolating
    Load(s);
    CiCliOnBindCharacter(7, 30, u"Di");
    CiCliOnBindCharacter(8, 31, u"Ed");
    CiCliOnStartScript();
    CiCliOnPlayTrack(1);
    CiCamera a = Frame(0.5f);
    EXPECT_EQ(a.lookAt[0], 50);
    EXPECT_EQ(a.lookAt[2], 70);
    CiCamera b = Frame(1.0f);
    EXPECT_EQ(b.lookAt[0], 100);
    EXPECT_EQ(b.lookAt[2], -60);  // raised by three quarters of the height
    // The tracked character moves: the look-at goes with it every frame.
    g_fakeCi.agents[30].position[0] = 150;
    EXPECT_EQ(Frame(0.5f).lookAt[0], 150);
    // The next key's character has no view: the look-at holds where it is (the tracked key
    // holds), and stays at the current point once that key is due.
    CiCamera d = Frame(1.5f);
    EXPECT_EQ(d.lookAt[0], 150);
    EXPECT_EQ(d.flags & 2, 0u);
}

TEST_F(CiCliCameraTest, AFollowedCharacterIsResolvedAgainWhileTheCameraMovesTowardsIt) {
    g_fakeCi.agents[30] = FakeCiAgent{{100, 0, 0}, 0};
    CiScriptBytes s(0);
    s.Position(2, 0, 0, 0);
    s.Stmt(30, 1, 0).U8(2).U8(0);
    s.Stmt(29, 1, 1000).U8(7).U8(1);
    Load(s);
    CiCliOnBindCharacter(7, 30, u"Di");
    CiCliOnStartScript();
    CiCliOnPlayTrack(1);
    CiCamera a = Frame(0.5f);
    EXPECT_NEAR(a.lookAt[0], 50, 1e-3);
    EXPECT_EQ(a.flags & 2, 2u);
    g_fakeCi.agents[30].position[0] = 200;
    EXPECT_NEAR(Frame(0.25f).lookAt[0], 150, 1e-3);
}

TEST_F(CiCliCameraTest, OddCamerasAreLoggedAndGivenADirection) {
    struct Case {
        const char* name;
        bool answers;
        float position[3];
        const char* logged;
        float expected[3];  // the camera position of the first frame
    };
    const Case cases[] = {
        {"no answer", false, {0, 0, 0}, "2 Cinematic camera: the game camera did not answer; starting at the origin",
         {1, 0, 0}},
        {"on the look-at point", true, {0, 0, 0}, "2 Cinematic Camera: mission=880, t=0.25", {1, 0, 0}},
        {"straight above", true, {0, 0, -50}, nullptr, {0, 0, -50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.Take();
        g_fakeCi.cameraAnswers = c.answers;
        for (int i = 0; i < 3; ++i) {
            g_fakeCi.cameraPosition[i] = c.position[i];
            g_fakeCi.cameraLookAt[i] = 0;
        }
        Load(CiScriptBytes(0).Stmt(1, 1, 5000).U32(0));
        CiCliOnStartScript();
        CiCliOnPlayTrack(1);
        CiCamera camera = Frame(0.25f);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(camera.position[i], c.expected[i], 1e-4) << i;
        if (c.logged) {
            EXPECT_TRUE(m_log.Contains(c.logged));
        }
        CiCliReset();
    }
}

TEST_F(CiCliCameraTest, AStopReturnsTheCameraAndEndsOnTheNextFrame) {
    CiScriptBytes s(0);
    Angle(s, 0, 90, 0);
    s.Stmt(1, 1, 9000).U32(0);
    Start(s);
    EXPECT_NEAR(Yaw(Frame(0.1f)), 90 * DEG, 1e-4);
    CallLogTake();
    CiCliOnCameraStop();
    CiCamera camera = Frame(0.1f);
    EXPECT_EQ(camera.flags & 1, 1u);
    EXPECT_NEAR(camera.position[0], 100, 1e-3);
    EXPECT_EQ(CiCliIsActive(), 0u);
}

}  // namespace
