#include "Game/Ui/Game/GmView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Dialog/DlgDev.h"
#include "Game/Ui/Game/GmContext.h"
#include "Game/Ui/Game/GmBundle.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/GmViewWorldMap.h"
#include "Game/Ui/UiContext.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeObReads.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"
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

// What the party keys broadcast and what the chat window is told, as call-log lines:
// "Select(agent)", "HeroPanel(hero)", "PetPanel(agent)", "Chat(msg)", "Chat(msg,name)".
void RecordProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t* words = (const uint32_t*)p1;
    switch (hdr->msgId) {
        case 0x100000b3: CallLogAdd("Select(" + std::to_string(words[1]) + ")"); return;
        case 0x1000019e: CallLogAdd("HeroPanel(" + std::to_string((uintptr_t)p1) + ")"); return;
        case 0x100001b5: CallLogAdd("PetPanel(" + std::to_string((uintptr_t)p1) + ")"); return;
        case 89:
        case 86: CallLogAdd("Chat(" + std::to_string(hdr->msgId) + ")"); return;
        case 90: CallLogAdd("Chat(90," + CallLogUtf8((const char16_t*)p1) + ")"); return;
        default: FrameDefProc(hdr, p1, p2);
    }
}

// A recording frame in place of the view's chat window, listening to the party keys' notices.
void Record(uint32_t view) {
    if (uint32_t chat = FrameGetChild(view, 13)) FrameDestroy(chat);
    const uint32_t chat = FrameCreate(view, 0, 13, RecordProc, nullptr, nullptr);
    for (uint32_t code : {0x100000b3u, 0x1000019eu, 0x100001b5u}) FrameSubscribeMsg(chat, code);
    CallLogTake();
}

}  // namespace

// Once the world map has faded in over the view every key but the map's own two does
// nothing; escape and the map key each take it away and give the HUD back.
TEST(GmViewKeys, WithTheWorldMapFullOnlyItsKeysAct) {
    for (uint32_t hideKey : {302u, 140u}) {
        SCOPED_TRACE(hideKey);
        Reset(MISSION_MAP_GAME);
        g_fakeGmKeys.bundle = 5;
        g_fakeGmSk.automatic = 7;
        View v;
        GmViewSetWorldMapProc(FrameDefProc);
        GmViewWorldMapShow(v.view);
        EXPECT_TRUE(FrameGetChild(v.view, CHILD_WORLD_MAP));
        EXPECT_FALSE(IGmView::Get().flags & GM_VIEW_FLAG_WORLD_MAP_FULL);  // until it has faded in
        const FrameTimerMsg faded = {1, 0.3f};
        IGmView::Dispatch(v.view, FRAME_MSG_TIMER, (void*)&faded, nullptr);
        EXPECT_TRUE(IGmView::Get().flags & GM_VIEW_FLAG_WORLD_MAP_FULL);
        for (uint32_t key : {205u, 175u, 147u, 160u, 227u, 300u, 301u}) v.Press(key);
        EXPECT_EQ(Calls(), "");
        EXPECT_EQ(g_fakeGmSk.manual, 0u);

        v.Press(hideKey);
        EXPECT_FALSE(GmViewWorldMapShown(v.view));  // it fades out, then goes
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
// outpost it opens the observer's selection window, which asks for the list at once.
TEST(GmViewKeys, KeyBoundOnlyToUnavailableStartMenuItemsDoesNothing) {
    for (uint32_t map : {MISSION_MAP_GAME, MISSION_MAP_OUTPOST}) {
        SCOPED_TRACE(map);
        Reset(map);
        FakeObReset();
        View v;
        v.Press(194);
        EXPECT_EQ(g_fakeOb.listRequests, map == MISSION_MAP_OUTPOST ? 1u : 0u);
    }
}

// For an observer the same key asks whether to stop observing (child 97); the answer yes is
// what tells the mission client.
TEST(GmViewKeys, AnObserversObserveKeyAsksWhetherToLeave) {
    Reset(MISSION_MAP_GAME);
    g_fakeUi.observer = true;
    View v;
    v.Press(194);
    EXPECT_NE(FrameGetChild(v.view, 97), 0u);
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

// The party keys: a member's slot, the first player, the cycle (no current target: from the
// first or last member, skipping agents not in view), the commanders and the heroes' skills.
TEST(GmViewKeys, PartyKeysSelectMembersAndOrderHeroes) {
    constexpr uint32_t PLAYER = 5, PLAYER_AGENT = 40, HERO = 41, TEAM = 42, HENCHMAN = 43, PET = 50, HERO_PET = 51;
    struct PartyCase {
        uint32_t map, key, modifiers;
        bool activating, suppressed;
        const char* calls;       // the call log
        const char* skillCalls;  // what reached the character client's skill bar
    };
    const PartyCase cases[] = {
        {MISSION_MAP_GAME, 150, 0, false, false, "Select(40)\n", ""},
        // A selected agent the views know becomes the manual target.
        {MISSION_MAP_GAME, 151, 0, false, false, "AvSelectSetManual(41)\nSelect(41)\n",
         "SetManual(41)"},                                 // a hero by its agent
        {MISSION_MAP_GAME, 152, 0, false, false, "", ""},  // a team agent
        {MISSION_MAP_GAME, 198, 0, false, false, "", ""},  // past the party
        {MISSION_MAP_GAME, 159, 0, false, false, "Select(40)\n", ""},
        // the player's agent is not in view
        {MISSION_MAP_GAME, 202, 0, false, false, "AvSelectSetManual(41)\nSelect(41)\n", "SetManual(41)"},
        {MISSION_MAP_GAME, 203, 0, false, false, "AvSelectSetManual(43)\nSelect(43)\n", "SetManual(43)"},
        {MISSION_MAP_GAME, 202, EVENT_MOD_SHIFT, false, false, "AvSelectSetManual(43)\nSelect(43)\n", "SetManual(43)"},
        {MISSION_MAP_GAME, 220, 0, false, false, "HeroPanel(3)\n", ""},
        {MISSION_MAP_GAME, 295, 0, false, false, "HeroPanel(4)\n", ""},  // commander slot 4
        {MISSION_MAP_GAME, 221, 0, false, false, "", ""},                // a free commander slot
        {MISSION_MAP_GAME, 224, 0, false, false, "PetPanel(51)\n", ""},
        {MISSION_MAP_GAME, 223, 0, false, false, "", ""},  // no controlled agent, so no pet of its own
        {MISSION_MAP_GAME, 231, 0, false, false, "", "HeroUse(41,2,7)"},
        {MISSION_MAP_GAME, 231, 0, true, false, "", "HeroCancel(41,2)"},
        {MISSION_MAP_GAME, 231, 0, false, true, "", "SendUse(41,2)"},
        {MISSION_MAP_OUTPOST, 231, 0, false, false, "", ""},
        {MISSION_MAP_OUTPOST, 231, 0, false, true, "", "SendUse(41,2)"},
        {MISSION_MAP_GAME, 232, 0, false, false, "", ""},  // an empty skill slot
        {MISSION_MAP_GAME, 272, 0, false, false, "", ""},  // commander slot 4's hero has no agent
    };
    for (const PartyCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.modifiers) + " map " + std::to_string(c.map));
        Reset(c.map);
        g_fakeGmCamMode.agents.clear();
        g_fakeGmCamMode.agents[HERO];
        g_fakeGmCamMode.agents[HENCHMAN];
        g_fakeGmView.playerAgent = PLAYER_AGENT;
        g_fakeGmView.target = 7;
        g_fakeGmKeys.party = {{0, 0, PLAYER}, {1, 1, HERO}, {2, 1, TEAM}, {3, 1, HENCHMAN}};
        g_fakeGmKeys.heroMembers = {HERO};
        g_fakeGmKeys.henchmen = {HENCHMAN};
        g_fakeGmKeys.heroAgents = {{3, HERO}, {4, 0}};
        g_fakeGmKeys.pets = {{PET, 99}, {HERO_PET, HERO}};
        FakeGmSkSlotOf(HERO, 2) = {11, 0};
        FakeGmSkSlotOf(HERO, 2).activating = c.activating;
        View v;
        GmContextGet()->heroIds[0] = 3;
        GmContextGet()->heroIds[4] = 4;
        Record(v.view);
        if (c.suppressed) v.Down(208);
        v.Press(c.key, c.modifiers);
        EXPECT_EQ(Calls(), c.calls);
        std::string skillCalls;
        for (const std::string& call : g_fakeGmSk.calls) skillCalls += call;
        EXPECT_EQ(skillCalls, c.skillCalls);
        GmContextGet()->heroIds[0] = GmContextGet()->heroIds[4] = 0;
    }
}

// The reply keys: 136 opens the chat, with Ctrl whispers to the target's player; 190 whispers
// to the last partner; the smart target cycles only from a target the mask takes.
TEST(GmViewKeys, ReplyAndSmartTargetKeys) {
    struct ReplyCase {
        uint32_t key, modifiers, target, manual, automatic, matching;
        const char* calls;
    };
    const ReplyCase cases[] = {
        {136, 0, 0, 0, 0, 0, "Chat(89)\nChat(86)\n"},
        {136, EVENT_MOD_CTRL, 41, 0, 0, 0, "Chat(90,Ally)\n"},
        {136, EVENT_MOD_CTRL, 42, 0, 0, 0, ""},  // no player behind the target
        {136, EVENT_MOD_CTRL, 0, 0, 0, 0, ""},
        {190, 0, 0, 0, 0, 0, "Chat(89)\nChat(90,Partner)\n"},
        {300, 0, 0, 9, 0, 9, "AvCycleNext(0x2008)\n"},
        {300, 0, 0, 9, 7, 0, "AvSelectSetManual(7)\n"},  // the manual target is of no kind the mask takes
        {300, 0, 0, 9, 0, 0, "AvCycleNearest(0x2008)\n"},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " target " + std::to_string(c.target) + " manual " +
                     std::to_string(c.manual));
        Reset(MISSION_MAP_GAME);
        g_fakeGmCamMode.agents.clear();
        g_fakeGmCamMode.agents[41];
        g_fakeGmCamMode.agents[42];
        g_fakeGmView.target = c.target;
        g_fakeGmKeys.agentPlayers = {{41, 5}};
        g_fakeGmKeys.chatNames = {{5, u"Ally"}};
        g_fakeGmKeys.lastPartner = u"Partner";
        g_fakeGmKeys.matching = c.matching;
        g_fakeGmSk.manual = c.manual;
        g_fakeGmSk.automatic = c.automatic;
        View v;
        Record(v.view);
        v.Press(c.key, c.modifiers);
        EXPECT_EQ(Calls(), c.calls);
    }
}

// The switches of the models and the agent engine, the developer dialogs and the prop under
// the pointer, each behind Ctrl+Shift and the privilege.
TEST(GmViewKeys, DeveloperSwitchesDialogsAndThePropRay) {
    constexpr uint32_t KEY_F4 = 35, KEY_F5 = 36, KEY_F6 = 37, KEY_F11 = 42, KEY_S = 83;
    Reset(MISSION_MAP_GAME);
    g_fakeUi.gameMaster = true;
    g_fakeLoading.mapCreated = true;
    View v;
    v.Press(KEY_F4, MOD_CTRL_SHIFT);
    v.Press(KEY_S, MOD_CTRL_SHIFT);
    EXPECT_EQ(Calls(), "ModelToggleDebug\nAgentToggleDebug\n");
    // The sound tuner opens and closes; the style sheet opens once and stays.
    for (uint32_t pass = 0; pass < 2; ++pass) {
        v.Press(KEY_F5, MOD_CTRL_SHIFT);
        v.Press(KEY_F6, MOD_CTRL_SHIFT);
        const uint32_t tuner = FrameGetChild(v.view, 17);
        EXPECT_EQ(tuner != 0, pass == 0);
        if (tuner) {
            EXPECT_TRUE(FrameHasClass(tuner, DlgDevSoundProc));
        }
        const uint32_t sheet = FrameGetChild(v.view, 18);
        ASSERT_NE(sheet, 0u);
        EXPECT_TRUE(FrameHasClass(sheet, DlgDevTextProc));
    }
    CLogCapture log;
    v.Press(KEY_F11, MOD_CTRL_SHIFT);
    EXPECT_TRUE(log.Contains("No prop intersection found"));
    g_fakeGmKeys.prop = 2;
    v.Press(KEY_F11, MOD_CTRL_SHIFT);
    EXPECT_TRUE(log.Contains("Intersection with prop file \"Prop.mdl\" found"));
    char16_t archived[3];
    MakeArchiveFilePath(0x1a2b3, archived);
    g_fakeGmKeys.propName = archived;
    v.Press(KEY_F11, MOD_CTRL_SHIFT);
    EXPECT_TRUE(log.Contains("Intersection with prop file 0x1a2b3 found"));
}

// Without the privilege the developer keys open no tool window.
TEST(GmViewKeys, DeveloperDialogsAreAGameMastersOnly) {
    constexpr uint32_t KEY_F5 = 36, KEY_F6 = 37;
    Reset(MISSION_MAP_GAME);
    g_fakeLoading.mapCreated = true;
    View v;
    v.Press(KEY_F5, MOD_CTRL_SHIFT);
    v.Press(KEY_F6, MOD_CTRL_SHIFT);
    EXPECT_EQ(FrameGetChild(v.view, 17), 0u);
    EXPECT_EQ(FrameGetChild(v.view, 18), 0u);
}

// The player's flags change the keys: a privilege granted after the build brings the
// developer keys; one taken away takes them and examine mode.
TEST(GmViewKeys, PlayerFlagsRegisterTheKeysAgain) {
    Reset(MISSION_MAP_GAME);
    g_fakeLoading.mapCreated = true;
    View v;
    FrKeyPress(KEY_P, 0, MOD_CTRL_SHIFT);
    FrKeyRelease(KEY_P);
    EXPECT_EQ(Calls(), "");
    g_fakeUi.gameMaster = true;
    FrameBroadcastMsg(MISSION_NOTIFY_PLAYER_FLAGS, nullptr, nullptr);
    FrKeyPress(KEY_P, 0, MOD_CTRL_SHIFT);
    FrKeyRelease(KEY_P);
    EXPECT_EQ(Calls(), "MapTogglePathDebug(60FF0000)\n");
    IGmView::Get().flags |= GM_VIEW_FLAG_EXAMINE;
    g_fakeUi.gameMaster = false;
    FrameBroadcastMsg(MISSION_NOTIFY_PLAYER_FLAGS, nullptr, nullptr);
    EXPECT_FALSE(IGmView::Get().flags & GM_VIEW_FLAG_EXAMINE);
    g_fakeUi.gameMaster = true;  // the keys went with the privilege: a press finds none
    FrKeyPress(KEY_P, 0, MOD_CTRL_SHIFT);
    FrKeyRelease(KEY_P);
    EXPECT_EQ(Calls(), "");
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
    Calls();  // what opening fetched, e.g. a text file when this test runs first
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

namespace {

void TemplateRecordProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId < 0x100001bc || hdr->msgId > 0x100001be) return FrameDefProc(hdr, p1, p2);
    const uint32_t* words = (const uint32_t*)p1;
    char line[64];
    snprintf(line, sizeof(line), "Open(0x%x,%u,%u)", hdr->msgId & 0xFFF, words[0], words[1]);
    CallLogAdd(line);
}

}  // namespace

// The template keys ask for their windows with {type, controlled agent}. The save windows'
// keys (212, 213) are not asked for without a controlled character: a save window reads the
// build to save from its record when no agent is named, and these two words carry none.
TEST(GmViewKeys, TemplateKeysNameTheControlledCharacter) {
    struct Case {
        uint32_t key, controlled;
        const char* calls;
    };
    const Case cases[] = {
        {210, 7, "Open(0x1bc,0,7)\n"}, {211, 7, "Open(0x1bd,2,7)\n"}, {212, 7, "Open(0x1be,1,7)\n"},
        {213, 7, "Open(0x1be,0,7)\n"}, {210, 0, "Open(0x1bc,0,0)\n"}, {212, 0, ""},
        {213, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " controlled " + std::to_string(c.controlled));
        Reset(MISSION_MAP_OUTPOST);
        g_fakeUi.pvpCharacter = 1;
        g_fakeUi.controlled = c.controlled;
        View v;
        const uint32_t recorder = FrameCreate(0, 0, 40, TemplateRecordProc, nullptr, nullptr);
        for (uint32_t code : {0x100001bcu, 0x100001bdu, 0x100001beu}) FrameSubscribeMsg(recorder, code);
        CallLogTake();
        v.Down(c.key);
        EXPECT_EQ(Calls(), c.calls);
        FrameDestroy(recorder);
    }
}
