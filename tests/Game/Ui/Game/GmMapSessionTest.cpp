// The map window in the whole program against the scripted game server
// (tests/support/GameSession.h): its key opens it on the test map (in world 1, whose view it
// streams) over the real clients and the explored grid the server sent, shows the player's
// arrow where the server placed the character, stays over frames with nothing logged as an
// error, and the key closes it again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/GmViewWorldMap.h"
#include "Game/Ui/Game/Map/GmMapWindow.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "TvContentIds.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t AGENT_MSG_VALUE = 0x22;  // {agent, value}: a server value of an agent
constexpr uint32_t CHAR_CONTROL_TAKE = 0x1;
constexpr uint32_t CHAR_MSG_PLAYER_JOINED = 0x59;
constexpr uint32_t CHAR_MSG_EXPLORED_SIZE = 0x8b;  // {width, height, encoded bytes}
constexpr uint32_t KEY_MAP_WINDOW = 182;

uint32_t FindView(uint32_t frame) {
    if (FrameHasClass(frame, GmViewProc)) return frame;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (uint32_t view = FindView(child)) return view;
    return 0;
}

// Game thread: the map window under the game view (0: none), after pressing its key when asked.
uint32_t MapWindow(bool press) {
    const uint32_t view = FindView(IFrame::FrameGetRoot()->msg.m_id);
    if (!view) return 0;
    if (press) {
        const FrameKeyMsg key = {KEY_MAP_WINDOW, 0, 0};
        GmViewKeyCommand(view, &key);
    }
    return FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_MAP_WINDOW);
}

void RunMapWindow() {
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
        // World 1's explored grid, nothing explored yet: 128 cells wide for its 512 satellite
        // texels, no encoded runs.
        ASSERT_TRUE(server.Send(CHAR_MSG_EXPLORED_SIZE, {128u, 64u, 0u}));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitFrames(2));
        bool opened = false;
        ASSERT_TRUE(session.OnGame([&] { opened = MapWindow(true) != 0; }));
        ASSERT_TRUE(opened);
        ASSERT_TRUE(session.WaitFrames(5));
        bool stayed = false;
        MathVec2 arrow{};
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t window = MapWindow(false);
            stayed = window != 0;
            if (window) FrameSendMsg(window, GM_MAP_WINDOW_MSG_GET_ARROW, nullptr, &arrow);
        }));
        EXPECT_TRUE(stayed);
        // The character stands at (-200, -1900): the arrow within a map pixel (96 units) of it.
        EXPECT_NEAR(arrow.x, -200.0f, 96.0f);
        EXPECT_NEAR(arrow.y, -1900.0f, 96.0f);
        bool closed = false;
        ASSERT_TRUE(session.OnGame([&] { MapWindow(true); }));
        ASSERT_TRUE(session.WaitFrames(3));
        ASSERT_TRUE(session.OnGame([&] { closed = MapWindow(false) == 0; }));
        EXPECT_TRUE(closed);
        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

}  // namespace

TEST(GmMapSession, TheMapKeyOpensTheWindowOnTheTestMapWithTheArrowOnThePlayerAndClosesIt) { EXPECT_IN_CHILD(RunMapWindow()); }
