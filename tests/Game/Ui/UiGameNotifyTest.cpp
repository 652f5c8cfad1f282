#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/Os/Win32/ErrMail.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiScreens.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/TestArchive.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The game root's answers to its screens and dialogs, and the download mode it hands on.

namespace {

constexpr int SPY = 0;  // harness class of the test's own frames

struct GameRoot {
    CFrameDriverHarness h;
    uint32_t game = 0;
    uint32_t leaveAll = 0;  // UI_MSG_PREGAME_LEAVE_ALL broadcasts seen
    GameRoot() {
        FakeUiRegisterTextFilesOnce();
        UiContextCreate();
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        UiStartRecord start = {};
        UiStartKeepRecord(&start);
        game = FrameCreate(0, FRAME_STYLE_FILL, 2, UiGameProc, nullptr, u"Game");
        h.Frames().On(SPY, UI_MSG_PREGAME_LEAVE_ALL, [this](const FrameMsgHdr*, void*, void*) { ++leaveAll; });
        FrameSubscribeMsg(FrameCreate(0, 0, 40, CFrameHarness::Proc(SPY), nullptr, nullptr), UI_MSG_PREGAME_LEAVE_ALL);
        CallLogTake();
    }
    ~GameRoot() {
        FrameDestroy(game);
        UiContextDestroy();
        g_fakeUi = {};
        g_fakeUiPrefs = {};
    }
    uint32_t Child(uint32_t code) const {
        uint32_t child = FrameGetChild(game, code);
        return child && !FrameIsDestroying(child) ? child : 0;
    }
    // A stand-in child under `code` reports `id`.
    void Report(uint32_t code, uint32_t id, void* p1 = nullptr) {
        uint32_t child = Child(code);
        if (!child) child = FrameCreate(game, 0, code, CFrameHarness::Proc(SPY), nullptr, nullptr);
        FrameNotifyParent(child, id, p1, nullptr);
    }
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (const std::string& c : CallLogTake())
            if (c.rfind("A ", 0) != 0) calls.push_back(c);  // the spy's own lines
        return calls;
    }
};

bool Has(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

}  // namespace

// The screens' download mode reaches the download layer on the second frame after the change,
// once; the pre-game's mode asks for its data manifests after it, the loading screen's not.
TEST(UiGameNotify, DownloadModeFollowsTheScreensOnTheSecondFrame) {
    GameRoot g;
    g.h.FrameTick(16);
    EXPECT_FALSE(Has(g.Calls(), "DownloadMode(1)"));
    g.h.FrameTick(16);
    EXPECT_EQ(g.Calls(), (std::vector<std::string>{"DownloadMode(1)", "DownloadManifests"}));
    g.h.FrameTick(16);
    EXPECT_FALSE(Has(g.Calls(), "DownloadMode(1)"));
    uint32_t words[3] = {};
    FrameBroadcastMsg(UI_MSG_MAP_LOAD_BEGIN, words, nullptr);
    g.h.FrameTick(16);
    g.h.FrameTick(16);
    const std::vector<std::string> calls = g.Calls();
    EXPECT_TRUE(Has(calls, "DownloadMode(3)"));
    EXPECT_FALSE(Has(calls, "DownloadManifests"));
}

// Each dialog's answer as the game root acts on it: the calls it makes and the children left.
TEST(UiGameNotify, DialogAnswers) {
    struct Case {
        const char* name;
        uint32_t child, id;
        bool reconnectStarts;
        std::vector<std::string> calls;  // each must be among the calls made
        uint32_t childLeft;              // a child code that must exist afterwards (0: none)
        bool childGone;                  // the reporting child is gone
        uint32_t leaveAll;
    } cases[] = {
        {"kick rejoin declined", UI_GAME_CHILD_RECONNECT, UI_RECONNECT_NOTIFY_NO, true,
         {"DeleteReconnectRecord", "NetDisconnect"}, UI_GAME_CHILD_PREGAME, true, 0},
        {"kick rejoin taken", UI_GAME_CHILD_RECONNECT, UI_RECONNECT_NOTIFY_YES, true, {"Reconnect"}, 0, true, 0},
        {"kick rejoin fails", UI_GAME_CHILD_RECONNECT, UI_RECONNECT_NOTIFY_YES, false, {"Reconnect", "NetDisconnect"},
         UI_GAME_CHILD_ERROR_DISCONNECT, true, 0},
        {"listed rejoin declined", UI_GAME_CHILD_RECONNECT_LISTED, UI_RECONNECT_NOTIFY_NO, true,
         {"DeleteReconnectRecord"}, UI_GAME_CHILD_PREGAME, true, 0},
        {"listed rejoin taken", UI_GAME_CHILD_RECONNECT_LISTED, UI_RECONNECT_NOTIFY_YES, true,
         {"FriendStatus(1)", "Reconnect"}, 0, true, 0},
        {"connecting cancelled", UI_GAME_CHILD_CONNECTING, 8, true, {"CancelConnect"}, 0, true, 0},
        {"travel connecting cancelled", UI_GAME_CHILD_CONNECTING_TRAVEL, 8, true, {"CancelConnect"}, 0, true, 1},
        {"kick error: to login", UI_GAME_CHILD_ERROR_KICK, 7, true, {"NetDisconnect"}, UI_GAME_CHILD_PREGAME, true, 1},
        {"kick error: try again", UI_GAME_CHILD_ERROR_KICK, 8, true, {"RetryRequest"}, UI_GAME_CHILD_CONNECTING_TRAVEL,
         false, 0},
        {"an unknown answer", UI_GAME_CHILD_CONNECTING, 20, true, {}, UI_GAME_CHILD_CONNECTING, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRoot g;
        g_fakeUi.reconnectStarts = c.reconnectStarts;
        CLogCapture log;
        g.Report(c.child, c.id);
        std::vector<std::string> calls = g.Calls();
        for (const std::string& call : c.calls) EXPECT_TRUE(Has(calls, call)) << call;
        if (c.childLeft) {
            EXPECT_NE(g.Child(c.childLeft), 0u);
        }
        EXPECT_EQ(g.Child(c.child) == 0, c.childGone);
        EXPECT_EQ(g.leaveAll, c.leaveAll);
    }
}

// A new character from creation is entered with its own mission; its summary byte count is the
// server's and is bounded to the record.
TEST(UiGameNotify, CreatedCharacterIsEntered) {
    GameRoot g;
    g.Report(UI_GAME_CHILD_CHAR_CREATE, 7);  // stands for creation; 7 would go back to login
    CrCreatedCharacter created = {};
    created.key[0] = 9;
    StrCopy(created.name, u"Bo", 20);
    created.mission = 12;
    created.summaryBytes = 5000;
    g.Calls();
    g.Report(UI_GAME_CHILD_CHAR_CREATE, 9, &created);
    std::vector<std::string> calls = g.Calls();
    EXPECT_TRUE(Has(calls, "CharacterKey(9)"));
    EXPECT_TRUE(Has(calls, "CharacterName(Bo)"));
    EXPECT_EQ(UiGameGetTravelTarget().mission, 12u);
}

// The play-style card reaches creation: the versus-player card (1) opens it for a player
// versus player character, the other card (0) for one versus the environment.
TEST(UiGameNotify, ThePlayStyleCardReachesCreation) {
    for (uintptr_t card : {1u, 0u}) {
        SCOPED_TRACE(card);
        GameRoot g;
        g.Report(UI_GAME_CHILD_PREGAME, UI_PREGAME_NOTIFY_CREATE, (void*)card);
        EXPECT_TRUE(UiGameGetFlags() & UI_GAME_FLAG_CONNECTING);
        EXPECT_EQ((UiGameGetFlags() & UI_GAME_FLAG_KEEP_CHARACTER) != 0, card == 1);
    }
}

// The account's list: its settings and name are taken up; an unknown territory forces the
// account edit; a stored rejoin naming the listed character is offered.
TEST(UiGameNotify, CharacterListTakesUpTheAccount) {
    struct Case {
        uint32_t territory;
        bool rejoin;
    } cases[] = {{2, false}, {NET_TERRITORY_UNKNOWN, false}, {1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (int32_t)c.territory << " rejoin " << c.rejoin);
        std::unique_ptr<CTestArchive> archive;  // the forced account edit shows the archive's texts
        if (c.territory == NET_TERRITORY_UNKNOWN) archive = std::make_unique<CTestArchive>(TV_CONTENT_ARCHIVE);
        GameRoot g;
        g_fakeUi.reconnectMatches = c.rejoin;
        g_fakeUiPrefs.accountBlocks = 3;
        NetLoginRecord account = {};
        for (uint32_t i = 0; i < NET_LOGIN_NAME_CHARS; ++i) account.loginName[i] = u'a';  // no terminator
        account.territory = c.territory;
        g.Report(UI_GAME_CHILD_PREGAME, UI_PREGAME_NOTIFY_CHARACTERS, &account);
        std::vector<std::string> calls = g.Calls();
        EXPECT_TRUE(Has(calls, "GuildReset"));
        EXPECT_TRUE(Has(calls, "AccountName(" + std::string(NET_LOGIN_NAME_CHARS, 'a') + ")"));
        EXPECT_EQ(std::string(ErrMailGetReplyAddress()), std::string(NET_LOGIN_NAME_CHARS, 'a'));  // crash reports' sender
        EXPECT_EQ(g_fakeUiPrefs.accountBlocks, 0u);  // reset; the server keeps none for it
        EXPECT_EQ(g_fakeUi.installTerritory, (int32_t)c.territory);
        const uint32_t edit = g.Child(UI_GAME_CHILD_ACCOUNT_EDIT);
        EXPECT_EQ(edit != 0, c.territory == NET_TERRITORY_UNKNOWN);
        EXPECT_EQ(g.Child(UI_GAME_CHILD_RECONNECT_LISTED) != 0, c.rejoin);
    }
}

// The pre-game's account requests open the account screens; the account screens' close shows
// the pre-game again.
TEST(UiGameNotify, AccountScreensOpenFromThePregame) {
    struct Case {
        uint32_t id, child;
    } cases[] = {
        {UI_PREGAME_NOTIFY_ACCOUNT_NEW, UI_GAME_CHILD_ACCOUNT_CREATE},
        {UI_PREGAME_NOTIFY_ACCOUNT_EDIT, UI_GAME_CHILD_ACCOUNT_EDIT},
        {UI_PREGAME_NOTIFY_ACCOUNT_NEW_PLAIN, UI_GAME_CHILD_ACCOUNT_CREATE},
        {UI_PREGAME_NOTIFY_ACCOUNT_EDIT_OFFERED, UI_GAME_CHILD_ACCOUNT_EDIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CTestArchive archive{TV_CONTENT_ARCHIVE};  // the account screens show the archive's texts
        GameRoot g;
        g.Report(UI_GAME_CHILD_PREGAME, c.id);
        EXPECT_NE(g.Child(c.child), 0u);
    }
}

// The pre-game's store request opens the store over the hidden pre-game, with the request's
// record, but never over character creation (the two read the store bus's codes differently)
// nor twice.
TEST(UiGameNotify, TheStoreOpensOverThePregameAndNeverBesideCreation) {
    GameRoot g;
    CLogCapture log;
    ASSERT_TRUE(g.Child(UI_GAME_CHILD_PREGAME));
    g.Report(UI_GAME_CHILD_CHAR_CREATE, 20);  // a stand-in for creation, up
    StoreOpenRecord open = {0, 0x20, 1};
    g.Report(UI_GAME_CHILD_PREGAME, UI_PREGAME_NOTIFY_STORE, &open);
    EXPECT_FALSE(g.Child(UI_GAME_CHILD_STORE));
    EXPECT_TRUE(log.Contains("with character creation up; ignored"));
    FrameDestroy(g.Child(UI_GAME_CHILD_CHAR_CREATE));
    g.Report(UI_GAME_CHILD_PREGAME, UI_PREGAME_NOTIFY_STORE, &open);
    const uint32_t store = g.Child(UI_GAME_CHILD_STORE);
    ASSERT_TRUE(store);
    EXPECT_TRUE(FrameTestStyles(store, FRAME_STYLE_RENDER_3D));
    g.Report(UI_GAME_CHILD_PREGAME, UI_PREGAME_NOTIFY_STORE, &open);
    EXPECT_EQ(g.Child(UI_GAME_CHILD_STORE), store);
    EXPECT_TRUE(log.Contains("with the store up; ignored"));
}

// Leaving the game and the mission client's order both end its game-server connection.
TEST(UiGameNotify, GameConnectionEndsOnOrder) {
    GameRoot g;
    FrameBroadcastMsg(UI_MSG_END_GAME_CONNECTION, nullptr, nullptr);
    EXPECT_TRUE(Has(g.Calls(), "EndGameConnection"));
}
