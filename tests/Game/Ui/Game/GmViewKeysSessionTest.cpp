// The game view's developer keys in the whole program against the scripted game server
// (tests/support/GameSession.h), keys posted as SDL events on the game thread: a game master's
// Ctrl+Shift+P shows and hides the path debug model of the test map and Ctrl+Shift+Z sends
// the server its chat command, which the server takes; a player without the privilege gets
// neither, and the server hears no game-master request from him; one sent anyway is refused;
// a privilege granted in the world brings the keys with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/Path/PathInternal.h"
#include "Game/Comm/CommCli.h"
#include "Game/Const/ConstMission.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "TvContentIds.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t PLAYER_FLAG_GAME_MASTER = 0x4;
constexpr uint32_t CHAT_SEND = 0x64;

// Ctrl and Shift held round a key, as a player presses them.
void PressWithCtrlShift(CGameSession& session, SDL_Scancode scancode, SDL_Keycode sym) {
    ASSERT_TRUE(session.OnGame([&] {
        HWindow window = session.Window();
        const uint16_t both = KMOD_LCTRL | KMOD_LSHIFT;
        SdlEvents::Key(window, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, true);
        SdlEvents::Key(window, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, both, true);
        SdlEvents::Key(window, scancode, sym, both, true);
        SdlEvents::Key(window, scancode, sym, both, false);
        SdlEvents::Key(window, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LCTRL, false);
        SdlEvents::Key(window, SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0, false);
    }));
    ASSERT_TRUE(session.WaitFrames(3));
}

bool PathDebugShown(CGameSession& session) {
    bool shown = false;
    EXPECT_TRUE(session.OnGame([&] {
        MapData* map = MapGetCurrent();
        shown = map && map->path && map->path->debugModel;
    }));
    return shown;
}

uint32_t GameMasterCommands(const FakeGameSessionServer& server) {
    uint32_t count = 0;
    for (const FakeGameMessage& m : server.Log())
        if (m.id == CHAT_SEND)
            for (const FakeGameValue& field : m.fields)
                if (field.kind == FakeGameValue::TEXT && field.text == u"/.hotkey 1 4") ++count;
    return count;
}

void RunDeveloperKeys(bool gameMaster) {
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP, 0,
                              gameMaster ? PLAYER_FLAG_GAME_MASTER : 0);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();
        EXPECT_FALSE(PathDebugShown(session));
        PressWithCtrlShift(session, SDL_SCANCODE_P, SDLK_p);
        EXPECT_EQ(PathDebugShown(session), gameMaster);
        PressWithCtrlShift(session, SDL_SCANCODE_P, SDLK_p);
        EXPECT_FALSE(PathDebugShown(session));

        PressWithCtrlShift(session, SDL_SCANCODE_Z, SDLK_z);
        ASSERT_TRUE(server.Sync());
        EXPECT_EQ(GameMasterCommands(server), gameMaster ? 1u : 0u);
        EXPECT_TRUE(server.Refused().empty());
        // The server is the one that holds the privilege: a command a client sends anyway is
        // refused from a player without it.
        ASSERT_TRUE(session.OnGame([] { CommCliSendText(u"/.write", 0); }));
        ASSERT_TRUE(server.Sync());
        EXPECT_EQ(server.Refused().size(), gameMaster ? 0u : 1u);
        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

// The privilege granted in the world, after the view was built: the player's new flags
// register the keys again, so the developer keys act from then on and the server takes their
// command.
void RunPrivilegeGrantedInTheWorld() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP, 0, 0);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();
        PressWithCtrlShift(session, SDL_SCANCODE_P, SDLK_p);
        EXPECT_FALSE(PathDebugShown(session));
        ASSERT_TRUE(server.Send(0x16e, {PLAYER_FLAG_GAME_MASTER}));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitFrames(2));
        PressWithCtrlShift(session, SDL_SCANCODE_P, SDLK_p);
        EXPECT_TRUE(PathDebugShown(session));
        PressWithCtrlShift(session, SDL_SCANCODE_Z, SDLK_z);
        ASSERT_TRUE(server.Sync());
        EXPECT_EQ(GameMasterCommands(server), 1u);
        EXPECT_TRUE(server.Refused().empty());
        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

}  // namespace

TEST(GmViewKeysSession, APrivilegeGrantedInTheWorldBringsTheDeveloperKeys) {
    EXPECT_IN_CHILD(RunPrivilegeGrantedInTheWorld());
}

TEST(GmViewKeysSession, GameMasterKeysActAndTheServerTakesTheirCommand) { EXPECT_IN_CHILD(RunDeveloperKeys(true)); }

TEST(GmViewKeysSession, WithoutThePrivilegeTheKeysDoNothingAndSendNothing) {
    EXPECT_IN_CHILD(RunDeveloperKeys(false));
}
