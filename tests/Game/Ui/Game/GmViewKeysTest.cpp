#include "Game/Ui/Game/GmView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmBundle.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/UiContext.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeGmViewKeys.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"
#include "support/fakes/FakeUiPrefs.h"

// The game view's key commands over the fake clients: what a key asks of the character client,
// the agent views and the map, the hold keys and the developer keys' gate; and the carried
// bundle's button.

namespace {

constexpr uint32_t MOD_CTRL_SHIFT = EVENT_MOD_CTRL | EVENT_MOD_SHIFT;
constexpr uint32_t KEY_P = 80, KEY_D = 68, KEY_Z = 90;
constexpr uint32_t CHILD_WORLD_MAP = 145;
constexpr uint32_t PREF_NAMES_A = 89, PREF_CONCISE = 50;

void Reset(uint32_t map) {
    g_fakeUi = {};
    g_fakeUiPrefs = {};
    g_fakeUiPrefWindows = {};
    g_fakeGmView = {};
    g_fakeGmKeys = {};
    FakeGmSkReset();
    g_fakeLoading = {};
    g_fakeUi.map = map;
    CallLogTake();
}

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
        FrameDestroy(view);
        UiContextDestroy();
    }
    void Down(uint32_t key, uint32_t modifiers = 0) {
        const FrameKeyMsg msg = {key, 0, modifiers};
        GmViewKeyCommand(view, &msg);
    }
    void Up(uint32_t key) {
        const FrameKeyMsg msg = {key, 1, 0};
        GmViewKeyRelease(view, &msg);
    }
    void Press(uint32_t key, uint32_t modifiers = 0) {
        Down(key, modifiers);
        Up(key);
    }
};

std::string Calls() { return CallLogText(CallLogTake()); }

}  // namespace

// With the world map over the view every key but the map's own two does nothing; escape and
// the map key each take it away and give the HUD back.
TEST(GmViewKeys, WithTheWorldMapFullOnlyItsKeysAct) {
    for (uint32_t hideKey : {302u, 140u}) {
        SCOPED_TRACE(hideKey);
        Reset(MISSION_MAP_GAME);
        g_fakeGmKeys.bundle = 5;
        g_fakeGmSk.automatic = 7;
        View v;
        FrameCreate(v.view, 0, CHILD_WORLD_MAP, FrameDefProc, nullptr, nullptr);
        IGmView::Get().flags |= GM_VIEW_FLAG_WORLD_MAP_FULL;
        GmViewShowAllControls(v.view, GM_VIEW_SHOW_WORLD_MAP, false);
        for (uint32_t key : {205u, 175u, 147u, 160u, 227u, 300u, 301u}) v.Press(key);
        EXPECT_EQ(Calls(), "");
        EXPECT_EQ(g_fakeGmSk.manual, 0u);

        v.Press(hideKey);
        EXPECT_FALSE(FrameGetChild(v.view, CHILD_WORLD_MAP));
        EXPECT_FALSE(IGmView::Get().flags & GM_VIEW_FLAG_WORLD_MAP_FULL);
        EXPECT_EQ(GmViewGetHideReasons(13) & (1u << GM_VIEW_SHOW_WORLD_MAP), 0u);
        EXPECT_EQ(Calls(), "");
        v.Press(205);
        EXPECT_EQ(Calls(), "CharCliDropBundle\n");
    }
}

// Holding 137 shows the first name class the other way round; the release takes the
// preference as it is then, not as it was at the press.
TEST(GmViewKeys, HoldKeyRestoresFromThePreferenceOnRelease) {
    constexpr uint32_t NAMES_OUTPOST = 0x6A0;
    struct HoldCase {
        uint32_t before, after;  // flag preference 89 at the press and at the release
    };
    for (const HoldCase& c : {HoldCase{0, 0}, HoldCase{0, 1}, HoldCase{1, 0}, HoldCase{1, 1}}) {
        SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.after));
        Reset(MISSION_MAP_OUTPOST);
        g_fakeUiPrefs.flags[PREF_NAMES_A] = c.before;
        View v;
        EXPECT_EQ(g_fakeGmKeys.nameMask, c.before ? NAMES_OUTPOST : 0u);
        v.Down(137);
        EXPECT_EQ(g_fakeGmKeys.nameMask, c.before ? 0u : NAMES_OUTPOST);
        EXPECT_EQ((IGmView::Get().flags & GM_VIEW_FLAG_NAMES_A) != 0, c.before == 0);
        g_fakeUiPrefs.flags[PREF_NAMES_A] = c.after;
        v.Up(137);
        EXPECT_EQ(g_fakeGmKeys.nameMask, c.after ? NAMES_OUTPOST : 0u);
        EXPECT_EQ((IGmView::Get().flags & GM_VIEW_FLAG_NAMES_A) != 0, c.after != 0);
    }
}

// The developer keys come through the frame system's registrations: only a game master gets
// them, only with Ctrl and Shift exactly; a press the view gets without the privilege (taken
// away after the build) does nothing either.
TEST(GmViewKeys, DeveloperKeysNeedCtrlShiftAndTheGameMasterPrivilege) {
    struct DevCase {
        bool gameMaster;
        uint32_t modifiers;
        bool acts;
    };
    const DevCase cases[] = {
        {true, MOD_CTRL_SHIFT, true},
        {true, EVENT_MOD_CTRL, false},
        {true, EVENT_MOD_SHIFT, false},
        {true, MOD_CTRL_SHIFT | EVENT_MOD_ALT, false},
        {true, 0, false},
        {false, MOD_CTRL_SHIFT, false},
    };
    for (const DevCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.gameMaster) + " " + std::to_string(c.modifiers));
        Reset(MISSION_MAP_GAME);
        g_fakeUi.gameMaster = c.gameMaster;
        g_fakeLoading.mapCreated = true;
        View v;
        FrKeyPress(KEY_P, 0, c.modifiers);
        FrKeyRelease(KEY_P);
        FrKeyPress(KEY_Z, 0, c.modifiers);
        FrKeyRelease(KEY_Z);
        EXPECT_EQ(Calls(), c.acts ? "MapTogglePathDebug(60FF0000)\nSend(/.hotkey 1 4)\n" : "");
    }
    Reset(MISSION_MAP_GAME);
    g_fakeUi.gameMaster = true;
    g_fakeLoading.mapCreated = true;
    View v;
    g_fakeUi.gameMaster = false;  // the server took the privilege away
    v.Press(KEY_P, MOD_CTRL_SHIFT);
    v.Press(KEY_Z, MOD_CTRL_SHIFT);
    EXPECT_EQ(Calls(), "");
}

// Developer key D flips the concise descriptions while held, once however often it repeats.
TEST(GmViewKeys, DeveloperKeyDFlipsPreference50UntilReleased) {
    Reset(MISSION_MAP_GAME);
    g_fakeUi.gameMaster = true;
    View v;
    v.Down(KEY_D, MOD_CTRL_SHIFT);
    EXPECT_EQ(g_fakeUiPrefs.flags[PREF_CONCISE], 1u);
    v.Down(KEY_D, MOD_CTRL_SHIFT);
    EXPECT_EQ(g_fakeUiPrefs.flags[PREF_CONCISE], 1u);
    v.Up(KEY_D);
    EXPECT_EQ(g_fakeUiPrefs.flags[PREF_CONCISE], 0u);
    EXPECT_FALSE(IGmView::Get().flags & GM_VIEW_FLAG_QUICK_TOGGLE);
}

// 205 drops a carried bundle; escape drops it too once there is no target to clear first.
TEST(GmViewKeys, DropKeyAndEscapeDropTheBundle) {
    Reset(MISSION_MAP_GAME);
    g_fakeGmKeys.bundle = 5;
    View v;
    v.Press(205);
    EXPECT_EQ(Calls(), "CharCliDropBundle\n");
    g_fakeGmSk.manual = 9;
    v.Press(302);
    EXPECT_EQ(Calls(), "AvSelectSetManual(0)\n");
    v.Press(302);
    EXPECT_EQ(Calls(), "CharCliDropBundle\n");
}

// Escape with nothing to close, no target and no bundle cancels the current action.
TEST(GmViewKeys, EscapeWithNothingElseCancelsTheAction) {
    Reset(MISSION_MAP_GAME);
    View v;
    v.Press(302);
    EXPECT_EQ(Calls(), "CancelAction\nReportStop\n");
}

// Key 194 belongs to two start menu items: the observer's (not shown to a player) and the
// player's (disabled in an explorable map). In an explorable map it does nothing; in an
// outpost it reaches its window.
TEST(GmViewKeys, KeyBoundOnlyToUnavailableStartMenuItemsDoesNothing) {
    for (uint32_t map : {MISSION_MAP_GAME, MISSION_MAP_OUTPOST}) {
        SCOPED_TRACE(map);
        Reset(map);
        View v;
        CLogCapture log;
        v.Press(194);
        EXPECT_EQ(log.Contains("ObserveSelect"), map == MISSION_MAP_OUTPOST);
    }
}

// Shift turns the target cycles round; the masks follow the map.
TEST(GmViewKeys, TargetCyclesByMapAndShift) {
    struct CycleCase {
        uint32_t map, key, modifiers;
        const char* call;
    };
    const CycleCase cases[] = {
        {MISSION_MAP_GAME, 149, 0, "AvCycleNext(0x2008)\n"},
        {MISSION_MAP_GAME, 149, EVENT_MOD_SHIFT, "AvCyclePrev(0x2008)\n"},
        {MISSION_MAP_OUTPOST, 158, 0, "AvCyclePrev(0x2000001)\n"},
        {MISSION_MAP_GAME, 197, EVENT_MOD_SHIFT, "AvCycleNext(0x1000600)\n"},
        {MISSION_MAP_GAME, 188, 0, "AvCycleNearest(0xa000093)\n"},
        {MISSION_MAP_OUTPOST, 188, 0, "AvCycleNearest(0xa0)\n"},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.key);
        Reset(c.map);
        View v;
        v.Press(c.key, c.modifiers);
        EXPECT_EQ(Calls(), c.call);
    }
}

// The bundle's button: enabled while the controlled agent carries a bundle, a swap keeps it,
// a drop or a change to none disables it, and a click drops the bundle.
TEST(GmBundle, ButtonFollowsTheControlledAgentsBundle) {
    Reset(MISSION_MAP_GAME);
    CFrameDriverHarness h;
    FakeUiRegisterTextFilesOnce();
    g_fakeGmKeys.bundle = 3;
    const uint32_t frame = FrameCreate(0, 0, 11, GmBundleProc, nullptr, u"Bundle");
    const uint32_t button = FrameGetChild(frame, 0);
    ASSERT_TRUE(button);
    EXPECT_TRUE(FrameIsEnabled(button));
    const uint32_t controlled = 0;  // the fake's controlled agent
    uint32_t swap[2] = {controlled, 4};
    FrameBroadcastMsg(UI_MSG_AGENT_BUNDLE_CHANGED, swap, nullptr);
    EXPECT_TRUE(FrameIsEnabled(button));
    uint32_t other[2] = {controlled + 1, 0};  // another agent's bundle is not ours
    FrameBroadcastMsg(UI_MSG_AGENT_BUNDLE_CHANGED, other, nullptr);
    EXPECT_TRUE(FrameIsEnabled(button));
    FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(Calls(), "CharCliDropBundle\n");
    uint32_t dropped[1] = {controlled};
    FrameBroadcastMsg(UI_MSG_AGENT_BUNDLE_DROPPED, dropped, nullptr);
    EXPECT_FALSE(FrameIsEnabled(button));
    uint32_t taken[2] = {controlled, 6};
    FrameBroadcastMsg(UI_MSG_AGENT_BUNDLE_CHANGED, taken, nullptr);
    EXPECT_TRUE(FrameIsEnabled(button));
    FrameDestroy(frame);
}
