#include <gtest/gtest.h>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameRecord.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmPartyContext.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/Party/PtFrame.h"
#include "Game/Ui/Game/Party/PtObserved.h"
#include "Game/Ui/UiContext.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmViewKeys.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakePtWindows.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"
#include "support/fakes/FakeUiPrefs.h"

// The game view's party windows: the main one made with the HUD, the party key, the redirect
// popup, an observer's further windows, through the UI services harness with the party
// windows as frames that note what they hear.

namespace {

constexpr uint32_t REDIRECT = 100;
constexpr uint32_t UI_MSG_PARTY_REDIRECT = 0x1000012f, UI_MSG_PARTY_CHANGED = 0x10000114;
constexpr uint32_t UI_MSG_GAME_REBUILD = 0x10000086;

struct View {
    CFrameDriverHarness h;
    uint32_t view = 0;
    View() {
        FakeUiRegisterTextFilesOnce();
        UiContextCreate();
        view = FrameCreate(0, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
        CallLogTake();
    }
    ~View() {
        if (view) FrameDestroy(view);
        UiContextDestroy();
    }
    uint32_t Party() const { return FrameGetChild(view, GM_VIEW_CONTROL_PARTY_MAIN); }
    uint32_t Heard(uint32_t code, uint32_t msg) const {
        uint32_t n = 0;
        for (const FakePtWindowMsg& m : g_fakePtWindows.heard) n += m.childCode == code && m.msgId == msg;
        return n;
    }
    uint32_t CountOf(uint32_t code) const {
        uint32_t n = 0;
        for (uint32_t c = FrameGetRelated(view, FRAME_RELATION_CHILD_FIRST, 0); c;
             c = FrameGetRelated(view, FRAME_RELATION_CHILD_NEXT, c))
            n += FrameGetChildCode(c) == code;
        return n;
    }
};

void Reset() {
    g_fakeUi = {};
    g_fakeUiPrefs = {};
    g_fakeUiPrefWindows = {};
    g_fakeGmView = {};
    g_fakeGmKeys = {};
    FakePtWindowsReset();
    CallLogTake();
}

}  // namespace

// A player in a party gets the window with the HUD; one without a party none.
TEST(GmViewPartyWindow, MadeWithTheHudForAPlayerInAParty) {
    Reset();
    {
        View v;
        EXPECT_NE(v.Party(), 0u);
    }
    Reset();
    g_fakeGmKeys.inParty = false;
    View v;
    EXPECT_EQ(v.Party(), 0u);
}

// In an explorable map the party key makes and removes the window; in an outpost the window
// stays. The party key action asks the window to propose for the target.
TEST(GmViewPartyWindow, PartyKeyAndProposal) {
    Reset();
    g_fakeUi.map = MISSION_MAP_GAME;
    {
        View v;
        ASSERT_NE(v.Party(), 0u);
        GmViewToggleParty(v.view);
        EXPECT_EQ(v.Party(), 0u);
        GmViewToggleParty(v.view);
        ASSERT_NE(v.Party(), 0u);
        GmViewPartyPropose(v.view);
        EXPECT_EQ(v.Heard(GM_VIEW_CONTROL_PARTY_MAIN, PT_FRAME_MSG_PROPOSE), 1u);
    }
    Reset();
    g_fakeUi.map = MISSION_MAP_OUTPOST;
    View outpost;
    const uint32_t window = outpost.Party();
    ASSERT_NE(window, 0u);
    GmViewToggleParty(outpost.view);
    EXPECT_EQ(outpost.Party(), window);
}

// A change of the own party makes the window again: a window body never changes its kind.
TEST(GmViewPartyWindow, PartyChangeRebuildsTheWindow) {
    Reset();
    View v;
    const uint32_t first = v.Party();
    ASSERT_NE(first, 0u);
    uint32_t party = 1;
    FrameBroadcastMsg(UI_MSG_PARTY_CHANGED, &party, nullptr);
    EXPECT_NE(v.Party(), 0u);
    EXPECT_NE(v.Party(), first);
    EXPECT_EQ(v.CountOf(GM_VIEW_CONTROL_PARTY_MAIN), 1u);
}

// Each redirect replaces the popup: one at a time.
TEST(GmViewPartyWindow, RedirectPopupReplaced) {
    Reset();
    View v;
    FrameBroadcastMsg(UI_MSG_PARTY_REDIRECT, nullptr, nullptr);
    const uint32_t first = FrameGetChild(v.view, REDIRECT);
    ASSERT_NE(first, 0u);
    FrameBroadcastMsg(UI_MSG_PARTY_REDIRECT, nullptr, nullptr);
    EXPECT_NE(FrameGetChild(v.view, REDIRECT), first);
    EXPECT_EQ(v.CountOf(REDIRECT), 1u);
}

// The game's rebuild (state 3) makes the view anew in place: every child goes, a popup with
// it, and the HUD and the party window that was shown come back as new frames. Other states
// leave the children alone.
TEST(GmViewPartyWindow, RebuildInPlaceMakesTheHudAndTheShownPartyWindowAgain) {
    Reset();
    View v;
    FrameBroadcastMsg(UI_MSG_PARTY_REDIRECT, nullptr, nullptr);
    const uint32_t party = v.Party(), popup = FrameGetChild(v.view, REDIRECT);
    ASSERT_NE(party, 0u);
    ASSERT_NE(popup, 0u);
    uint32_t state = 2;
    FrameBroadcastMsg(UI_MSG_GAME_REBUILD, &state, nullptr);
    EXPECT_EQ(v.Party(), party);
    EXPECT_EQ(FrameGetChild(v.view, REDIRECT), popup);

    state = 3;
    FrameBroadcastMsg(UI_MSG_GAME_REBUILD, &state, nullptr);
    EXPECT_EQ(FrameGetChild(v.view, REDIRECT), 0u);
    EXPECT_NE(v.Party(), 0u);
    EXPECT_NE(v.Party(), party);
    EXPECT_EQ(v.CountOf(GM_VIEW_CONTROL_PARTY_MAIN), 1u);
    EXPECT_EQ(v.CountOf(1), 1u);  // the cinematic layer, once
}

// An observer's window asks for further ones: each is told its team, until there are as
// many windows as teams.
TEST(GmViewPartyWindow, ObserverSpawnsOneWindowPerTeam) {
    Reset();
    g_fakeUi.observer = true;
    g_fakeUi.map = MISSION_MAP_GAME;
    g_fakeGmView.teamCount = 3;
    g_fakeUiPrefs.flags[36] = 1;
    View v;
    const uint32_t main = v.Party();
    ASSERT_NE(main, 0u);
    PtSpawnRequest request = {10, 20, 30, 40, 7};
    for (int i = 0; i < 4; ++i) FrameNotifyParent(main, PT_FRAME_NOTIFY_OPEN_PARTY, &request, nullptr);
    EXPECT_EQ(v.CountOf(GM_VIEW_CONTROL_PARTY_SPAWNED), 2u);
    EXPECT_EQ(v.Heard(GM_VIEW_CONTROL_PARTY_SPAWNED, 91), 2u);
    // Hidden together by the party key, and the choice kept.
    GmViewToggleParty(v.view);
    EXPECT_FALSE(FrameIsShown(main));
    EXPECT_EQ(g_fakeUiPrefs.flags[36], 0u);
}

// The observer bit outlasts the observed game: an observer the server then places in an
// outpost has no teams, and the mission client's team reads are a game map's only. The view
// logs it and makes no party window, also when the party key asks; as a player again in a
// party the window comes.
TEST(GmViewPartyWindow, AnObserverOutsideAGameMapGetsNoPartyWindow) {
    Reset();
    g_fakeUi.observer = true;
    g_fakeUi.map = MISSION_MAP_OUTPOST;
    g_fakeGmView.teamCount = 3;
    g_fakeUiPrefs.flags[36] = 1;
    CLogCapture log;
    View v;
    EXPECT_EQ(v.Party(), 0u);
    GmViewToggleParty(v.view);
    GmViewToggleParty(v.view);
    EXPECT_EQ(v.Party(), 0u);
    EXPECT_TRUE(log.Contains("GmView: an observer in map type 0 has no teams; no party window"));
    g_fakeUi.observer = false;
    GmViewParty(v.view, true);
    EXPECT_NE(v.Party(), 0u);
}

// The minions' list opens as its floating dialog.
TEST(GmViewPartyWindow, MinionsDialogOpens) {
    Reset();
    View v;
    EXPECT_NE(GmViewDialogOpen(v.view, GM_VIEW_DLG_PARTY_MINIONS, true, nullptr), 0u);
}

// The party window's search button toggles the party search dialog; the battle guide opens
// for the party's leader only and closes on request.
TEST(GmViewPartyWindow, SearchAndBattleDialogsOpen) {
    constexpr uint32_t UI_MSG_PARTY_SEARCH_TOGGLE = 0x100001ae, UI_MSG_PARTY_BATTLE_SHOW = 0x100001a9;
    constexpr uint32_t SEARCH = GM_VIEW_DIALOG_FIRST_CODE + 30, BATTLE = GM_VIEW_DIALOG_FIRST_CODE + 27;
    Reset();
    View v;
    FrameBroadcastMsg(UI_MSG_PARTY_SEARCH_TOGGLE, nullptr, nullptr);
    EXPECT_NE(FrameGetChild(v.view, SEARCH), 0u);
    FrameBroadcastMsg(UI_MSG_PARTY_SEARCH_TOGGLE, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(v.view, SEARCH), 0u);

    FrameBroadcastMsg(UI_MSG_PARTY_BATTLE_SHOW, (void*)1, nullptr);
    EXPECT_EQ(FrameGetChild(v.view, BATTLE), 0u);
    g_fakeGmKeys.leader = true;
    FrameBroadcastMsg(UI_MSG_PARTY_BATTLE_SHOW, (void*)1, nullptr);
    EXPECT_NE(FrameGetChild(v.view, BATTLE), 0u);
    FrameBroadcastMsg(UI_MSG_PARTY_BATTLE_SHOW, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(v.view, BATTLE), 0u);
}

// The window's proposed action is asked in the context dialog: accepting hands the action
// back to the party window and closes the dialog, an action without an id goes nowhere,
// cancelling only closes.
TEST(GmViewPartyWindow, ContextDialogConfirmsTheProposedAction) {
    Reset();
    View v;
    const uint32_t party = v.Party();
    ASSERT_NE(party, 0u);
    const uint32_t code = GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_PARTY_CONTEXT_MENU;
    auto ask = [&](uint32_t id) {
        const PtPartyActionRequest request = {u"Invite?", u"Invite", u"Cancel", {PT_ACTION_INVITE, 3, id}};
        FrameNotifyParent(party, PT_FRAME_NOTIFY_ACTION, (void*)&request, nullptr);
        return FrameGetChild(v.view, code);
    };
    auto click = [](uint32_t dialog, uint32_t button) {
        FrameSendMsg(FrameGetChild(dialog, button), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    };
    uint32_t dialog = ask(42);
    ASSERT_NE(dialog, 0u);
    click(dialog, GM_PARTY_CONTEXT_CHILD_ACCEPT);
    EXPECT_EQ(v.Heard(GM_VIEW_CONTROL_PARTY_MAIN, PT_FRAME_MSG_PERFORM), 1u);
    EXPECT_EQ(g_fakePtWindows.performed[0], PT_ACTION_INVITE);
    EXPECT_EQ(g_fakePtWindows.performed[1], 3u);
    EXPECT_EQ(g_fakePtWindows.performed[2], 42u);
    EXPECT_EQ(FrameGetChild(v.view, code), 0u);

    dialog = ask(0);
    click(dialog, GM_PARTY_CONTEXT_CHILD_ACCEPT);
    EXPECT_EQ(v.Heard(GM_VIEW_CONTROL_PARTY_MAIN, PT_FRAME_MSG_PERFORM), 1u);
    EXPECT_EQ(FrameGetChild(v.view, code), dialog);

    dialog = ask(43);
    click(dialog, GM_PARTY_CONTEXT_CHILD_CANCEL);
    EXPECT_EQ(v.Heard(GM_VIEW_CONTROL_PARTY_MAIN, PT_FRAME_MSG_PERFORM), 1u);
    EXPECT_EQ(FrameGetChild(v.view, code), 0u);
}

// The party client's answers: a search that stops takes the leader's battle window away; a
// party getting ready hides the party window in outposts of missions with flag 0x80000, and
// once ready the leader's battle window opens unless an error box is up; a request answer
// with the request's detail shows the leader its error box, in the detail style for a text
// of the server's own (code 81).
TEST(GmViewPartyWindow, PartyAnswersOpenAndCloseTheBattleWindow) {
    constexpr uint32_t BATTLE = GM_VIEW_DIALOG_FIRST_CODE + 27, ERROR_BOX = 6;
    constexpr uint32_t SEARCH_STATE = 0x10000118, READY = 0x10000130, ANSWER = 0x1000013a;
    struct Case {
        const char* what;
        uint32_t code;
        uint32_t words[2];  // {value} or {code, detail}; a text follows the answers
        bool leader, ready, readyHides, battleFirst, boxFirst;
        bool battle, partyHidden, box, boxDetail;
    };
    // clang-format off
    const Case cases[] = {
        {"the search stopped",             SEARCH_STATE, {0, 0},  true,  false, false, true,  false, false, false, false, false},
        {"the search goes on",             SEARCH_STATE, {1, 0},  true,  false, false, true,  false, true,  false, false, false},
        {"stopped, not the leader's",      SEARCH_STATE, {0, 0},  false, false, false, true,  false, true,  false, false, false},
        {"getting ready hides the window", READY,        {1, 0},  true,  true,  true,  false, false, false, true,  false, false},
        {"ready: the battle window",       READY,        {0, 0},  true,  true,  true,  false, false, true,  false, false, false},
        {"ready elsewhere: window stays",  READY,        {1, 0},  true,  true,  false, false, false, false, false, false, false},
        {"not ready yet",                  READY,        {0, 0},  true,  false, true,  false, false, false, false, false, false},
        {"an error box is up",             READY,        {0, 0},  true,  true,  true,  false, true,  false, false, true,  false},
        {"a member is ready",              READY,        {0, 0},  false, true,  true,  false, false, false, false, false, false},
        {"refused",                        ANSWER,       {56, 8}, true,  false, false, false, false, false, false, true,  false},
        {"the server's own text",          ANSWER,       {81, 8}, true,  false, false, false, false, false, false, true,  true},
        {"another detail",                 ANSWER,       {81, 3}, true,  false, false, false, false, false, false, false, false},
        {"to a member",                    ANSWER,       {56, 8}, false, false, false, false, false, false, false, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        g_fakeUi.map = MISSION_MAP_OUTPOST;
        g_fakeGmView.missionFlags = c.readyHides ? 0x80000 : 0;
        View v;
        if (c.battleFirst) {
            ASSERT_NE(GmViewDialogOpen(v.view, 27, true, nullptr), 0u);
        }
        if (c.boxFirst) FrameCreate(v.view, 0, ERROR_BOX, CFrameHarness::Proc(0), nullptr, nullptr);
        g_fakeGmKeys.leader = c.leader;
        g_fakeGmKeys.ready = c.ready;
        struct {
            uint32_t words[2];
            const char16_t* text;
        } record = {{c.words[0], c.words[1]}, TextCode(100)};
        FrameBroadcastMsg(c.code, &record, nullptr);
        EXPECT_EQ(FrameGetChild(v.view, BATTLE) != 0, c.battle);
        EXPECT_EQ((GmViewGetHideReasons(GM_VIEW_CONTROL_PARTY_MAIN) & 1) != 0, c.partyHidden);
        const uint32_t box = FrameGetChild(v.view, ERROR_BOX);
        EXPECT_EQ(box != 0, c.box);
        if (box && !c.boxFirst) {
            EXPECT_EQ((IFrame::FrameFromId(box)->style & 0x1000) != 0, c.boxDetail);
        }
    }
}
