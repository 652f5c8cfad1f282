/*
 * Opens, closes and restores the view's floating windows from one constant table, where a row's
 * position also gives the dialog's child code. GmViewDialogOpen handles a single index: it records
 * the open state, then destroys, raises or creates the frame. Toggling, reopening and closing
 * after an interaction go through it, while the mobile HUD diverts some rows to one paged menu. No
 * list of open dialogs is kept: a dialog counts as open while the view has a child with its code.
 * A procedure supplied at run time must be set before its row is opened.
 */
#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstKey.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Game/AutoTourn/AutoTourn.h"
#include "Game/Ui/Game/GmAgentCommander.h"
#include "Game/Ui/Game/GmAnnouncement.h"
#include "Game/Ui/Game/GmDeckBuilder.h"
#include "Game/Ui/Game/GmDye.h"
#include "Game/Ui/Game/GmHairStyle.h"
#include "Game/Ui/Game/GmHelpGuideWindow.h"
#include "Game/Ui/Game/GmMercenaryRoster.h"
#include "Game/Ui/Game/GmMobileActionCluster.h"
#include "Game/Ui/Game/GmNpc.h"
#include "Game/Ui/Game/GmPartyContext.h"
#include "Game/Ui/Game/GmSelectMission.h"
#include "Game/Ui/Game/GmSkDlg.h"
#include "Game/Ui/Game/GmStartMenu.h"
#include "Game/Ui/Game/GmTrade.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/GmVote.h"
#include "Game/Ui/Game/Observe/ObGameSelect.h"
#include "Game/Ui/Game/Score/ScoreChart.h"
#include "Game/Ui/Game/Party/PtBattleGuide.h"
#include "Game/Ui/Game/Party/PtMinion.h"
#include "Game/Ui/Game/Party/PtSearch.h"
#include "Game/Ui/Game/Guild/Guild.h"
#include "Game/Ui/Game/Quest/QuestLog.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"

// The floating dialogs: one row each, opened, raised, made again and closed by index, their
// open state and place kept in window preferences. A row whose window is not built yet has
// no procedure and opens nothing.

namespace {

// Row flag: the open state lives in the window preference's visible bit (and the build
// reopens the dialog).
constexpr uint32_t DLG_FLAG_KEEP_OPEN = 0x1;
constexpr uint32_t DLG_FLAG_REOPEN_WITHOUT_ITEM = 0x2;  // reopened though no start menu item names it
constexpr uint32_t DLG_FLAG_NO_GAMEPAD = 0x4;           // never a gamepad navigation target
constexpr uint32_t PREF_WINDOW_VENDOR = 95;             // the vendor's place, kept apart from its row

// Lies above the text codes in the table, so Retitle can test with a plain comparison: 823 is set
// as a title, 100298 leaves the title untouched.
constexpr uint32_t NO_TITLE = 100298;
// One past the highest key command in the table, 297, so it cannot collide with a row's real
// command.
constexpr uint32_t NO_KEY = 298;
// One past the highest item in the table. Zero could not serve as the marker, because the
// InvAggregate row uses item 0.
constexpr uint32_t NO_ITEM = 17;
// A row with this value stores neither place nor open state, and Create strips its pin button.
constexpr uint32_t NO_PREF = PREF_WINDOWS;

// The game dialog class: its size kept from the place (width, height), and the pin button,
// which only a dialog with a window preference may have, and only while flag preference 103
// allows it.
constexpr uint32_t DLG_CLASS_KEEP_WIDTH = UI_CTL_DLG_GRIP_A;
constexpr uint32_t DLG_CLASS_KEEP_HEIGHT = UI_CTL_DLG_GRIP_B;
constexpr uint32_t PREF_FLAG_DIALOG_PINS = 103;

// Contains the 0x40 bit of GAMEPAD_FLAGS_TARGET plus 0x08, so a dialog gets one flag more than the
// mobile menu does.
constexpr uint32_t GAMEPAD_FLAGS_DIALOG = 0x48;

// One dialog's fixed description. The row's position is its index, so inserting or moving a row
// shifts child codes and must go together with the GM_VIEW_DLG_ indices and the numbers in
// MOBILE_PAGES.
struct DialogRow {
    FrameProc proc;  // null: the window is not built yet
    const char16_t* name;
    // Parameter for UiCtlDlgProc. Create works on a copy, since it may have to clear the pin bit.
    uint32_t classParam;
    uint32_t style;
    uint32_t flags;
    uint32_t title;
    // Key command whose current binding Retitle shows. Rows may share one, as both equipment
    // template rows do with 209.
    uint32_t key;
    // Start menu item that must be available before GmViewDialogsReopen brings the dialog back.
    uint32_t item;
    // Window preference holding the place and, with DLG_FLAG_KEEP_OPEN, the open state. The two
    // template load rows share 88, so moving one also changes where the other next opens.
    uint32_t pref;
};

// The windows of rows whose modules sit above this one (they read the view's services), given
// at the program's start.
FrameProc s_givenProcs[GM_VIEW_DIALOGS];

// clang-format off
constexpr DialogRow DIALOG_ROWS[GM_VIEW_DIALOGS] = {
    {GmAgentCommanderProc, u"AgentCommander0",    0x163, 0x20, 1, NO_TITLE, 220,    NO_ITEM, 54},
    {GmAgentCommanderProc, u"AgentCommander1",    0x163, 0x20, 1, NO_TITLE, 221,    NO_ITEM, 55},
    {GmAgentCommanderProc, u"AgentCommander2",    0x163, 0x20, 1, NO_TITLE, 222,    NO_ITEM, 56},
    {GmAgentCommanderProc, u"AgentCommander3",    0x163, 0x20, 1, NO_TITLE, 294,    NO_ITEM, 97},
    {GmAgentCommanderProc, u"AgentCommander4",    0x163, 0x20, 1, NO_TITLE, 295,    NO_ITEM, 98},
    {GmAgentCommanderProc, u"AgentCommander5",    0x163, 0x20, 1, NO_TITLE, 296,    NO_ITEM, 99},
    {GmAgentCommanderProc, u"AgentCommander6",    0x163, 0x20, 1, NO_TITLE, 297,    NO_ITEM, 100},
    {GmAnnouncementProc,   u"Announcement",       0x159, 0x20, 0, 823,      NO_KEY, NO_ITEM, NO_PREF},
    {nullptr,              u"Attributes",         0x159, 0x20, 1, 706,      138,    1,       57},
    {AutoTourn,            u"AutoTourn",          0x159, 0x20, 0, NO_TITLE, NO_KEY, NO_ITEM, 58},
    {GmDeckBuilderProc,    u"DeckBuilder",        0x159, 0x20, 1, NO_TITLE, 143,    2,       59},
    {GmDyeProc,            u"Dye",                0x159, 0x20, 0, 56399,    NO_KEY, NO_ITEM, 60},
    {nullptr,              u"FeatBoard",          0x159, 0x20, 0, NO_TITLE, NO_KEY, NO_ITEM, NO_PREF},
    {nullptr,              u"Friends",            0x159, 0x20, 1, 1343,     185,    4,       61},
    {GuildWindowProc,      u"Guild",              0x159, 0x20, 1, 1344,     186,    5,       62},
    {GmHairStyleProc,      u"HairStyle",          0x141, 0x20, 0, 84433,    NO_KEY, NO_ITEM, 63},
    {GmHelpGuideDlgProc,   u"HelpGuide",          0x159, 0x20, 1, 69097,    228,    6,       64},
    {nullptr,              u"Inventory",          0x141, 0x20, 1, NO_TITLE, 139,    7,       65},
    {nullptr,              u"InvAccount",         0x141, 0x20, 0, 795,      NO_KEY, NO_ITEM, 66},
    {nullptr,              u"InvAggregate",       0x159, 0x20, 1, 843,      184,    0,       67},
    {nullptr,              u"InvAuxiliary",       0x141, 0,    32, 802,     NO_KEY, NO_ITEM, 68},
    {nullptr,              u"InvEquipSet",        0x141, 0x20, 0, 1161,     NO_KEY, NO_ITEM, NO_PREF},
    {nullptr,              u"InvUpgrade",         0x141, 0x30, 0, 39909,    NO_KEY, NO_ITEM, 94},
    {nullptr,              u"MapWindow",          0x159, 0x20, 1, NO_TITLE, 182,    9,       69},
    {GmMercenaryRosterProc, u"MercenaryRoster",    0x141, 0x20, 0, 93655,    NO_KEY, NO_ITEM, NO_PREF},
    {GmNpcInteractProc,    u"NPCInteract",        0x1,   0x20, 0, NO_TITLE, NO_KEY, NO_ITEM, NO_PREF},
    {ObGameSelectProc,     u"ObserveSelect",      0x159, 0x20, 1, 827,      194,    10,      71},
    {PartyBattle,          u"PartyBattle",        0x159, 0x20, 0, NO_TITLE, NO_KEY, NO_ITEM, 74},
    {GmPartyContextProc,   u"PartyContextMenu",   0,     0x20, 0, NO_TITLE, NO_KEY, NO_ITEM, NO_PREF},
    {PartyMinions,         u"PartyMinions",       0x159, 0x20, 7, 88052,    253,    NO_ITEM, 96},
    {PartySearch,          u"PartySearch",        0x159, 0x20, 1, 52266,    191,    14,      76},
    {GmPetCommanderProc,   u"PetCommanderPlayer", 0x163, 0x20, 0, NO_TITLE, 223,    NO_ITEM, 77},
    {GmPetCommanderProc,   u"PetCommanderHero0",  0x163, 0x20, 0, NO_TITLE, 224,    NO_ITEM, 78},
    {GmPetCommanderProc,   u"PetCommanderHero1",  0x163, 0x20, 0, NO_TITLE, 225,    NO_ITEM, 79},
    {GmPetCommanderProc,   u"PetCommanderHero2",  0x163, 0x20, 0, NO_TITLE, 226,    NO_ITEM, 80},
    {GmPetCommanderProc,   u"PetCommanderHero3",  0x163, 0x20, 0, NO_TITLE, 254,    NO_ITEM, 101},
    {GmPetCommanderProc,   u"PetCommanderHero4",  0x163, 0x20, 0, NO_TITLE, 255,    NO_ITEM, 102},
    {GmPetCommanderProc,   u"PetCommanderHero5",  0x163, 0x20, 0, NO_TITLE, 256,    NO_ITEM, 103},
    {GmPetCommanderProc,   u"PetCommanderHero6",  0x163, 0x20, 0, NO_TITLE, 257,    NO_ITEM, 104},
    {nullptr,              u"PvpItemCreate",      0x159, 0x20, 0, 50515,    218,    NO_ITEM, 81},
    {Quest,                u"Quest",              0x159, 0x20, 1, 1116,     142,    15,      82},
    {nullptr,              u"Salvage",            0x141, 0x30, 0, 38526,    NO_KEY, NO_ITEM, 83},
    {ScoreChart,           u"ScoreChart",         0x159, 0x20, 1, 1151,     189,    16,      84},
    {SelectMission,        u"SelectMission",      0x159, 0x20, 0, 836,      NO_KEY, NO_ITEM, 86},
    {GmSkCaptureProc,      u"DlgSkillCapture",    0x159, 0x20, 0, 860,      NO_KEY, NO_ITEM, NO_PREF},
    {GmSkPlaceProc,        u"DlgSkillPlace",      0x1,   0x20, 0, NO_TITLE, NO_KEY, NO_ITEM, NO_PREF},
    {GmSkTomeProc,         u"SkillTome",          0x159, 0x20, 0, NO_TITLE, NO_KEY, NO_ITEM, 87},
    {nullptr,              u"TempltCodeEquip",    0x141, 0x20, 0, 50525,    209,    NO_ITEM, NO_PREF},
    {nullptr,              u"TempltCodeSkill",    0x141, 0x20, 0, 50526,    210,    NO_ITEM, NO_PREF},
    {nullptr,              u"TempltLoadEquip",    0x159, 0x20, 0, 50525,    209,    NO_ITEM, 88},
    {nullptr,              u"TempltLoadSkill",    0x159, 0x20, 0, 50526,    210,    NO_ITEM, 88},
    {nullptr,              u"TempltManage",       0x159, 0x20, 0, 54203,    211,    NO_ITEM, 90},
    {nullptr,              u"TempltSaveEquip",    0x159, 0x20, 0, 50530,    212,    NO_ITEM, 91},
    {nullptr,              u"TempltSaveSkill",    0x159, 0x20, 0, 50531,    213,    NO_ITEM, 92},
    {GmTradeProc,          u"DlgTrade",           0x141, 0x20, 0, NO_TITLE, NO_KEY, NO_ITEM, 93},
    {VnFrameProc,          u"Vendor",             0x159, 0x20, 0, NO_TITLE, NO_KEY, NO_ITEM, NO_PREF},
    {VnFrameProc,          u"NPCInteract",        0x141, 0x20, 0, NO_TITLE, NO_KEY, NO_ITEM, NO_PREF},
    {GmVoteProc,           u"Vote",               0,     0x30, 0, NO_TITLE, NO_KEY, NO_ITEM, NO_PREF},
};
// clang-format on

constexpr uint32_t INTERACTION_DIALOGS[] = {GM_VIEW_DLG_NPC_INTERACT, GM_VIEW_DLG_PARTY_CONTEXT_MENU,
                                            GM_VIEW_DLG_VENDOR_NPC};

// On the mobile HUD one menu stands in for these dialogs, each on its page.
struct MobilePage {
    uint32_t dialog;
    uint32_t page;
};
// The first number is a row position in DIALOG_ROWS, written out by hand, so it has to follow when
// rows move. Inventory (17) and InvAggregate (19) share page 5.
constexpr MobilePage MOBILE_PAGES[] = {{8, 4},   {10, 15}, {13, 1},  {14, 2},  {16, 3},  {17, 5},  {19, 5}, {18, 6},
                                       {20, 7},  {23, 8},  {26, 9},  {30, 11}, {39, 12}, {40, 13}, {42, 14}, {54, 16}};
// The listed pages start at 1, which lets GmViewDialogToggle treat 0 as "no page" in a plain truth
// test.
constexpr uint32_t NO_PAGE = 0;

// Index 54, the trade, gives page 16; index 11, the dye window, is not listed and gives NO_PAGE,
// so it opens as an ordinary dialog even on the mobile HUD.
uint32_t MobilePageOf(uint32_t index) {
    for (const MobilePage& p : MOBILE_PAGES)
        if (p.dialog == index) return p.page;
    return NO_PAGE;
}

constexpr uint32_t MOBILE_MENU_STYLE = 0x320;
constexpr int32_t MOBILE_MENU_DEPTH = 7;
constexpr uint32_t GAMEPAD_FLAGS_TARGET = 0x40;

// Dialogs escape leaves open: the trade (a deal in progress), and the minions' list.
constexpr uint32_t CHILD_CHAT = 13;
constexpr uint32_t MSG_CHAT_DIALOGS_CLOSED = 85;

// The Steam Deck opens the inventory together with the aggregate bags, both locked open.
void* const DLG_PARAM_STEAM_DECK = (void*)(uintptr_t)1;

// The row's title and the name of the first key bound to its key command; a command no key is
// bound to any more shows no key.
void Retitle(uint32_t frame, const DialogRow& row) {
    if (row.title < NO_TITLE) FrameSetTitle(frame, TextCode(row.title));
    if (row.key == NO_KEY) return;
    // Both are outputs of the lookup; osKey is used only when the lookup reports a binding, and
    // enumIndex is not needed here.
    uint32_t enumIndex = 0, osKey = 0;
    FrameSetHotkeyText(frame, FrameKeyFindRemap(row.key, &enumIndex, &osKey) ? ConstKeyGetName(osKey) : u"");
}

// Builds the frame for a row and returns it, or 0 when the row has no procedure. It does not look
// for an existing frame with the same child code; GmViewDialogOpen clears that first.
uint32_t Create(uint32_t view, uint32_t index, void* param) {
    const DialogRow& row = DIALOG_ROWS[index];
    const FrameProc proc = GmViewDialogGetProc(index);
    if (!proc) {
        LogMsg(LOG_ERROR, u"GmView: dialog %u (\"%s\") has no window yet; not opened", index, row.name);
        return 0;
    }
    const uint32_t code = GM_VIEW_DIALOG_FIRST_CODE + index;
    const uint32_t frame = FrameCreate(view, row.style, code, proc, param, row.name);
    FrameSetGamepadFlags(frame, GAMEPAD_FLAGS_DIALOG, 0);
    // Hide reasons are kept by child code, so they can apply before the dialog exists. One opened
    // while hidden is created but not shown, and does not take gamepad focus from what is on
    // screen.
    if (GmViewGetHideReasons(code)) FrameShow(frame, false);
    else if (!(row.flags & DLG_FLAG_NO_GAMEPAD)) FrameGamepadBringToFront(frame);
    uint32_t classParam = row.classParam;
    // The pin goes if either condition fails: a row without a window preference loses it whatever
    // flag 103 says, and a row with one loses it while the flag is off.
    if (row.pref == NO_PREF || !PrGetFlag(PREF_FLAG_DIALOG_PINS)) classParam &= ~UI_CTL_DLG_PIN;
    FramePushClass(frame, UiCtlDlgProc, classParam);
    Retitle(frame, row);
    FrameApplyForm(view, u"GmView-Dialog");
    // Applied after the form so that a stored place overrides the form's. The masked class bits
    // turn into bools here: non-zero means the stored width or height is kept.
    if (row.pref != NO_PREF)
        GmViewDialogApplyPref(frame, classParam & DLG_CLASS_KEEP_WIDTH, classParam & DLG_CLASS_KEEP_HEIGHT, row.pref);
    return frame;
}

}  // namespace

// Brings one dialog to the wanted state and returns its frame, or 0 when it was closed or could
// not be opened. Opening one that already stands raises it if param is null, and replaces it if
// param is given.
uint32_t GmViewDialogOpen(uint32_t view, uint32_t index, bool open, void* param) {
    // The inventory and its aggregate show the own inventory's bags, gold and sets: asked for
    // before the server sent it (a bag key, the start menu, a window remembered open, the
    // first messages of a map), they wait.
    if (open && (index == GM_VIEW_DLG_INVENTORY || index == GM_VIEW_DLG_INV_AGGREGATE) && !ItemCliHasOwnInventory()) {
        LogMsgA(LOG_ERROR, "GmView: %s not opened: no own inventory yet",
                index == GM_VIEW_DLG_INVENTORY ? "inventory" : "inventory aggregate");
        // Returns before the visible bit is written, so a window remembered as open stays
        // remembered and a later reopen can still bring it up.
        return 0;
    }
    // Applies to closing as well as opening, so the pair goes together. The call nests just once,
    // because the aggregate's index does not meet this condition. The caller's param is replaced,
    // and being non-null it makes an inventory that already stands be built anew.
    if (index == GM_VIEW_DLG_INVENTORY && GcPlatformIsSteamDeck()) {
        GmViewDialogOpen(view, GM_VIEW_DLG_INV_AGGREGATE, open, DLG_PARAM_STEAM_DECK);
        param = DLG_PARAM_STEAM_DECK;
    }
    ASSERT(index < GM_VIEW_DIALOGS);
    const DialogRow& row = DIALOG_ROWS[index];
    // Written for closing too, otherwise GmViewDialogsReopen would bring back a dialog the player
    // had closed. It happens before the window is created, so the wish is recorded even if the row
    // has no procedure.
    if ((row.flags & DLG_FLAG_KEEP_OPEN) && row.pref != NO_PREF) PrSetWindowVisible(row.pref, open);
    // Looked up after the aggregate was handled above: on a Steam Deck the aggregate's going also
    // destroys the inventory, so a frame fetched earlier could be stale.
    const uint32_t existing = FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + index);
    if (!open) {
        // Closing a dialog that is not open is harmless and changes at most the stored visible
        // bit.
        if (existing) FrameDestroy(existing);
        return 0;
    }
    if (existing) {
        if (!param) {
            FrameActivate(existing);
            if (!(row.flags & DLG_FLAG_NO_GAMEPAD)) FrameGamepadBringToFront(existing);
            return existing;
        }
        // The parameter reaches a window only through FrameCreate, so a standing dialog cannot
        // take a new one and is replaced instead.
        FrameDestroy(existing);
    }
    return Create(view, index, param);
}

// Refreshes titles and key names of the dialogs that stand now. Closed ones need nothing, since
// Create runs Retitle on each new frame.
void GmViewDialogsRetitle(uint32_t view) {
    for (uint32_t index = 0; index < GM_VIEW_DIALOGS; ++index)
        if (const uint32_t frame = FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + index))
            Retitle(frame, DIALOG_ROWS[index]);
}

// The table's procedure wins over a given one; null means the row has neither, and Create then
// refuses it.
FrameProc GmViewDialogGetProc(uint32_t index) {
    ASSERT(index < GM_VIEW_DIALOGS);
    return DIALOG_ROWS[index].proc ? DIALOG_ROWS[index].proc : s_givenProcs[index];
}

// Must run before the row is opened or GmViewDialogsReopen runs, because both pass over a row
// without a procedure.
void GmViewDialogSetProc(uint32_t index, FrameProc proc) {
    ASSERT(index < GM_VIEW_DIALOGS);
    // A given procedure would be ignored for a row that has its own in the table, so the attempt
    // is stopped here.
    ASSERT_TEXT(!DIALOG_ROWS[index].proc, "!DIALOG_ROWS[index].proc");
    s_givenProcs[index] = proc;
}

void GmViewDialogToggle(uint32_t view, uint32_t index, void* param) {
    ASSERT(index < GM_VIEW_DIALOGS);
    if (GmViewIsMobileHud()) {
        if (const uint32_t page = MobilePageOf(index)) {
            // The test is whether the menu stands, not which page it shows: asking for Guild while
            // the menu is on Friends closes the menu. The param is not passed on, as the menu
            // takes just a page number.
            GmViewMobileMenu(view, !FrameGetChild(view, GM_VIEW_CHILD_MOBILE_MENU), page);
            return;
        }
    }
    // Existence decides, not visibility, so a dialog that is currently hidden counts as open and
    // is closed.
    const bool open = FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + index) != 0;
    GmViewDialogOpen(view, index, !open, param);
}

// Opens, raises or closes the one mobile menu. The page matters only when the menu is created; a
// menu that already stands is raised on the page it has.
void GmViewMobileMenu(uint32_t view, bool open, uint32_t page) {
    const uint32_t existing = FrameGetChild(view, GM_VIEW_CHILD_MOBILE_MENU);
    if (!open) {
        if (existing) FrameDestroy(existing);
        return;
    }
    if (existing) {
        FrameActivate(existing);
        return;
    }
    const uint32_t menu = FrameCreate(view, MOBILE_MENU_STYLE, GM_VIEW_CHILD_MOBILE_MENU, GmMobileMenuProc,
                                      (void*)(uintptr_t)page, u"MobileMenu");
    FrameSetDepthLayer(menu, MOBILE_MENU_DEPTH);
    FrameSetGamepadFlags(menu, GAMEPAD_FLAGS_TARGET, 0);
    FrameGamepadBringToFront(menu);
    FrameApplyForm(view, u"GmView-Dialog");
}

// Asks the open dialogs to close and returns whether at least one was asked. With escape false the
// minions' list is included; the trade is left alone either way.
bool GmViewCloseAllDialogs(uint32_t view, bool escape) {
    bool closed = false;
    for (uint32_t index = 0; index < GM_VIEW_DIALOGS; ++index) {
        if (index == GM_VIEW_DLG_TRADE || (escape && index == GM_VIEW_DLG_PARTY_MINIONS)) continue;
        const uint32_t dialog = FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + index);
        // A dialog for which UiCtlDlgTestAnchor20 holds stays open and does not count towards the
        // result.
        if (!dialog || UiCtlDlgTestAnchor20(dialog)) continue;
        // The dialog may veto its close (a question still open in it).
        FrameClose(dialog);
        // Set even if the dialog refuses, so true means a close was requested, not that a window
        // has gone.
        closed = true;
    }
    // Sent whether or not a dialog was closed.
    if (uint32_t chat = FrameGetChild(view, CHILD_CHAT)) FrameSendMsg(chat, MSG_CHAT_DIALOGS_CLOSED, nullptr, nullptr);
    return closed;
}

// Goes through GmViewDialogOpen, which destroys the frames outright, unlike GmViewCloseAllDialogs,
// whose FrameClose lets a dialog refuse.
void GmViewCloseInteractionDialogs(uint32_t view) {
    for (uint32_t index : INTERACTION_DIALOGS) GmViewDialogOpen(view, index, false, nullptr);
}

// Restores remembered dialogs in row order. On a Steam Deck the inventory (17) brings the
// aggregate (19) with it, so when the loop reaches row 19 with a null param it merely raises the
// frame already there.
void GmViewDialogsReopen(uint32_t view) {
    for (uint32_t index = 0; index < GM_VIEW_DIALOGS; ++index) {
        const DialogRow& row = DIALOG_ROWS[index];
        // Testing the procedure here keeps Create from logging an error for each remembered row
        // that has no window.
        if (!(row.flags & DLG_FLAG_KEEP_OPEN) || row.pref == NO_PREF || !GmViewDialogGetProc(index)) continue;
        // Rows without an item need the extra flag: PartyMinions has flags 7, which include 0x2,
        // and goes on to the preference test, while AgentCommander0 has flags 1 and is skipped
        // even if its visible bit is set.
        if (row.item == NO_ITEM ? !(row.flags & DLG_FLAG_REOPEN_WITHOUT_ITEM) : !GmStartMenuItemIsAvailable(row.item))
            continue;
        PrWindow window;
        PrGetWindow(row.pref, &window);
        if (window.flags & PREF_WINDOW_VISIBLE) GmViewDialogOpen(view, index, true, nullptr);
    }
}

// Returns true when the frame is one of this view's dialogs, even if its row has no preference and
// nothing is saved; false leaves the frame to the caller.
bool GmViewDialogSaveMoved(uint32_t view, uint32_t frame) {
    if (!frame || FrameGetParent(frame) != view) return false;
    const uint32_t code = FrameGetChildCode(frame);
    if (code < GM_VIEW_DIALOG_FIRST_CODE || code >= GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DIALOGS) return false;
    const uint32_t index = code - GM_VIEW_DIALOG_FIRST_CODE;
    // The vendor's row says NO_PREF, so Create restores no place for it; its place is saved here
    // under its own preference.
    const uint32_t pref = index == GM_VIEW_DLG_VENDOR ? PREF_WINDOW_VENDOR : DIALOG_ROWS[index].pref;
    if (pref != NO_PREF) GmViewDialogSavePref(frame, pref);
    return true;
}

// Puts a frame at its stored place. A dimension that is not kept is set to zero afterwards, which
// has to follow FrameSetPosition because the stored position carries a size too.
void GmViewDialogApplyPref(uint32_t frame, bool keepWidth, bool keepHeight, uint32_t pref) {
    if (GmViewIsMobileHud()) return;
    PrWindow window;
    PrGetWindow(pref, &window);
    // A record still at its default leaves the dialog where its form puts it.
    if (window.flags & PREF_WINDOW_DEFAULT) return;
    FramePosition position;
    PrWindowToFrame(&window, &position);
    FrameSetPosition(frame, &position);
    if (!keepWidth) FrameSetWidth(frame, 0.0f);
    if (!keepHeight) FrameSetHeight(frame, 0.0f);
}

// Counterpart of GmViewDialogApplyPref. Both do nothing on the mobile HUD, so places used there do
// not overwrite those stored for the ordinary layout.
void GmViewDialogSavePref(uint32_t frame, uint32_t pref) {
    if (GmViewIsMobileHud()) return;
    FramePosition position;
    FrameGetPosition(frame, &position);
    PrWindow window;
    PrWindowFromFrame(pref, &position, &window);
    PrSetWindow(pref, &window);
}
