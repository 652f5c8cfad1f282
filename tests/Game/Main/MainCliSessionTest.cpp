// The whole program in one session against the scripted game server, headless, through the
// real modules (tests/support/GameSession.h): the mission request is answered with an instance
// load of the test map, which loads from the data archive with its terrain, props, zones, path
// and sight, and the ready message goes out; the session then ends by the server closing the
// connection, or by the player closing the game window, each through the normal shutdown.
#include "Game/Main/MainCli.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "TvContentIds.h"
#include "support/GameSession.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t PLAYER_ID = 9;

// A mission whose kind enters a game server (as the mission client's own session test picks).
uint32_t DestinationMission() {
    for (uint32_t m = 0; m < MISSIONS; ++m) {
        uint32_t kind = ConstMissionGetClientData(m)->kind;
        if (kind == 2 || kind == 14 || kind == 18) return m;
    }
    return MISSIONS;
}

// The mission request, its connection and the instance load of the test map, up to the ready
// message; the map is up with each of its parts.
void EnterTheTestMap(CGameSession& session, uint32_t mission) {
    ASSERT_TRUE(session.Login(mission, u"Thorn"));
    FakeGameSessionServer& server = session.Server();
    const float x = 1200.0f, y = 900.0f;
    uint32_t xBits, yBits;
    memcpy(&xBits, &x, 4);
    memcpy(&yBits, &y, 4);
    ASSERT_TRUE(server.Send(0x1a4, {PLAYER_ID, mission, MISSION_MAP_GAME, 2u, 1u, 0u, (uint32_t)TvContent::MAP_TEST_MAP,
                                    xBits, yBits, 0u, 64u, 0u, u"Thorn", FakeGameBytes(std::string(8, '\0'))}));
    ASSERT_TRUE(server.Send(0x199, {PLAYER_ID, mission, MISSION_MAP_GAME, 2u, 1u, 0u}));
    FakeGameMessage sent;
    ASSERT_TRUE(server.RecvId(0x91, &sent));  // the languages: the instance is loaded
    ASSERT_TRUE(server.Send(0x189, {}));
    ASSERT_TRUE(server.RecvId(0x89, &sent));  // ready
    EXPECT_EQ(session.MapLoads(), 1u);

    // A few frames from a camera over the map's middle: its parts come up and update.
    session.SetCamera({{0, -2500, -1800}, {0, 0, -128}, {0, 0, -1}});
    ASSERT_TRUE(session.WaitFrames(5));
    bool whole = false;
    uint32_t missionId = 0, playerId = 0, frames = 0;
    ASSERT_TRUE(session.OnGame([&] {
        MapData* map = MapGetCurrent();
        whole = map && map->terrain && map->props && map->zones && map->path && map->sight && map->environment &&
                map->water && map->sound;
        frames = map ? map->frameCount : 0;
        missionId = MissionCliGetMissionId();
        playerId = MissionCliGetPlayerId();
    }));
    EXPECT_TRUE(whole);
    EXPECT_GT(frames, 0u);
    EXPECT_EQ(missionId, mission);
    EXPECT_EQ(playerId, PLAYER_ID);
}

// How a session ends; each way leaves the program to its normal shutdown.
enum End { END_SERVER_CLOSES, END_PLAYER_QUITS };

void RunSession(End end) {
    CGameSession session(TV_CONTENT_ARCHIVE);
    uint32_t mission = DestinationMission();
    ASSERT_LT(mission, MISSIONS);
    int code = session.Run([&] {
        EnterTheTestMap(session, mission);
        FakeGameSessionServer& server = session.Server();
        if (end == END_SERVER_CLOSES) {
            server.Close();
            // The mission client ends play: no connection, no mission, the played one kept.
            bool connected = true;
            uint32_t now = 0, played = 0;
            for (uint32_t tries = 0; connected && tries < 600 && session.WaitFrames(1); ++tries)
                session.OnGame([&] {
                    connected = MissionCliIsConnected();
                    now = MissionCliGetMissionId();
                    played = MissionCliGetPlayedMissionId();
                });
            EXPECT_FALSE(connected);
            EXPECT_EQ(now, MISSIONS);
            EXPECT_EQ(played, mission);
        }
        // The player closes the game window, as the window manager asks.
        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        // A player still connected logs out: the client closes its end.
        if (end == END_PLAYER_QUITS) {
            EXPECT_TRUE(server.WaitClosed());
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(session.Ended());
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

TEST(MainCliSession, EntersTheTestMapAndEndsWhenTheServerClosesTheConnection) {
    EXPECT_IN_CHILD(RunSession(END_SERVER_CLOSES));
}

TEST(MainCliSession, EntersTheTestMapAndEndsWhenThePlayerQuits) { EXPECT_IN_CHILD(RunSession(END_PLAYER_QUITS)); }

}  // namespace
