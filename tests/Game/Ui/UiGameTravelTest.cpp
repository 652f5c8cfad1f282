#include "Game/Ui/UiGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/CharSummary.h"
#include "Game/Param/Param.h"
#include "Game/Param/ParamTestHooks.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiChSummary.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiStartRecord.h"
#include "Game/Ui/UiTestHooks.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// Entering and travelling from the game root: the mission, party and network clients are
// fakes that log what they would send (FakeUiNeighbours.h).

namespace {

struct Root {
    CFrameDriverHarness h;
    UiStartRecord start = {};
    uint32_t game = 0;
    Root() {
        UiContextCreate();
        UiStartKeepRecord(&start);
        game = FrameCreate(0, FRAME_STYLE_FILL, 2, UiGameProc, nullptr, u"Game");
        CallLogTake();
    }
    ~Root() {
        FrameDestroy(game);
        UiContextDestroy();
    }
};

// The calls that would reach a server, and the friend status.
std::vector<std::string> Sent() {
    std::vector<std::string> sent;
    for (const std::string& c : CallLogTake())
        for (const char* prefix : {"Redirect", "RequestMission", "PartyTravel", "FriendStatus", "CharacterCreate",
                                   "NetDisconnect", "DeleteReconnectRecord"})
            if (c.rfind(prefix, 0) == 0) sent.push_back(c);
    return sent;
}

std::string Redirect(uint32_t mission, int32_t region = -3, int32_t language = -1, uint32_t district = 0) {
    return "Redirect(" + std::to_string(UiGameGetConnectKind(mission)) + "," + std::to_string(mission) + "," +
           std::to_string(region) + "," + std::to_string(district) + "," + std::to_string(language) + ")";
}

uint32_t MissionOfKind(uint32_t kind) {
    for (uint32_t m = 1; m < MISSIONS; ++m)
        if (ConstMissionGetClientData(m)->kind == kind) return m;
    return MISSIONS;
}

// A summary's bytes as the server keeps them: the shared codec's.
std::vector<uint8_t> Summary(uint32_t mission, uint8_t keyByte) {
    CharSummary s = {};
    s.slot[CHAR_SUMMARY_MISSION] = mission;
    s.slot[CHAR_SUMMARY_GUILD] = keyByte;
    Array<uint8_t> bytes;
    CharSummaryEncode(s, &bytes);
    return std::vector<uint8_t>(bytes.Ptr(), bytes.Ptr() + bytes.Count());
}

}  // namespace

// Where an entry goes, in the order the choices are made; a mission nobody enters directly
// (client type 21, or past the table) becomes mission 0.
TEST(UiGameTravel, EnterTargets) {
    const uint32_t outpost = MissionOfKind(1), other = MissionOfKind(2), noEntry = MissionOfKind(21);
    ASSERT_LT(outpost, MISSIONS);
    ASSERT_LT(other, MISSIONS);
    ASSERT_LT(noEntry, MISSIONS);
    struct Case {
        const char* name;
        uint32_t mission;
        uint8_t key;
        bool resetMap;
        uint32_t startMap;
        int summaryMission;  // -1: no summary; -2: bytes that do not decode
        uint8_t summaryKey;
        uint32_t accountTerritory;
        std::string want;
    } cases[] = {
        {"explicit mission", outpost, 9, true, other, 5, 0, 0, Redirect(outpost)},
        {"key", MISSIONS, 9, true, other, 5, 0, 0, "RequestMission(2,9)"},
        {"resetmap", MISSIONS, 0, true, other, 5, 0, 0, Redirect(0)},
        {"start map", MISSIONS, 0, false, other, 5, 0, 0, Redirect(other)},
        {"start map 880 is none", MISSIONS, 0, false, MISSIONS, -1, 0, 0, Redirect(0)},
        {"summary key", MISSIONS, 0, false, 0, (int)outpost, 11, 0, "RequestMission(2,11)"},
        {"preferred district", MISSIONS, 0, false, 0, (int)outpost, 0, 0, Redirect(outpost, 2, 3)},
        {"district of another territory", MISSIONS, 0, false, 0, (int)outpost, 0, 5, Redirect(outpost)},
        {"undecoded", MISSIONS, 0, false, 0, -2, 0, 0, Redirect(0)},
        {"no summary", MISSIONS, 0, false, 0, -1, 0, 0, Redirect(0)},
        {"880", MISSIONS, 0, false, 0, (int)MISSIONS, 0, 0, Redirect(0)},
        {"past the table", MISSIONS, 0, false, 0, 900, 0, 0, Redirect(0)},
        {"type 21", noEntry, 0, false, 0, -1, 0, 0, Redirect(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Root r;
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeUiPrefs.values[3] = 3;  // the last district: language 3 in territory 2
        g_fakeUiPrefs.values[4] = 2;
        g_fakeUi.accountTerritory = c.accountTerritory;
        ParamSetFlag(PARAM_FLAG_RESETMAP, c.resetMap);
        ParamTestSetValue(PARAM_VALUE_START_MAP, c.startMap);
        uint8_t key[16] = {c.key};
        std::vector<uint8_t> summary;
        if (c.summaryMission >= 0) summary = Summary((uint32_t)c.summaryMission, c.summaryKey);
        if (c.summaryMission == -2) summary = {1, 2, 3};
        UiGameEnter(r.game, c.mission, key, 4, (uint32_t)summary.size(), summary.empty() ? nullptr : summary.data());
        EXPECT_EQ(Sent(), (std::vector<std::string>{"FriendStatus(1)", c.want}));
        EXPECT_TRUE(FrameGetChild(r.game, UI_GAME_CHILD_CONNECTING_TRAVEL));
    }
    ParamSetFlag(PARAM_FLAG_RESETMAP, 0);
    ParamTestSetValue(PARAM_VALUE_START_MAP, 0);
    g_fakeUi = {};
    g_fakeUiPrefs = {};
}

// Inside a running game the party asks to move; without a game of its own, while observing or
// once the game is ready, the mission client connects. The target is kept either way.
TEST(UiGameTravel, PartyOrConnection) {
    struct Case {
        bool connected, observer, ready;
        uint32_t msg;
        std::vector<uint32_t> p1;
        std::string want;
    } cases[] = {
        {true, false, false, UI_MSG_TRAVEL_DISTRICT, {12, 2, 3, 0x104}, "PartyTravelToMap(12,2,3,4,1)"},
        {true, false, false, UI_MSG_TRAVEL_BY_KEY, {5, 0, 0, 0}, "PartyTravelById(5,1)"},
        {true, false, false, UI_MSG_TRAVEL_RETURN, {}, "PartyTravelOther(1)"},
        {true, false, false, UI_MSG_TRAVEL_OUTPOST, {}, "PartyTravelToMap(549,-3,-1,0,1)"},
        {false, false, false, UI_MSG_TRAVEL_RETURN, {}, "Redirect(1,0,-3,0,-1)"},
        {true, true, false, UI_MSG_TRAVEL_DISTRICT, {12, 2, 3, 4}, Redirect(12, 2, 3, 4)},
        {true, false, true, UI_MSG_TRAVEL_BY_KEY, {5, 0, 0, 0}, "RequestMission(2,5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        Root r;
        g_fakeUi = {};
        g_fakeUi.connected = c.connected;
        g_fakeUi.observer = c.observer;
        g_fakeUi.gameReady = c.ready;
        std::vector<uint32_t> p1 = c.p1;
        FrameBroadcastMsg(c.msg, p1.empty() ? nullptr : p1.data(), nullptr);
        EXPECT_EQ(Sent(), (std::vector<std::string>{c.want}));
        EXPECT_EQ(UiGameGetTravelTarget().kind == UI_TRAVEL_NONE, false);
        EXPECT_EQ(FrameGetChild(r.game, UI_GAME_CHILD_CONNECTING_TRAVEL) != 0, !c.connected || c.observer || c.ready);
    }
    g_fakeUi = {};
}

// Orders without what they need, and missions past the table, travel nowhere.
TEST(UiGameTravel, OrdersWithoutTargetAreIgnored) {
    Root r;
    g_fakeUi = {};
    CLogCapture log;
    FrameBroadcastMsg(UI_MSG_TRAVEL_DISTRICT, nullptr, nullptr);
    FrameBroadcastMsg(UI_MSG_TRAVEL_BY_KEY, nullptr, nullptr);
    FrameBroadcastMsg(UI_MSG_TRAVEL_PLAYED, nullptr, nullptr);  // nothing played yet
    uint32_t far[4] = {MISSIONS + 3, 0, 0, 0};
    FrameBroadcastMsg(UI_MSG_TRAVEL_DISTRICT, far, nullptr);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(log.Contains("without its target"));
    EXPECT_TRUE(log.Contains("no connect kind"));
    EXPECT_FALSE(FrameGetChild(r.game, UI_GAME_CHILD_CONNECTING_TRAVEL));
}

// --- Orders the server's timing can make impossible -------------------------------------------

namespace {

// A frame on the bus that answers the game root's questions (0x1000016c, 0x1000016d).
struct Answerer {
    uint32_t createWaits = 0, taken = 0;
    explicit Answerer(Root& r) {
        uint32_t frame = FrameCreate(0, 0, 9, CFrameHarness::Proc(2), nullptr, nullptr);
        FrameSubscribeMsg(frame, UI_MSG_ASK_CREATE_WAITS);
        FrameSubscribeMsg(frame, UI_MSG_ASK_DISCONNECT);
        r.h.Frames().On(2, UI_MSG_ASK_CREATE_WAITS,
                        [this](const FrameMsgHdr*, void*, void* p2) { *(uint32_t*)p2 = createWaits; });
        r.h.Frames().On(2, UI_MSG_ASK_DISCONNECT,
                        [this](const FrameMsgHdr*, void*, void* p2) { *(uint32_t*)p2 = taken; });
    }
};

}  // namespace

// "Character creation may start" outside the preparing state, or with creation already up,
// and a disconnect for a creation that waits when creation or the pre-game is gone: logged,
// and the screens stay as they are.
TEST(UiGameTravel, ImpossibleOrdersAreLoggedAndIgnored) {
    Root r;
    g_fakeUi = {};
    CLogCapture log;
    uint32_t pregame = FrameGetChild(r.game, UI_GAME_CHILD_PREGAME);
    FrameBroadcastMsg(UI_MSG_CREATE_READY, nullptr, nullptr);  // not connecting: nothing to do
    EXPECT_FALSE(FrameGetChild(r.game, UI_GAME_CHILD_CHAR_CREATE));

    Answerer answers(r);
    answers.createWaits = 1;
    uint32_t reason = 7;
    FrameBroadcastMsg(UI_MSG_DISCONNECTED, &reason, nullptr);  // creation is not there
    EXPECT_TRUE(log.Contains("without the creation; ignored"));
    EXPECT_EQ(FrameGetChild(r.game, UI_GAME_CHILD_PREGAME), pregame);
    EXPECT_FALSE(FrameGetChild(r.game, UI_GAME_CHILD_ERROR_DISCONNECT));
    FrameDestroy(pregame);
    FrameCreate(r.game, 0, UI_GAME_CHILD_CHAR_CREATE, CFrameHarness::Proc(3), nullptr, nullptr);
    FrameBroadcastMsg(UI_MSG_DISCONNECTED, &reason, nullptr);  // the pre-game is gone
    EXPECT_TRUE(log.Contains("without the pre-game; ignored"));
    EXPECT_TRUE(FrameGetChild(r.game, UI_GAME_CHILD_CHAR_CREATE));
}

// The summary is sent when the live character differs from what the server holds, once; a
// profession past 10 or an item no composite knows is logged and nothing is sent.
TEST(UiGameTravel, SummarySentOnceAndOnlyWhenValid) {
    struct Case {
        const char* name;
        uint32_t profession, item, badItem;
        const char* log;
    } cases[] = {
        {"valid", 3, 40, 0, nullptr},
        {"profession 11", 11, 40, 0, "profession invalid"},
        {"unknown item", 3, 41, 41, "item invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Root r;
        g_fakeUi = {};
        g_fakeUi.playerSummary.appearance = CharCliAppearancePack(3, c.profession);  // the profession slot
        g_fakeUi.playerSummary.count = 1;
        g_fakeUi.playerSummary.ids[0] = c.item;
        g_fakeUi.badItem = c.badItem;
        UiGameGetSummary().Init();
        CLogCapture log;
        uint32_t words[3] = {12, 0, 77};
        FrameBroadcastMsg(UI_MSG_SUMMARY_SEND, words, nullptr);
        // The codec's header and the one item.
        const std::string sent = "CharacterCreate(Ann," + std::to_string(CHAR_SUMMARY_HEADER_BYTES + CHAR_SUMMARY_ITEM_BYTES) + ")";
        EXPECT_EQ(Sent(), c.log ? std::vector<std::string>{} : std::vector<std::string>{sent});
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log));
        }
        FrameBroadcastMsg(UI_MSG_SUMMARY_SEND, words, nullptr);  // nothing changed since
        EXPECT_TRUE(Sent().empty());
    }
    g_fakeUi = {};
}

// Character creation starts only while connecting from a pre-game that prepares it; in
// another state, or with creation up already, the order is logged and ignored.
TEST(UiGameTravel, CreationStartsOnlyWhenPrepared) {
    Root r;
    CLogCapture log;
    FrameDestroy(FrameGetChild(r.game, UI_GAME_CHILD_PREGAME));
    uint32_t state = UI_STATE_PREGAME;
    uint32_t pregame = FrameCreate(r.game, 0, UI_GAME_CHILD_PREGAME, CFrameHarness::Proc(4), nullptr, nullptr);
    r.h.Frames().On(4, 93, [&state](const FrameMsgHdr*, void*, void* p2) { *(uint32_t*)p2 = state; });
    uint32_t told = 0;
    r.h.Frames().On(4, 86, [&told, pregame](const FrameMsgHdr* hdr, void*, void*) { told += hdr->frameId == pregame; });
    UiGameTestSetFlags(UI_GAME_FLAG_CONNECTING);
    FrameBroadcastMsg(UI_MSG_CREATE_READY, nullptr, nullptr);
    EXPECT_FALSE(FrameGetChild(r.game, UI_GAME_CHILD_CHAR_CREATE));
    EXPECT_TRUE(log.Contains("the state is 5; ignored"));

    state = UI_STATE_PREGAME_CHAR_CREATE_PREPARE;
    FrameBroadcastMsg(UI_MSG_CREATE_READY, nullptr, nullptr);
    uint32_t create = FrameGetChild(r.game, UI_GAME_CHILD_CHAR_CREATE);
    EXPECT_TRUE(create);
    EXPECT_EQ(told, 1u);

    FrameBroadcastMsg(UI_MSG_CREATE_READY, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(r.game, UI_GAME_CHILD_CHAR_CREATE), create);
    EXPECT_TRUE(log.Contains("with creation up; ignored"));

    // Nor over the store: the two read the store bus's codes with different meanings.
    FrameDestroy(create);
    FrameCreate(r.game, 0, UI_GAME_CHILD_STORE, CFrameHarness::Proc(4), nullptr, nullptr);
    FrameBroadcastMsg(UI_MSG_CREATE_READY, nullptr, nullptr);
    EXPECT_FALSE(FrameGetChild(r.game, UI_GAME_CHILD_CHAR_CREATE));
    EXPECT_TRUE(log.Contains("with the store up; ignored"));
}

// A server's message and a party's detail note open their boxes on the game root; the note's
// yes travels again to the target last asked for, its no leaves it. A text that is not coded
// text opens nothing.
TEST(UiGameTravel, ServerMessagesAndDetailNotesAskInTheirBoxes) {
    Root r;
    g_fakeUi = {};
    g_fakeUi.connected = true;
    auto click = [](uint32_t box, uint32_t button) {
        FrameSendMsg(FrameGetChild(box, button), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    };
    auto open = [&r](uint32_t code) {
        const uint32_t box = FrameGetChild(r.game, code);
        return box && !FrameIsDestroying(box) ? box : 0u;
    };

    const char16_t* message = TextCode(1);
    FrameBroadcastMsg(UI_MSG_SERVER_MESSAGE, &message, nullptr);
    uint32_t box = open(UI_GAME_CHILD_MESSAGE);
    ASSERT_NE(box, 0u);
    EXPECT_TRUE(FrameHasClass(box, UiCtlDlgProc));
    EXPECT_NE(FrameGetChild(box, DLG_MSG_CODE_BTN_OK), 0u);
    click(box, DLG_MSG_CODE_BTN_OK);
    EXPECT_EQ(open(UI_GAME_CHILD_MESSAGE), 0u);
    EXPECT_EQ(Sent(), std::vector<std::string>{});

    FrameBroadcastMsg(UI_MSG_TRAVEL_OUTPOST, nullptr, nullptr);
    EXPECT_EQ(Sent(), std::vector<std::string>{"PartyTravelToMap(549,-3,-1,0,1)"});
    PartyCliDetailNote note = {3, TextCode(1)};
    FrameBroadcastMsg(UI_MSG_PARTY_DETAIL, &note, nullptr);
    box = open(UI_GAME_CHILD_MESSAGE_TRAVEL);
    ASSERT_NE(box, 0u);
    click(box, DLG_MSG_CODE_BTN_YES);
    EXPECT_EQ(open(UI_GAME_CHILD_MESSAGE_TRAVEL), 0u);
    EXPECT_EQ(Sent(), std::vector<std::string>{"PartyTravelToMap(549,-3,-1,0,0)"});
    FrameBroadcastMsg(UI_MSG_PARTY_DETAIL, &note, nullptr);
    click(open(UI_GAME_CHILD_MESSAGE_TRAVEL), DLG_MSG_CODE_BTN_NO);
    EXPECT_EQ(open(UI_GAME_CHILD_MESSAGE_TRAVEL), 0u);
    EXPECT_EQ(Sent(), std::vector<std::string>{});

    // Missing or broken texts.
    CLogCapture log;
    message = u"plain text";  // not coded: no text id first
    FrameBroadcastMsg(UI_MSG_SERVER_MESSAGE, &message, nullptr);
    EXPECT_EQ(open(UI_GAME_CHILD_MESSAGE), 0u);
    note.text = nullptr;
    FrameBroadcastMsg(UI_MSG_PARTY_DETAIL, &note, nullptr);
    EXPECT_EQ(open(UI_GAME_CHILD_MESSAGE_TRAVEL), 0u);
    FrameBroadcastMsg(UI_MSG_SERVER_MESSAGE, nullptr, nullptr);
    EXPECT_EQ(open(UI_GAME_CHILD_MESSAGE), 0u);
    g_fakeUi = {};
}
