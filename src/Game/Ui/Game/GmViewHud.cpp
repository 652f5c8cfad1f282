/*
 * Builds the HUD under the view's frame from one constant table. CreateHud walks HUD_ROWS in
 * order, lets Wanted drop the rows that don't fit the current Situation, makes a frame for each
 * remaining row and then lets Tell give it its first state. A row's code ties the steps together:
 * it is the child's number under the view and the key that CreateParam and Tell switch on. The
 * party windows, reopened dialogs and start menu buttons come after the table's children.
 * CreateStartMenuButtons skips buttons that already exist, so it can run again on a live view.
 */
#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Param/Param.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Game/AgentText/AtParty.h"
#include "Game/Ui/Game/Compass/Compass.h"
#include "Game/Ui/Game/Controls/GmCtlVirtualJoystick.h"
#include "Game/Ui/Game/GmAgentSelection.h"
#include "Game/Ui/Game/GmAgentStatus.h"
#include "Game/Ui/Game/GmBlurb.h"
#include "Game/Ui/Game/GmBundle.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmCameraSwipeZone.h"
#include "Game/Ui/Game/GmChat.h"
#include "Game/Ui/Game/GmDmgMonitor.h"
#include "Game/Ui/Game/GmEffect.h"
#include "Game/Ui/Game/GmHelpGuide.h"
#include "Game/Ui/Game/GmLevelProgress.h"
#include "Game/Ui/Game/GmMissionProgress.h"
#include "Game/Ui/Game/GmMissionStatus.h"
#include "Game/Ui/Game/GmMobileActionCluster.h"
#include "Game/Ui/Game/GmPerf.h"
#include "Game/Ui/Game/GmSkBar.h"
#include "Game/Ui/Game/GmSkMonitor.h"
#include "Game/Ui/Game/GmSkWarmup.h"
#include "Game/Ui/Game/GmStartMenu.h"
#include "Game/Ui/Game/GmStatusClock.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/GmWeaponBar.h"
#include "Game/Ui/Game/ObAuto.h"
#include "Game/Ui/Game/Party/PtObserved.h"
#include "Game/Ui/Game/QuestTaskTracker.h"
#include "Game/Ui/Pregame/DnStat.h"
#include "Game/Ui/UiDistrict.h"
#include "Game/Ui/UiFrameQueue.h"
#include "Game/Ui/UiPlacementContainer.h"

// The HUD children, one row each in the order they are made: which kind of player and which
// layout gets each, its frame name (none on the mobile layout unless said), style, depth
// layer and title. What a child is told after it is made follows the table.

namespace IGmView {
namespace {

// Each value names a condition that Wanted evaluates when the HUD is built. A new value needs its
// own case there, or Wanted falls through to false and its rows are never made.
enum Who : uint32_t {
    WHO_ALWAYS,
    WHO_OBSERVER,
    WHO_PLAYER,
    WHO_PLAYER_MOBILE,   // players on the mobile layout
    WHO_PLAYER_DESKTOP,  // players on the desktop layout
    WHO_MOBILE,
    WHO_DESKTOP,
    WHO_WEAPON_BAR,  // players on the desktop layout, not in an explorable map of the fifth chapter
    WHO_DISTRICT,    // outposts with a district number
    WHO_PERF,        // the switch "perf"
};

// Zero and negative numbers are usable layers (the table has -4 to 10), so "leave the layer alone"
// needs a value far outside that range.
constexpr int32_t NO_DEPTH = 0x7FFFFFFF;
// The bag slot of the items the game hands the player (rewards, returned items) to take.
constexpr uint32_t ITEM_BAG_SLOT_AUXILIARY = 6;
// Rows with this value skip FrameSetTitle; in the table these are the mobile-only rows and the
// perf display.
constexpr uint32_t NO_TITLE = 0;

// Changing a row's code means changing the matching cases in CreateParam and Tell too, as well as
// the test for 112 in CreateHud. Nothing ties them together at compile time, and a missed case
// silently falls to the default.
struct HudRow {
    uint32_t code;
    Who who;
    const char16_t* name;
    // When false, the mobile layout passes a null name to FrameCreate. "Compass" is therefore
    // nameless on mobile, while "Bundle" keeps its name on both layouts.
    bool nameOnMobile;
    FrameProc proc;
    // Just one of the two is used, picked by layout: StatEnergy is made with 0x92000 on desktop
    // and 0x1092000 on mobile.
    uint32_t style, mobileStyle;
    int32_t depth;
    // A text number that CreateHud turns into text through TextCode, not a string.
    uint32_t title;
};

// Gives the InputGuide row a frame with no behaviour of its own: every message goes to the default
// handling.
void EmptyProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

// The compass turns with the camera, which lives in the view above it.
bool CompassCameraLook(float* x, float* y) {
    // Only x and y of the look vector are handed on. The height is dropped and the pair is not
    // normalised again here.
    MathVec3 look{};
    GmCamGetLookVector(&look, false);
    *x = look.x;
    *y = look.y;
    return true;
}

// The mobile HUD's game button asks its image (message 95): the fourth of its strip.
constexpr uint32_t GM_VIEW_BUTTON_MSG_IMAGE = 95;
constexpr uint32_t GM_VIEW_BUTTON_IMAGE = 3;
// Tell pushes this onto the button of row 95, on top of the UiCtlBtnProc it was made with. Row 94
// is the other mobile button and gets a different class.
void MobileButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // p2 is where the answer is written, so a request without it takes the default path instead of
    // writing through null.
    if (hdr->msgId == GM_VIEW_BUTTON_MSG_IMAGE && p2) {
        *(uint32_t*)p2 = GM_VIEW_BUTTON_IMAGE;
        // Returning here keeps the default handling from seeing a question that is already
        // answered.
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

// clang-format off
constexpr HudRow HUD_ROWS[] = {
    {96,  WHO_OBSERVER,       u"ObserveAuto",           true,  ObAutoProc,                     0,       0,         NO_DEPTH, 743},
    {98,  WHO_OBSERVER,       u"ObservedPartiesHud",    true,  PtObservedPartiesHudProc,       0,       0,         -4,       744},
    {103, WHO_PLAYER,         u"NpcDialogue1",          true,  UiFrameQueueProc,               0,       0,         NO_DEPTH, 731},
    {104, WHO_PLAYER,         u"NpcDialogue2",          true,  UiFrameQueueProc,               0,       0,         NO_DEPTH, 732},
    {11,  WHO_PLAYER,         u"Bundle",                true,  GmBundleProc,                   0,       0,         2,        734},
    {84,  WHO_PLAYER_MOBILE,  u"JoystickRegion",        true,  GmCtlVirtualJoystickRegionProc, 0,       0,         -1,       NO_TITLE},
    {12,  WHO_PLAYER_MOBILE,  u"CameraSwipeZone",       true,  GmCameraSwipeZoneProc,          0,       0,         -1,       NO_TITLE},
    {93,  WHO_PLAYER_MOBILE,  u"MobileActionCluster",   true,  GmMobileActionClusterProc,      0,       0,         NO_DEPTH, NO_TITLE},
    {95,  WHO_PLAYER_MOBILE,  nullptr,                  false, UiCtlBtnProc,                   0,       0,         8,        NO_TITLE},
    {14,  WHO_PLAYER,         u"Compass",               false, CompassProc,                    0,       0,         -1,       735},
    {77,  WHO_PLAYER,         u"Effects",               false, GmEffectProc,                   0x1000,  0x1000,    -3,       737},
    {106, WHO_PLAYER,         u"Hint",                  true,  UiFrameQueueProc,               0,       0,         NO_DEPTH, 741},
    {85,  WHO_PLAYER,         u"LevelProgress",         false, GmLevelProgressProc,            0,       0x1000,    NO_DEPTH, 739},
    {90,  WHO_PLAYER,         u"MissionProgress",       false, GmMissionProgressProc,          0,       0,         NO_DEPTH, 742},
    {112, WHO_PLAYER_DESKTOP, u"SkillBar",              true,  GmSkBarProc,                    0xC000,  0xC000,    NO_DEPTH, 745},
    {115, WHO_PLAYER,         u"SkillWarmup",           true,  GmSkWarmupCallback,             0,       0,         1,        747},
    {114, WHO_PLAYER,         u"SkillUpkeep",           false, GmEffectProc,                   0x3000,  0x3000,    NO_DEPTH, 748},
    {119, WHO_PLAYER,         u"StatEnergy",            false, GmAgentStatusProc,              0x92000, 0x1092000, 1,        738},
    {120, WHO_PLAYER,         u"StatHealth",            false, GmAgentStatusProc,              0xA2000, 0x8A2000,  1,        740},
    {124, WHO_PLAYER,         u"BtnTrade",              true,  UiCtlBtnProc,                   0x40000, 0x40000,   NO_DEPTH, 39368},
    {125, WHO_WEAPON_BAR,     u"WeaponBar",             true,  GmWeaponBarProc,                0,       0,         NO_DEPTH, 752},
    {123, WHO_PLAYER,         u"TaskTracker",           true,  QuestTaskTrackerProc,           0,       0,         -1,       79570},
    {82,  WHO_PLAYER,         u"InputGuide",            true,  EmptyProc,                      0,       0,         NO_DEPTH, 79568},
    {105, WHO_ALWAYS,         u"Blurb",                 true,  UiFrameQueueProc,               0,       0,         NO_DEPTH, 733},
    {13,  WHO_ALWAYS,         u"Chat",                  false, GmChatProc,                     0,       0,         NO_DEPTH, 845},
    {15,  WHO_ALWAYS,         u"DamageMonitor",         true,  GmDmgMonitorProc,               0,       0,         1,        51742},
    {78,  WHO_DISTRICT,       u"District",              false, UiCtlDistrictProc,              0x2000,  0x2000,    NO_DEPTH, 736},
    {79,  WHO_ALWAYS,         u"DnStat",                true,  DnStatProc,                     0,       0,         NO_DEPTH, 57883},
    {16,  WHO_ALWAYS,         u"StClock",               true,  GmStatusClockProc,              0x800,   0x800,     10,       78872},
    {91,  WHO_ALWAYS,         u"MissionStatus",         true,  UiPlacementContainerProc,       0,       0,         4,        59866},
    {107, WHO_ALWAYS,         u"NotifyText",            true,  UiFrameQueueProc,               0,       0,         NO_DEPTH, 51771},
    {7,   WHO_PERF,           u"Perf",                  true,  GmPerfProc,                     0,       0,         9,        NO_TITLE},
    {113, WHO_ALWAYS,         u"SkillMonitor",          false, GmSkMonitorCallback,            0,       0,         1,        746},
    {94,  WHO_MOBILE,         nullptr,                  false, UiCtlBtnProc,                   0,       0,         8,        NO_TITLE},
    {121, WHO_DESKTOP,        u"StartMenuBar",          true,  GmStartMenuBarProc,             32,      32,        8,        749},
    {122, WHO_ALWAYS,         u"Target",                false, GmAgentSelectionProc,           0,       0x1000,    NO_DEPTH, 750},
};
// clang-format on

bool Wanted(Who who, const Situation& s) {
    // Whoever is not an observer counts as a player, so WHO_PLAYER and WHO_OBSERVER rows never
    // appear together.
    const bool player = !s.observer;
    switch (who) {
        case WHO_ALWAYS: return true;
        case WHO_OBSERVER: return s.observer;
        case WHO_PLAYER: return player;
        case WHO_PLAYER_MOBILE: return player && s.mobile;
        case WHO_PLAYER_DESKTOP: return player && !s.mobile;
        case WHO_MOBILE: return s.mobile;
        case WHO_DESKTOP: return !s.mobile;
        case WHO_WEAPON_BAR: return player && !s.mobile && !s.explorableChapter5;
        // A negative district means there is none. Tell later casts the number to unsigned for
        // this row, which relies on this check having passed.
        case WHO_DISTRICT: return s.outpost && MissionCliGetDistrict() >= 0;
        case WHO_PERF: return ParamGetFlag(PARAM_FLAG_PERF) != 0;
    }
    // Reached only by a value without a case above; its row is left out.
    return false;
}

// What a row's frame is made with.
struct CreateParams {
    // Rows 103 and 104 are both handed the address of this one record.
    UiFrameQueueParam dialogueQueue = {3, 0};
    UiFrameQueueParam hintQueue = {2, 1};
    UiFrameQueueParam plainQueue = {0, 0};
    GmCtlVirtualJoystickParam joystick = {1, 3.0f};
    // Left empty here because it depends on the agent and the outpost; CreateHud fills it before
    // the loop.
    GmMobileActionClusterParam cluster = {};
};

// The struct pointers returned point into the caller's CreateParams, which is a local of
// CreateHud. They are good while the HUD is being built and dangle once CreateHud returns.
void* CreateParam(uint32_t code, CreateParams& p) {
    switch (code) {
        case 103:
        case 104: return &p.dialogueQueue;
        case 106: return &p.hintQueue;
        case 105:
        case 107: return &p.plainQueue;
        case 84: return &p.joystick;
        case 93: return &p.cluster;
        // This row's parameter is text from TextCode, not one of the structs in CreateParams.
        case 124: return (void*)TextCode(1094);
        default: return nullptr;
    }
}

// The scales of a swipe over the camera zone, and the UI root's swipe value.
constexpr float GM_VIEW_SWIPE_SCALES[2] = {1000.0f, 500.0f};
constexpr float GM_VIEW_SWIPE_VALUE = 1.0f;

// What a child is told once it is made.
void Tell(uint32_t view, uint32_t code, uint32_t frame, const Situation& s) {
    uint32_t agent = s.agent;
    switch (code) {
        // The joystick is switched on without naming a frame, unlike the other children here that
        // are told through their frame or code.
        case 84: GmCtlVirtualJoystickEnable(1); break;
        case 12: GmCameraSwipeZoneConfigure(frame, GM_VIEW_SWIPE_VALUE, GM_VIEW_SWIPE_SCALES); break;
        case 95: FramePushClass(frame, MobileButtonProc, 0); break;
        case 94: FramePushClass(frame, GmStartMenuMobileButtonProc, 0); break;
        // Rows 77 and 114 share GmEffectProc and both need the agent, but only 77 also gets
        // display mode 2 on the mobile layout.
        case 77:
            FrameSendMsg(frame, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
            if (s.mobile) FrameSendMsg(frame, GM_EFFECT_MSG_SET_DISPLAY_MODE, (void*)(uintptr_t)2, nullptr);
            break;
        case 114: FrameSendMsg(frame, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr); break;
        case 119:
        case 120: FrameSendMsg(frame, GM_AGENT_STATUS_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr); break;
        case 112: FrameSendMsg(frame, GM_SK_BAR_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr); break;
        case 124:
            // No trade partner is selected yet.
            GmViewSetControlShown(view, code, false, GM_VIEW_SHOW_OWN);
            break;
        // The queue starts out holding one GmBlurbProc item. The item is a local, so its address
        // is valid only during this send.
        case 105: {
            UiPlacementItem blurb = {0, 0, GmBlurbProc, nullptr};
            FrameSendMsg(frame, UI_FRAME_QUEUE_MSG_ENQUEUE, &blurb, nullptr);
            break;
        }
        // The same four fields in the same order as the record DistrictChanged sends when the
        // district changes later; keep the two in step.
        case 78: {
            UiDistrict district = {MissionCliGetMissionId(), (int32_t)NetGameClientGetTerritory(),
                                   (int32_t)MissionCliGetDistrictRegion(), (uint32_t)MissionCliGetDistrict()};
            FrameSendMsg(frame, UI_CTL_DISTRICT_MSG_SET, &district, nullptr);
            break;
        }
        // The row itself makes only a placement container; the mission status is the item put into
        // it here.
        case 91: UiPlacementAddItem(frame, 0, 0, GmMissionStatusProc, nullptr); break;
        default: break;
    }
}

}  // namespace

void CreateHud(uint32_t view, const Situation& s, bool hiddenStart) {
    (void)hiddenStart;
    // Must outlive the loop, since CreateParam hands out pointers into it.
    CreateParams params;
    CompassSetCameraLook(CompassCameraLook);
    // Set before the loop because row 93 takes its address there. The flags come to 0x6000 in an
    // outpost and 0x4000 elsewhere.
    params.cluster = {s.agent, 0x4000u | (s.outpost ? 0x2000u : 0u)};
    // The help guide lists the maps the player came through.
    if (const uint32_t mission = MissionCliGetMissionId(); mission < MISSIONS)
        HelpGuideNoteMission(mission, MissionCliGetMap());
    // Table order is creation order, so moving a row changes when its frame is made relative to
    // its siblings.
    for (const HudRow& row : HUD_ROWS) {
        if (!Wanted(row.who, s)) continue;
        const char16_t* name = s.mobile && !row.nameOnMobile ? nullptr : row.name;
        uint32_t style = s.mobile ? row.mobileStyle : row.style;
        // The table is constant and cannot know about outposts, so the skill bar's extra bit is
        // added here: 0xC000 becomes 0xE000.
        if (row.code == 112 && s.outpost) style |= 0x2000;
        const uint32_t frame = FrameCreate(view, style, row.code, row.proc, CreateParam(row.code, params), name);
        if (row.depth != NO_DEPTH) FrameSetDepthLayer(frame, row.depth);
        if (row.title != NO_TITLE) FrameSetTitle(frame, TextCode(row.title));
        // Runs last for each row because its messages and pushed classes need the finished frame.
        // Row 124 is reached through the view and its code, so the child must already exist.
        Tell(view, row.code, frame, s);
    }
    GmViewUpdateProximity(view, false);
    PartyWindowsBuild(view);
    GmViewDialogsReopen(view);
    // Items waiting for the player in an outpost show in their own dialog (once the server has
    // given the player an inventory: the view may come first).
    if (!s.observer && s.outpost && ItemCliHasOwnInventory() && ItemCliGetBagSlotValue(ITEM_BAG_SLOT_AUXILIARY))
        GmViewDialogOpen(view, GM_VIEW_DLG_INV_AUXILIARY, true, nullptr);
    CreateStartMenuButtons(view);
}

// From the last item to the first; a button already there stays where the player put it.
void CreateStartMenuButtons(uint32_t view) {
    // The test comes before the decrement, so the body sees GM_START_MENU_ITEMS - 1 down to 0.
    // With an unsigned counter, a plain "item >= 0" test would never end the loop.
    for (uint32_t item = GM_START_MENU_ITEMS; item-- > 0;) {
        const uint32_t code = GM_VIEW_CHILD_START_BUTTON_FIRST + item;
        if (FrameGetChild(view, code)) continue;
        // An item that is not shown or has no button is only skipped; a button made for it earlier
        // is not removed here.
        if (GmStartMenuItemIsShown(item) && GmStartMenuItemHasButton(item)) GmStartMenuCreateButton(item, view, code);
    }
}

}  // namespace IGmView
