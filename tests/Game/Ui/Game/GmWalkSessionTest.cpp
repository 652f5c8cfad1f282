// Walking in the whole program against the scripted game server (tests/support/GameSession.h),
// the key posted as an SDL event on the game thread: the server hands the player control of
// the character, holding W walks it across the test map, its move requests reach the server,
// and the camera that follows it stays above the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Map/MapPath.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/GmCam.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "TvContentIds.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t AGENT_MSG_VALUE = 0x22;     // {agent, value}: a server value of an agent
constexpr uint32_t CHAR_CONTROL_TAKE = 0x1;    // the value that hands the player the agent
constexpr uint32_t CHAR_MSG_MOVE_DIRECTION = 0x3d;
constexpr uint32_t CHAR_MSG_PLAYER_JOINED = 0x59;  // {player, agent, look, ..., name}

struct Seen {
    uint32_t agent = 0;
    float position[3] = {};
    MathVec3 camera = {};
    float ground = 0.0f;
};

Seen Look(CGameSession& session) {
    Seen seen;
    EXPECT_TRUE(session.OnGame([&] {
        seen.agent = CharCliAgentGetControlled();
        if (AvValidate(seen.agent)) AvGetPosition(seen.agent, seen.position);
        MathVec3 target;
        float fov = 0.0f;
        GmCamGetView(&seen.camera, &target, &fov);
        seen.ground = MapQueryAltitudeAt(MapPoint{seen.camera.x, seen.camera.y, 0, 0}, 0.0f);
    }));
    return seen;
}

uint32_t MoveRequests(const FakeGameSessionServer& server) {
    uint32_t count = 0;
    for (const FakeGameMessage& m : server.Log()) count += m.id == CHAR_MSG_MOVE_DIRECTION;
    return count;
}

void RunWalk() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
        if (testing::Test::HasFatalFailure()) return;
        GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();
        ASSERT_TRUE(server.Send(CHAR_MSG_PLAYER_JOINED, {GAME_SCENE_PLAYER_ID, GAME_SCENE_PLAYER_AGENT, 0u, 0u, 0u, 0u, u"Thorn"}));
        ASSERT_TRUE(server.Send(AGENT_MSG_VALUE, {GAME_SCENE_PLAYER_AGENT, CHAR_CONTROL_TAKE}));
        ASSERT_TRUE(session.OnGame([&] { session.FreeCamera(); }));
        ASSERT_TRUE(session.WaitFrames(10));
        const Seen before = Look(session);
        ASSERT_EQ(before.agent, GAME_SCENE_PLAYER_AGENT);

        ASSERT_TRUE(session.OnGame([&] { SdlEvents::Key(session.Window(), SDL_SCANCODE_W, SDLK_w, 0, true); }));
        // The character walks on the real clock, and on a heavily loaded machine 90 frames
        // were seen to cover only a few units: after them the walk is awaited by its distance,
        // the server's clock ticking meanwhile (past a few seconds ahead of it, the walk stands).
        ASSERT_TRUE(session.WaitFrames(90));
        EXPECT_TRUE(GameSceneTickUntil(session, [&] {
            float now[3] = {};
            if (AvValidate(before.agent)) AvGetPosition(before.agent, now);
            return std::hypot(now[0] - before.position[0], now[1] - before.position[1]) > 20.0f;
        }));
        const Seen walking = Look(session);
        ASSERT_TRUE(session.OnGame([&] { SdlEvents::Key(session.Window(), SDL_SCANCODE_W, SDLK_w, 0, false); }));
        ASSERT_TRUE(session.WaitFrames(3));

        ASSERT_TRUE(server.Sync());
        EXPECT_GE(MoveRequests(server), 1u);
        EXPECT_GT(std::hypot(walking.position[0] - before.position[0], walking.position[1] - before.position[1]), 20.0f);
        // z points down: a camera above the ground has the smaller z.
        for (const Seen& seen : {before, walking}) EXPECT_LT(seen.camera.z, seen.ground);

        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

}  // namespace

TEST(GmWalkSession, HoldingForwardWalksTheCharacterAndTheCameraFollowsAboveGround) { EXPECT_IN_CHILD(RunWalk()); }
