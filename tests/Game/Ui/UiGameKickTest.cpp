#include "Game/Ui/UiGame.h"

#include <gtest/gtest.h>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiLanguage.h"
#include "Game/Ui/UiStartRecord.h"
#include "support/FakeGameServer.h"
#include "support/InChild.h"
#include "support/fakes/FakeAppEvents.h"

// The game root on the real mission and network clients against the scripted game server:
// refusals of the game connection (kicks) and its ends reach the screens as the mission
// client reports them, and the reconnect record the server started decides whether the
// player is offered to go back in.

namespace {

const uint8_t KEY[16] = {0x4b, 1, 2, 3};
const uint8_t OTHER_KEY[16] = {0x4f, 9};

uint32_t DestinationMission() {
    for (uint32_t m = 0; m < MISSIONS; ++m) {
        uint32_t kind = ConstMissionGetClientData(m)->kind;
        if (kind == 2 || kind == 14 || kind == 18) return m;
    }
    return MISSIONS;
}

// The game's start as far as the game root needs it, and the game root.
struct Session {
    FakeGameServer server;
    UiStartRecord start = {};
    uint32_t game = 0;
    Session() {
        FrameTestCoreStart();
        UiLanguageRegisterTextFiles();  // the error boxes' texts (the files are missing: empty texts)
        PrSetMappingProc(UiPrefGetValueTable);
        PrInitialize();
        MissionCliStartup();
        UiContextCreate();
        MissionCliSetCharacter(KEY);
        MissionCliSetCharacterName(u"Thorn");
        UiStartKeepRecord(&start);
        Open();
    }
    ~Session() {
        FrameDestroy(game);
        UiContextDestroy();
        MissionCliShutdown();
        FrameTestCoreStop();
    }
    void Open() {
        if (game) FrameDestroy(game);
        game = FrameCreate(0, FRAME_STYLE_FILL, 2, UiGameProc, nullptr, u"Game");
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(game, code); }
    // The server plays the character in an instance that can be rejoined and starts the
    // reconnect cycle: the record names the character.
    bool Rejoinable() {
        uint32_t mission = DestinationMission();
        const uint8_t data[16] = {};
        MissionCliRequestMission(mission, data);
        return mission < MISSIONS && server.AcceptPlay(mission) && server.Send(0x18e, {}) && server.Sync() &&
               MissionCliReconnectRecordMatches(KEY);
    }
    // The server refuses the game connection with `reason`.
    void Refuse(uint32_t reason) {
        NetGameConnectResult refused = {};
        refused.error = reason;
        server.InjectResult(NET_RESULT_GAME_CONNECT, refused);
        EXPECT_TRUE(FakeAppWaitFor(NET_RESULT_GAME_CONNECT));
    }
    void Lose(uint32_t reason) {
        server.InjectResult(NET_RESULT_GAME_LOST, reason);
        EXPECT_TRUE(FakeAppWaitFor(NET_RESULT_GAME_LOST));
    }
};

}  // namespace

// Reasons 5 and 187 offer the way back while the record names the character played; with
// the record of another character it goes, and the kick is shown.
TEST(UiGameKick, RejoinWhileTheRecordNamesTheCharacter) {
    EXPECT_IN_CHILD({
        Session s;
        ASSERT_TRUE(s.Rejoinable());
        s.Refuse(5);
        EXPECT_TRUE(s.Child(UI_GAME_CHILD_RECONNECT));
        EXPECT_FALSE(s.Child(UI_GAME_CHILD_ERROR_KICK));
        EXPECT_TRUE(MissionCliReconnectRecordMatches(KEY));

        s.Open();
        MissionCliSetCharacter(OTHER_KEY);
        s.Refuse(187);
        EXPECT_FALSE(s.Child(UI_GAME_CHILD_RECONNECT));
        EXPECT_TRUE(s.Child(UI_GAME_CHILD_ERROR_KICK));
        EXPECT_FALSE(MissionCliReconnectRecordMatches(KEY));  // deleted
    });
}

// The other reasons: 0 is a connection made; 1 goes back to login; 106 and 116 open the
// account edit with its error box; any other shows the kick's error box.
TEST(UiGameKick, ReasonsWithoutARecord) {
    EXPECT_IN_CHILD({
        Session s;
        const struct {
            uint32_t reason;
            uint32_t child;  // the child that shows it; 0: none
            bool newPregame;
        } cases[] = {
            {0, 0, false},
            {1, 0, true},
            {106, UI_GAME_CHILD_ERROR_ACCOUNT, false},
            {116, UI_GAME_CHILD_ERROR_ACCOUNT, false},
            {33, UI_GAME_CHILD_ERROR_KICK, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.reason);
            s.Open();
            uint32_t pregame = s.Child(UI_GAME_CHILD_PREGAME);
            s.Refuse(c.reason);
            EXPECT_EQ(s.Child(UI_GAME_CHILD_PREGAME) != pregame, c.newPregame);
            for (uint32_t code : {UI_GAME_CHILD_ERROR_ACCOUNT, UI_GAME_CHILD_ERROR_KICK, UI_GAME_CHILD_RECONNECT})
                EXPECT_EQ(s.Child(code) != 0, code == c.child) << code;
            EXPECT_EQ(s.Child(UI_GAME_CHILD_ACCOUNT_EDIT) != 0, c.child == UI_GAME_CHILD_ERROR_ACCOUNT);
        }
    });
}

// A lost connection with the record kept offers the way back; a connection ended without a
// reason goes back to the character list, with no error box.
TEST(UiGameKick, Disconnects) {
    EXPECT_IN_CHILD({
        Session s;
        ASSERT_TRUE(s.Rejoinable());
        s.Lose(NET_ERROR_CONNECTION_LOST);
        EXPECT_TRUE(s.Child(UI_GAME_CHILD_RECONNECT));
        EXPECT_TRUE(s.Child(UI_GAME_CHILD_ERROR_DISCONNECT));

        s.Open();
        uint32_t pregame = s.Child(UI_GAME_CHILD_PREGAME);
        s.Lose(0);
        EXPECT_NE(s.Child(UI_GAME_CHILD_PREGAME), pregame);
        EXPECT_FALSE(s.Child(UI_GAME_CHILD_RECONNECT));
        EXPECT_FALSE(s.Child(UI_GAME_CHILD_ERROR_DISCONNECT));
    });
}
