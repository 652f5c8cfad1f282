// The compass in the whole program against the scripted game server
// (tests/support/GameSession.h) on the test map: a party member's ping the server relays shows
// on the compass, and a click on the middle of the compass's disc pings where the player's
// character stands, reaching the server as a drawing of one knot at the character's map cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/Compass/Compass.h"
#include "Game/Ui/Game/GmView.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "TvContentIds.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t AGENT_MSG_VALUE = 0x22;  // {agent, value}: a server value of an agent
constexpr uint32_t CHAR_CONTROL_TAKE = 0x1;
constexpr uint32_t CHAR_MSG_PLAYER_JOINED = 0x59;
constexpr uint32_t CHAR_MSG_PING = 0x92;        // {y << 16 | x in cells of 96 units, colour}
constexpr uint32_t CHAR_SEND_DRAWING = 0x2b;    // {stroke, packed knots}
constexpr uint32_t COMPASS_LAYER_MARKS = 8;     // pings' waves and dots, flags
constexpr float CELL = 96.0f;
constexpr float PLAYER_X = -200.0f, PLAYER_Y = -1900.0f;  // where the scene puts the character

uint32_t FindUnder(uint32_t frame, FrameProc proc) {
    if (FrameHasClass(frame, proc)) return frame;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (uint32_t found = FindUnder(child, proc)) return found;
    return 0;
}

// Game thread: the compass of the game view (0: none).
uint32_t Compass() {
    const uint32_t view = FindUnder(IFrame::FrameGetRoot()->msg.m_id, GmViewProc);
    return view ? FindUnder(view, CompassProc) : 0;
}

uint32_t Marks(uint32_t compass) {
    Frame* frame = IFrame::FrameFromId(compass);
    return IFrame::FrameContentLayerCount(frame) > COMPASS_LAYER_MARKS
               ? IFrame::FrameContentLayer(frame, COMPASS_LAYER_MARKS).Count()
               : 0;
}

void RunCompassPings() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP, 0, 0);
        if (testing::Test::HasFatalFailure()) return;
        GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();
        ASSERT_TRUE(server.Send(CHAR_MSG_PLAYER_JOINED,
                                {GAME_SCENE_PLAYER_ID, GAME_SCENE_PLAYER_AGENT, 0u, 0u, 0u, 0u, u"Thorn"}));
        ASSERT_TRUE(server.Send(AGENT_MSG_VALUE, {GAME_SCENE_PLAYER_AGENT, CHAR_CONTROL_TAKE}));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitFrames(3));

        // A ping three cells east of the character: its wave and its dot show.
        uint32_t before = 0, after = 0;
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t compass = Compass();
            before = compass ? Marks(compass) : 99;
        }));
        const int32_t cellX = (int32_t)std::floor(PLAYER_X / CELL) + 3, cellY = (int32_t)std::floor(PLAYER_Y / CELL);
        const uint32_t packed = (uint32_t)cellY << 16 | ((uint32_t)cellX & 0xFFFF);
        ASSERT_TRUE(server.Send(CHAR_MSG_PING, {packed, 0xFFFF3030u}));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitFrames(3));
        ASSERT_TRUE(session.OnGame([&] { after = Marks(Compass()); }));
        EXPECT_EQ(after, before + 2) << "the relayed ping did not show";

        // A click in the disc's middle: the compass centres on the character, so the ping it
        // sends names the character's cell.
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t compass = Compass();
            ASSERT_NE(compass, 0u);
            MathVec2 size{};
            FrameGetPlacement(compass, nullptr, &size, nullptr, nullptr);
            // The disc's square is the frame's top, its side the smaller of the width and the
            // height over 1.1.
            const float side = std::min(size.x, size.y / 1.1f);
            const MathVec2 middle = {side * 0.5f, size.y - side * 0.5f};
            MathVec2 at{}, screen{};
            FrameMapPoint(&at, compass, &middle, 0);
            FrameGetScreenSize(&screen);
            const float unit = FrameGetPixelUnit();
            // Frame units grow upwards from the bottom; the window's pixels downwards.
            SdlEvents::LeftClick(session.Window(), (int32_t)(at.x / unit), (int32_t)((screen.y - at.y) / unit));
        }));
        FakeGameMessage sent;
        ASSERT_TRUE(server.RecvId(CHAR_SEND_DRAWING, &sent)) << "the compass's ping never reached the server";
        ASSERT_EQ(sent.fields.size(), 2u) << FakeGameDescribe(sent.fields);
        ASSERT_EQ(sent.fields[1].bytes.size(), 4u) << "not one knot: " << FakeGameDescribe(sent.fields);
        const uint8_t* b = (const uint8_t*)sent.fields[1].bytes.data();
        const uint32_t knot = b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
        // Within a cell of the character's: the click lands on whole pixels.
        EXPECT_NEAR((int16_t)(knot & 0xFFFF), PLAYER_X / CELL, 1.5f);
        EXPECT_NEAR((int16_t)(knot >> 16), PLAYER_Y / CELL, 1.5f);

        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

}  // namespace

TEST(CompassSession, PingsGoBothWaysBetweenTheCompassAndTheServer) { EXPECT_IN_CHILD(RunCompassPings()); }
