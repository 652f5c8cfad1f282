#include "Game/Ui/UiGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiScreens.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The game root under the harness's root, with its screens' least bodies.

namespace {

struct GameRoot {
    CFrameDriverHarness h;
    uint32_t game = 0;
    explicit GameRoot(const UiStartRecord& start = {}) {
        FakeUiRegisterTextFilesOnce();  // the loading screen's map name and status lines are coded texts
        // The UI's start makes the contexts before the game root, as the game view needs them.
        UiContextCreate();
        UiStartKeepRecord(&start);
        game = FrameCreate(0, FRAME_STYLE_FILL, 2, UiGameProc, nullptr, u"Game");
    }
    ~GameRoot() {
        FrameDestroy(game);
        UiContextDestroy();
    }
    uint32_t Add(uint32_t code) { return FrameCreate(game, 0, code, CFrameHarness::Proc(0), nullptr, nullptr); }
    void Leave(uint32_t leaving, uint32_t toSelect) {
        uint32_t words[2] = {leaving, toSelect};
        FrameBroadcastMsg(UI_MSG_GAME_LEAVE, words, nullptr);
    }
};

}  // namespace

TEST(UiGame, StateFollowsTheChildren) {
    GameRoot g;
    EXPECT_EQ(UiGetState(), (uint32_t)UI_STATE_LOGIN);  // the pre-game's login screen
    uint32_t loading = g.Add(UI_GAME_CHILD_LOADING);
    EXPECT_EQ(UiGetState(), (uint32_t)UI_STATE_LOADING);
    uint32_t view = g.Add(UI_GAME_CHILD_VIEW);
    EXPECT_EQ(UiGetState(), (uint32_t)UI_STATE_GAME);  // the view beside the loading screen
    g.Leave(1, 1);
    EXPECT_EQ(UiGetState(), (uint32_t)UI_STATE_GAME_LEAVING);
    EXPECT_EQ(UiGameGetFlags() & (UI_GAME_FLAG_LEAVING | UI_GAME_FLAG_TO_LOGIN), UI_GAME_FLAG_LEAVING);
    g.Leave(1, 0);
    EXPECT_EQ(UiGameGetFlags() & (UI_GAME_FLAG_LEAVING | UI_GAME_FLAG_TO_LOGIN),
              UI_GAME_FLAG_LEAVING | UI_GAME_FLAG_TO_LOGIN);
    // A view on its way out counts no longer.
    uint32_t seen = 99;
    g.h.Frames().On(0, FRAME_MSG_DESTROY, [&](const FrameMsgHdr* hdr, void*, void*) {
        if (hdr->frameId == view) seen = UiGetState();
    });
    FrameDestroy(view);
    EXPECT_EQ(seen, (uint32_t)UI_STATE_LOADING);
    g.Add(UI_GAME_CHILD_STORE);
    EXPECT_EQ(UiGetState(), (uint32_t)UI_STATE_STORE);
    g.Add(UI_GAME_CHILD_CHAR_CREATE);
    EXPECT_EQ(UiGetState(), (uint32_t)UI_STATE_CHAR_CREATE);
    FrameDestroy(loading);
}

TEST(UiGame, NoGameRootNoState) {
    CFrameDriverHarness h;
    EXPECT_EQ(UiGetState(), (uint32_t)UI_STATE_NONE);
}

// The view takes over from the loading screen; a report without one (or a second one) is the
// server's order of messages: logged, and nothing changes.
TEST(UiGame, ViewReadyNeedsTheLoadingScreen) {
    GameRoot g;
    CLogCapture log;
    FrameBroadcastMsg(UI_MSG_VIEW_READY, nullptr, nullptr);
    EXPECT_FALSE(FrameGetChild(g.game, UI_GAME_CHILD_VIEW));
    EXPECT_TRUE(log.Contains("no load screen"));
    uint32_t words[3] = {1, 2, 3};
    FrameBroadcastMsg(UI_MSG_MAP_LOAD_BEGIN, words, nullptr);
    EXPECT_EQ(UiGetState(), (uint32_t)UI_STATE_LOADING);
    EXPECT_FALSE(FrameGetChild(g.game, UI_GAME_CHILD_PREGAME));
    FrameBroadcastMsg(UI_MSG_VIEW_READY, nullptr, nullptr);
    EXPECT_EQ(UiGetState(), (uint32_t)UI_STATE_GAME);
    uint32_t view = FrameGetChild(g.game, UI_GAME_CHILD_VIEW);
    FrameBroadcastMsg(UI_MSG_VIEW_READY, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(g.game, UI_GAME_CHILD_VIEW), view);
    FrameBroadcastMsg(UI_MSG_VIEW_READY_AGAIN, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(g.game, UI_GAME_CHILD_VIEW), view);
}

// The mission client's map load reaches the game root's map; its connect flags say whether
// the game view needs the loading screen; the map goes with the game root.
TEST(UiGame, MapLoadKeepsItsConnectFlagsAndTheMapGoesWithTheRoot) {
    struct Case {
        uint32_t spawn;
        bool view;
    } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spawn);
        GameRoot g;
        CLogCapture log;
        CallLogTake();
        uint32_t result = 0;
        MissionCliMapLoad load = {u"ab", 0, 0, 0, 0, 0.0f, c.spawn, &result};
        FrameBroadcastMsg(MISSION_NOTIFY_MAP_LOAD, &load, nullptr);
        EXPECT_EQ(result, 1u);
        // The game is left before every map: the previews' local player and the last map go.
        EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"DownloadMode(4)", "CpsSetLocalPlayer(0)", "MapRelease",
                                                           "MapLoad(" + std::to_string(c.spawn) + ")"}));
        // Bit 0: entered without a loading screen, so the view may take over at once.
        FrameBroadcastMsg(UI_MSG_VIEW_READY, nullptr, nullptr);
        EXPECT_EQ(FrameGetChild(g.game, UI_GAME_CHILD_VIEW) != 0, c.view);
        EXPECT_EQ(log.Contains("no load screen"), !c.view);
        FrameDestroy(g.game);
        std::vector<std::string> calls = CallLogTake();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "MapRelease"), 1);
    }
}

// The loading screen fades out when the world is ready: on the view's hand-over, or, for a
// map entered without it (connect flag bit 0), when the cinematic start says the world is up.
TEST(UiGame, TheLoadingScreenClosesWhenTheWorldIsReady) {
    for (uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        GameRoot g;
        uint32_t words[3] = {2, 0, 0};
        FrameBroadcastMsg(UI_MSG_MAP_LOAD_BEGIN, words, nullptr);
        ASSERT_NE(FrameGetChild(g.game, UI_GAME_CHILD_LOADING), 0u);
        uint32_t result = 0;
        MissionCliMapLoad load = {u"ab", 0, 0, 0, 0, 0.0f, flags, &result};
        FrameBroadcastMsg(MISSION_NOTIFY_MAP_LOAD, &load, nullptr);
        FrameBroadcastMsg(UI_MSG_CINEMATIC_START, nullptr, nullptr);
        for (int i = 0; i < 20; ++i) g.h.Run(100);
        EXPECT_EQ(FrameGetChild(g.game, UI_GAME_CHILD_LOADING) == 0, flags == 1);
        FrameBroadcastMsg(UI_MSG_VIEW_READY, nullptr, nullptr);
        EXPECT_NE(FrameGetChild(g.game, UI_GAME_CHILD_VIEW), 0u);
        for (int i = 0; i < 20; ++i) g.h.Run(100);
        EXPECT_EQ(FrameGetChild(g.game, UI_GAME_CHILD_LOADING), 0u);
    }
}

// The start record's password goes to the pre-game's automatic login and is wiped then.
TEST(UiGame, PasswordIsWipedOnceHandedOn) {
    UiStartRecord start = {};
    StrCopy(start.email, u"ann@example.com", 256);
    StrCopy(start.password, u"secret", 256);
    StrCopy(start.characterName, u"Ann", 20);
    GameRoot g(start);
    EXPECT_EQ(UiGetStartRecord()->password[0], 0);
    EXPECT_EQ(std::u16string(UiGetStartRecord()->email), u"ann@example.com");
}

// The friend list listens while the game root lives.
TEST(UiGame, FriendListFollowsTheGameRoot) {
    GameRoot g;
    std::vector<std::string> calls = CallLogTake();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "FriendGameEntered"), 1);
    FrameDestroy(g.game);
    calls = CallLogTake();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "FriendGameLeft"), 1);
}

// Entering an outpost stores its district; a language or territory past the game's tables
// (a server's value) is logged and stores nothing.
TEST(UiGame, OutpostDistrictIsStoredWithinTheTables) {
    struct Case {
        uint32_t map, kind, language, territory;
        bool stored, nonInternational;
    } cases[] = {
        {0, 1, 3, 2, true, true},    {0, 1, 3, (uint32_t)-2, true, false},
        {1, 1, 3, 2, false, false},  {0, 4, 3, 2, false, false},
        {0, 19, 3, 2, false, false}, {0, 1, 18, 2, false, false},
        {0, 1, 3, 7, false, false},  {0, 1, 17, 6, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "map " << c.map << " kind " << c.kind << " language " << c.language
                                        << " territory " << (int32_t)c.territory);
        g_fakeUiPrefs = {};
        g_fakeUi = {};
        g_fakeUi.map = c.map;
        g_fakeUi.missionKind = c.kind;
        g_fakeUi.districtLanguage = c.language;
        g_fakeUi.territory = c.territory;
        GameRoot g;
        CLogCapture log;
        uint32_t words[3] = {};
        FrameBroadcastMsg(UI_MSG_MAP_LOAD_BEGIN, words, nullptr);
        FrameBroadcastMsg(UI_MSG_VIEW_READY, nullptr, nullptr);
        EXPECT_EQ(UiGetState(), (uint32_t)UI_STATE_GAME);
        EXPECT_EQ(g_fakeUiPrefs.values.count(3), c.stored ? 1u : 0u);
        if (c.stored) {
            EXPECT_EQ(g_fakeUiPrefs.values[3], c.language);
            EXPECT_EQ(g_fakeUiPrefs.values[4], c.territory);
        }
        EXPECT_EQ(g_fakeUiPrefs.values.count(5), c.nonInternational ? 1u : 0u);
        bool refused = c.map == 0 && c.kind != 4 && c.kind != 19 && !c.stored;
        EXPECT_EQ(log.Contains("not stored"), refused);
    }
    g_fakeUiPrefs = {};
    g_fakeUi = {};
}

// The pre-game's play: the list entry's name and key go to the mission client and the game is
// entered; a summary byte count past the entry's record (the server's) is taken as none, never
// read past it.
TEST(UiGame, PlayFromThePregameBoundsTheEntry) {
    GameRoot g;
    const uint32_t pregame = FrameGetChild(g.game, UI_GAME_CHILD_PREGAME);
    ASSERT_NE(pregame, 0u);
    CallLogTake();
    NetCharacterEntry entry = {};
    entry.id[0] = 7;
    for (uint32_t i = 0; i < NET_CHARACTER_NAME_CHARS; ++i) entry.name[i] = u'A' + (char16_t)i;  // no terminator
    entry.summaryBytes = 4096;
    FrameNotifyParent(pregame, UI_PREGAME_NOTIFY_PLAY, &entry, nullptr);
    std::vector<std::string> lines = CallLogTake();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CharacterKey(7)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CharacterName(ABCDEFGHIJKLMNOPQRST)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "FriendStatus(0)"), lines.end());
}
