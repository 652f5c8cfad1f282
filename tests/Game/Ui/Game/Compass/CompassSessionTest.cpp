// The compass in the whole program against the scripted game server
// (tests/support/GameSession.h) on the test map: a party member's ping the server relays shows
// on the compass, and a click on the middle of the compass's disc pings where the player's
// character stands, reaching the server as a drawing of one knot at the character's map cell.
// With a hero the server gave the player, a click on the hero's flag button and a click on the
// disc place that hero's flag, reaching the server as the hero's flag request; the flags the
// server then reports show on the compass.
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
#include "support/FakeGameServerHeroes.h"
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

// Game thread: a left click at a point of the compass frame (its client units, y upwards).
void ClickOnCompass(CGameSession& session, uint32_t compass, MathVec2 point) {
    MathVec2 at{}, screen{};
    FrameMapPoint(&at, compass, &point, 0);
    FrameGetScreenSize(&screen);
    const float unit = FrameGetPixelUnit();
    // Frame units grow upwards from the bottom; the window's pixels downwards.
    SdlEvents::LeftClick(session.Window(), (int32_t)(at.x / unit), (int32_t)((screen.y - at.y) / unit));
}

// Game thread: the compass frame's size.
MathVec2 CompassSize(uint32_t compass) {
    MathVec2 size{};
    FrameGetPlacement(compass, nullptr, &size, nullptr, nullptr);
    return size;
}

// The disc's square is the frame's top, its side the smaller of the width and the height over
// 1.1; the flag buttons' ring is centred on a square of that side at the frame's bottom.
float DiscSide(MathVec2 size) { return std::min(size.x, size.y / 1.1f); }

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
            const MathVec2 size = CompassSize(compass);
            const float side = DiscSide(size);
            ClickOnCompass(session, compass, {side * 0.5f, size.y - side * 0.5f});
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

constexpr uint32_t PARTY = 3, HERO = 3, HERO_AGENT = 40;
constexpr uint32_t CHAR_SEND_FLAG_HERO = 0x1a;  // {hero agent, x, y, plane}
constexpr uint32_t COMPASS_HERO_ONE = 1;

bool HasFlag(uint32_t compass, uint32_t command) {
    uint32_t placed = 0;
    FrameSendMsg(compass, COMPASS_MSG_HAS_FLAG, (void*)(uintptr_t)command, &placed);
    return placed != 0;
}

// activeFirst: the server brings the hero into the world before its attribute points, which
// the client answers as none until they come (logged once).
void RunCompassHeroFlags(bool activeFirst) {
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
        // Without a hero the compass has no flag buttons; the server's hero brings them.
        ASSERT_TRUE(FakeGameHeroesOwnParty(server, PARTY, GAME_SCENE_PLAYER_ID));
        ASSERT_TRUE(activeFirst
                        ? FakeGameHeroesJoinActiveFirst(server, PARTY, GAME_SCENE_PLAYER_ID, HERO, HERO_AGENT)
                        : FakeGameHeroesJoin(server, PARTY, GAME_SCENE_PLAYER_ID, HERO, HERO_AGENT));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitFrames(3));

        // The first hero's button, on the ring below the disc, then the disc's middle: the
        // flag drag the button started drops there, where the character stands.
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t compass = Compass();
            ASSERT_NE(compass, 0u);
            const float side = DiscSide(CompassSize(compass));
            const float ring = 0.42f * side;
            ClickOnCompass(session, compass, {side * 0.5f - 0.1f * ring, side * 0.5f - ring * std::sqrt(0.99f)});
        }));
        ASSERT_TRUE(session.WaitFrames(3));
        uint32_t mode = 8;
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t compass = Compass();
            FrameSendMsg(compass, COMPASS_MSG_GET_FLAG_MODE, nullptr, &mode);
            if (mode != COMPASS_HERO_ONE) return;
            const MathVec2 size = CompassSize(compass);
            const float side = DiscSide(size);
            ClickOnCompass(session, compass, {side * 0.5f, size.y - side * 0.5f});
        }));
        ASSERT_EQ(mode, COMPASS_HERO_ONE) << "the hero's flag button did not take the click";
        FakeGameMessage sent;
        ASSERT_TRUE(server.RecvId(CHAR_SEND_FLAG_HERO, &sent)) << "the hero's flag never reached the server";
        ASSERT_EQ(sent.fields.size(), 4u) << FakeGameDescribe(sent.fields);
        EXPECT_EQ(sent.U32(0), HERO_AGENT);
        // Within a pixel or two of the character: the click lands on whole pixels.
        EXPECT_NEAR(sent.Float(1), PLAYER_X, 120.0f);
        EXPECT_NEAR(sent.Float(2), PLAYER_Y, 120.0f);
        EXPECT_EQ(sent.U32(3), 0u);

        // The server moves the hero there and then the whole party: both flags show.
        uint32_t before = 0, hero = 0, party = 0;
        bool heroPlaced = false, partyPlaced = true;
        ASSERT_TRUE(session.OnGame([&] {
            before = Marks(Compass());
            heroPlaced = HasFlag(Compass(), COMPASS_HERO_ONE);
            partyPlaced = HasFlag(Compass(), 0);
        }));
        EXPECT_FALSE(heroPlaced);
        EXPECT_FALSE(partyPlaced);
        ASSERT_TRUE(FakeGameHeroesFlag(server, HERO_AGENT, sent.Float(1), sent.Float(2)));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitFrames(3));
        ASSERT_TRUE(session.OnGame([&] {
            hero = Marks(Compass());
            heroPlaced = HasFlag(Compass(), COMPASS_HERO_ONE);
        }));
        EXPECT_EQ(hero, before + 1) << "the hero's flag did not show";
        EXPECT_TRUE(heroPlaced);
        ASSERT_TRUE(FakeGameHeroesPartyFlag(server, PLAYER_X + 500.0f, PLAYER_Y));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitFrames(3));
        ASSERT_TRUE(session.OnGame([&] {
            party = Marks(Compass());
            partyPlaced = HasFlag(Compass(), 0);
        }));
        EXPECT_EQ(party, hero + 1) << "the party's flag did not show";
        EXPECT_TRUE(partyPlaced);

        // Placing a flag draws nothing: no stroke went out with the drop's click.
        ASSERT_TRUE(server.Sync());
        for (const FakeGameMessage& m : server.Log()) EXPECT_NE(m.id, CHAR_SEND_DRAWING);

        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    // Only the points asked before they came are logged, and once.
    const std::vector<std::string> errors = session.ErrorLines();
    ASSERT_EQ(errors.size(), activeFirst ? 1u : 0u) << testing::PrintToString(errors);
    if (activeFirst) {
        EXPECT_NE(errors[0].find("agent " + std::to_string(HERO_AGENT) + " asked before its attribute state"),
                  std::string::npos)
            << errors[0];
    }
}

}  // namespace

TEST(CompassSession, PingsGoBothWaysBetweenTheCompassAndTheServer) { EXPECT_IN_CHILD(RunCompassPings()); }
TEST(CompassSession, AHeroFlagPlacedOnTheCompassReachesTheServerAndItsFlagsShow) {
    EXPECT_IN_CHILD(RunCompassHeroFlags(false));
}
TEST(CompassSession, AHeroBroughtInBeforeItsAttributePointsStillGetsItsFlag) {
    EXPECT_IN_CHILD(RunCompassHeroFlags(true));
}
