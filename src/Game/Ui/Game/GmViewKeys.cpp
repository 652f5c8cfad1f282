#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Chat/ChatEdit.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmSkHelpers.h"
#include "Game/Ui/Game/GmStartMenu.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/GmViewWorldMap.h"
#include "Game/Ui/Game/GmWalk.h"

// The view's key commands: what the player's key bindings deliver to the world (frame
// messages 32 and 34 with a key command id). The developer keys are GmViewDevKeys.cpp's.

namespace {

// Key command ids (the key bindings' named keys, Const/ConstKey.h).
enum : uint32_t {
    KEY_INTERACT = 128,
    KEY_WEAPON_SET_1 = 129,
    KEY_WEAPON_SET_4 = 132,
    KEY_CLOSE_DIALOGS = 133,
    KEY_WEAPON_CYCLE = 134,
    KEY_CHAT_REPLY = 136,
    KEY_CHAT_REPLY_LAST = 190,
    KEY_NAMES_A = 137,
    KEY_WORLD_MAP = 140,
    KEY_CAMERA_REVERSE = 144,
    KEY_SELECT_NEAREST = 147,
    KEY_OBSERVE = 194,
    KEY_NAMES_B = 148,
    KEY_SELECT_NEXT = 149,
    KEY_SELECT_PREVIOUS = 158,
    KEY_SELECT_SELF = 160,
    KEY_CHAT_INPUT = 161,
    KEY_SKILL_1 = 164,
    KEY_SKILL_8 = 171,
    KEY_CANCEL_ACTION = 175,  // CONST_KEY_ACTION_CANCEL
    KEY_CAMERA_HOLD = 176,
    KEY_SELECT_NEAREST_ITEM = 188,
    KEY_SELECT_NEAREST_ALLY = 195,
    KEY_SELECT_NEXT_ALLY = 196,
    KEY_SELECT_PREVIOUS_ALLY = 197,
    KEY_INTERACT_ALT = 204,
    KEY_DROP_BUNDLE = 205,
    KEY_ZOOM_IN = 206,
    KEY_ZOOM_OUT = 207,
    KEY_SUPPRESS_ACTIONS = 208,
    KEY_TEMPLATE_FIRST = 209,
    KEY_TEMPLATE_LAST = 213,
    KEY_HENCHMEN = 214,  // CONST_KEY_COMMAND_HENCHMEN
    KEY_HERO_1 = 215,    // CONST_KEY_COMMAND_HERO1 to HERO3: 215-217
    KEY_HERO_3 = 217,
    KEY_PARTY_CANCEL = 219,  // CONST_KEY_COMMAND_PARTY_CANCEL
    KEY_CLEAR_TARGET = 227,
    KEY_HERO_4 = 258,  // CONST_KEY_COMMAND_HERO4 to HERO7: 258-261
    KEY_HERO_7 = 261,
    KEY_SMART_TARGET = 300,
    KEY_LOOK_AT_TARGET = 301,
    KEY_ESCAPE = 302,
    KEY_START_MENU = 303,
    KEY_ALL_NAMES = 304,
    KEY_SELECT_RIGHT = 305,
    KEY_SELECT_LEFT = 306,
    KEY_PARTY = 191,
    KEY_PARTY_WINDOW = 309,
    KEY_WEAPON_NEXT = 315,
    KEY_WEAPON_PREVIOUS = 316,
    KEY_GAMEPAD_MODE = 317,
    KEY_BAG_1 = 178,
    KEY_BAG_4 = 181,
};

// The keys the view registers, as inclusive ranges: players' only, and everyone's.
struct KeyRange {
    uint32_t first, last;
};
constexpr KeyRange PLAYER_KEYS[] = {{129, 132}, {134, 134}, {138, 139}, {142, 143}, {164, 171}, {175, 175},
                                    {178, 181}, {184, 184}, {194, 194}, {202, 205}, {229, 252}, {253, 253},
                                    {262, 293}, {301, 301}, {315, 316}};
constexpr KeyRange EVERYONE_KEYS[] = {{128, 128}, {133, 133}, {136, 137}, {140, 140}, {144, 144}, {147, 161},
                                      {176, 176}, {182, 182}, {185, 186}, {188, 191}, {194, 201}, {206, 228},
                                      {254, 261}, {294, 297}, {300, 300}, {302, 306}, {309, 310}, {317, 317}};
constexpr uint32_t KEY_REGISTER_FLAGS = FRAME_KEY_ANY_MODIFIERS;

// Modifier bits of the key record (the frame system's): Shift turns a cycle round, Ctrl makes
// the reply key a whisper.
constexpr uint32_t KEY_MOD_REVERSE = EVENT_MOD_SHIFT;
constexpr uint32_t KEY_MOD_WHISPER = EVENT_MOD_CTRL;

// HUD children the keys talk to, and what they are told.
constexpr uint32_t CHILD_CHAT = 13;
constexpr uint32_t CHILD_COMPASS = 14;
constexpr uint32_t CHILD_START_MENU_BAR = 121;
constexpr uint32_t CHILD_MOBILE_MENU = 94;
constexpr uint32_t CHILD_WEAPON_BAR = 125;
constexpr uint32_t MSG_WEAPON_SET = 85;
constexpr uint32_t MSG_WEAPON_CYCLE = 86;
constexpr uint32_t MSG_CHAT_OPEN = 89;
constexpr uint32_t MSG_CHAT_FOCUS = 86;
constexpr uint32_t MSG_CHAT_WHISPER = 90;  // {name}: a whisper to the player of that name
constexpr uint32_t MSG_CHAT_ASK_ACTIVE = 87;
constexpr uint32_t MSG_CHAT_SEND = 88;
constexpr uint32_t MSG_CHAT_START = 85;
constexpr uint32_t MSG_COMPASS_HERO_FLAG = 89;
constexpr uint32_t MSG_COMPASS_CANCEL_ALL = 90;
constexpr uint32_t COMPASS_FLAG_CANCEL = 8;
constexpr uint32_t MSG_MOBILE_MENU_TOGGLE = 97;
constexpr uint32_t MSG_INVENTORY_BAG = 87;

// The template dialogs: asked whether theirs is open, closed, or opened for a kind.
constexpr uint32_t UI_MSG_TEMPLATE_CLOSE = 0x100001ba;
constexpr uint32_t UI_MSG_TEMPLATE_IS_OPEN = 0x100001bb;
constexpr uint32_t UI_MSG_TEMPLATE_OPEN_BUILD = 0x100001bc;
constexpr uint32_t UI_MSG_TEMPLATE_OPEN_EQUIPMENT = 0x100001bd;
constexpr uint32_t UI_MSG_TEMPLATE_OPEN_PVP = 0x100001be;

constexpr uint32_t PREF_FLAG_NAMES_A = 89;
constexpr uint32_t PREF_FLAG_NAMES_B = 90;

// Selection masks of the agent views.
constexpr uint32_t MASK_ALLIES = 0x1000600;
constexpr uint32_t MASK_ITEMS = 0xA0;
constexpr uint32_t MASK_ITEMS_EXPLORABLE = 0xA000093;
constexpr uint32_t MASK_ITEMS_EXPLORABLE_OBSERVER = 0x8000093;
constexpr uint32_t MASK_NAMES_A = 0x6A0;
constexpr uint32_t MASK_NAMES_A_EXPLORABLE = 0x0A000693;
constexpr uint32_t MASK_NAMES_A_EXPLORABLE_OBSERVER = 0x08000693;
constexpr uint32_t PLAYER_IDS = 0x10000;  // the character client's player table

bool Explorable() { return MissionCliGetMap() == MISSION_MAP_GAME; }
bool Player() { return !MissionCliIsObserver(); }

uint32_t TargetMask() { return Explorable() ? 0x2008 : 0x2000001; }

// A HUD child a key talks to; a view built without it (an observer's, a mobile one, a window
// not built yet) logs the key and lets it go.
uint32_t Child(uint32_t view, uint32_t code, uint32_t key) {
    if (uint32_t child = FrameGetChild(view, code)) return child;
    LogMsg(LOG_DEBUG, u"GmView: key %u for child %u, which the view lacks; ignored", key, code);
    return 0;
}

void Tell(uint32_t view, uint32_t code, uint32_t key, uint32_t msg, uintptr_t value) {
    if (uint32_t child = Child(view, code, key)) FrameSendMsg(child, msg, (void*)value, nullptr);
}

// A window the key opens or closes that the view does not hold yet.
void Cycle(uint32_t mask, bool forward, uint32_t modifiers) {
    if (modifiers & KEY_MOD_REVERSE) forward = !forward;
    if (forward) AvCycleNextTarget(mask);
    else AvCyclePrevTarget(mask);
}

// Key 175 and an escape with nothing else to do: the action stops, where the character
// stands goes to the server again, walking stops and the compass's hero flags are let go.
void CancelAction(uint32_t view) {
    CharCliSendMessage28();
    CharCliReportStop();
    GmWalkSuppress();
    Tell(view, CHILD_COMPASS, KEY_CANCEL_ACTION, MSG_COMPASS_HERO_FLAG, COMPASS_FLAG_CANCEL);
}

bool CarriesBundle() { return CharCliAgentGetBundle(CharCliAgentGetControlled()) != 0; }

// The world map over the view: it fades out and the HUD comes back.
bool HideWorldMap(uint32_t view) { return GmViewWorldMapHide(view); }

void Escape(uint32_t view) {
    if (HideWorldMap(view)) return;
    if (AvSelectGetManual()) {
        AvSelectSetManual(0);
        return;
    }
    if (CarriesBundle()) {
        CharCliDropBundle();
        return;
    }
    if (GmViewCloseAllDialogs(view, true)) return;
    // No floating dialog was open to close: the current action stops.
    CancelAction(view);
}

void SmartTarget() {
    const uint32_t mask = TargetMask();
    const uint32_t manual = AvSelectGetManual();
    if (manual && AvMatchesFilter(manual, mask)) AvCycleNextTarget(mask);
    else if (uint32_t automatic = AvSelectGetAuto()) AvSelectSetManual(automatic);
    else AvCycleNearestTarget(mask);
}

void LookAtTarget() {
    uint32_t target = AvSelectGetManual();
    if (!target && (target = AvSelectGetAuto())) AvSelectSetManual(target);
    GmCamToggleLookAgent(target);
}

// Keys 178 to 181: the inventory opens on bag 0 to 3, unless it is open already or the
// mission is of the fifth chapter.
void OpenBag(uint32_t view, uint32_t bag) {
    if (FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_INVENTORY) || MissionCliIsChapterFive()) return;
    if (uint32_t inventory = GmViewDialogOpen(view, GM_VIEW_DLG_INVENTORY, true, nullptr))
        FrameSendMsg(inventory, MSG_INVENTORY_BAG, (void*)(uintptr_t)bag, nullptr);
}

// Templates 2 to 6 by keys 209 to 213; 209 and 212 are the PvP characters'.
void TemplateKey(uint32_t key) {
    const uint32_t kind = key - KEY_TEMPLATE_FIRST + 2;
    if ((kind == 2 || kind == 5) && !CharCliIsPvpCharacter()) return;
    uint32_t query[2] = {kind, 0};  // {template, answer: open}
    FrameBroadcastMsg(UI_MSG_TEMPLATE_IS_OPEN, query, nullptr);
    if (query[1]) {
        FrameBroadcastMsg(UI_MSG_TEMPLATE_CLOSE, (void*)(uintptr_t)kind, nullptr);
        return;
    }
    uint32_t words[2] = {0, CharCliAgentGetControlled()};
    // The save window takes the build to save from the record itself when no agent is named,
    // and these two words carry none: without a controlled character it stays shut.
    if ((kind == 5 || kind == 6) && !words[1]) return;
    switch (kind) {
        case 2: words[0] = 1; FrameBroadcastMsg(UI_MSG_TEMPLATE_OPEN_BUILD, words, nullptr); break;
        case 3: FrameBroadcastMsg(UI_MSG_TEMPLATE_OPEN_BUILD, words, nullptr); break;
        case 4: words[0] = 2; FrameBroadcastMsg(UI_MSG_TEMPLATE_OPEN_EQUIPMENT, words, nullptr); break;
        case 5: words[0] = 1; FrameBroadcastMsg(UI_MSG_TEMPLATE_OPEN_PVP, words, nullptr); break;
        default: FrameBroadcastMsg(UI_MSG_TEMPLATE_OPEN_PVP, words, nullptr); break;
    }
}

// The reply key opens the chat; with Ctrl it whispers to the target when a player plays it.
void ChatReply(uint32_t view, uint32_t modifiers) {
    const uint32_t chat = Child(view, CHILD_CHAT, KEY_CHAT_REPLY);
    if (!chat) return;
    if (!(modifiers & KEY_MOD_WHISPER)) {
        FrameSendMsg(chat, MSG_CHAT_OPEN, nullptr, nullptr);
        FrameSendMsg(chat, MSG_CHAT_FOCUS, nullptr, nullptr);
        return;
    }
    const uint32_t target = AvSelectGetTarget();
    const uint32_t player = target && AvValidate(target) ? AvCharGetPlayerId(target) : 0;
    if (!player || player >= PLAYER_IDS) return;
    const char16_t* name = CharCliPlayerGetPlainNameForChat(player);
    if (name && *name) FrameSendMsg(chat, MSG_CHAT_WHISPER, (void*)name, nullptr);
}

// The chat opened on a whisper to the last partner the edit line keeps.
void ChatReplyLast(uint32_t view) {
    const uint32_t chat = Child(view, CHILD_CHAT, KEY_CHAT_REPLY_LAST);
    if (!chat) return;
    FrameSendMsg(chat, MSG_CHAT_OPEN, nullptr, nullptr);
    const char16_t* partner = ChatEditGetLastWhisperPartner();
    FrameSendMsg(chat, MSG_CHAT_WHISPER, (void*)(partner ? partner : u""), nullptr);
}

void ChatInput(uint32_t view) {
    if (uint32_t chat = Child(view, CHILD_CHAT, KEY_CHAT_INPUT)) {
        uint32_t active = 0;
        FrameSendMsg(chat, MSG_CHAT_ASK_ACTIVE, nullptr, &active);
        FrameSendMsg(chat, active ? MSG_CHAT_SEND : MSG_CHAT_START, nullptr, nullptr);
    }
}

// The start menu key opens or closes the menu of the bar, or of the mobile menu button.
void ToggleStartMenu(uint32_t view) {
    if (uint32_t bar = FrameGetChild(view, CHILD_START_MENU_BAR))
        FrameSendMsg(bar, GM_START_MENU_BAR_MSG_TOGGLE, nullptr, nullptr);
    if (uint32_t menu = FrameGetChild(view, CHILD_MOBILE_MENU)) FrameSendMsg(menu, MSG_MOBILE_MENU_TOGGLE, nullptr, nullptr);
}

// Hold keys 137 and 148: the name class shows the other way round from its preference while
// held, and from the preference again (as it is now) on release.
void HoldNames(uint32_t key, bool down) {
    IGmView::State& s = IGmView::Get();
    const uint32_t bit = key == KEY_NAMES_A ? GM_VIEW_FLAG_NAMES_A : GM_VIEW_FLAG_NAMES_B;
    const bool pref = PrGetFlag(key == KEY_NAMES_A ? PREF_FLAG_NAMES_A : PREF_FLAG_NAMES_B) != 0;
    if (down ? !pref : pref) s.flags |= bit;
    else s.flags &= ~bit;
    GmViewApplyNameMask();
}

void ToggleAllNames() {
    IGmView::State& s = IGmView::Get();
    s.flags ^= GM_VIEW_FLAG_ALL_NAMES;
    s.flags &= ~(GM_VIEW_FLAG_NAMES_A | GM_VIEW_FLAG_NAMES_B);
    if (s.flags & GM_VIEW_FLAG_ALL_NAMES) {
        s.flags |= GM_VIEW_FLAG_NAMES_A | GM_VIEW_FLAG_NAMES_B;
    } else {
        if (PrGetFlag(PREF_FLAG_NAMES_A)) s.flags |= GM_VIEW_FLAG_NAMES_A;
        if (PrGetFlag(PREF_FLAG_NAMES_B)) s.flags |= GM_VIEW_FLAG_NAMES_B;
    }
    GmViewApplyNameMask();
}

// A key bound to start menu items acts only while one of them is available.
bool StartMenuAllows(uint32_t key) {
    uint32_t n = 0;
    bool bound = false;
    for (uint32_t item; (item = GmStartMenuFindItemForKey(key, &n)) < GM_START_MENU_ITEMS;) {
        if (GmStartMenuItemIsAvailable(item)) return true;
        bound = true;
    }
    return !bound;
}

// The dialog keys: the floating dialog each toggles (NO_DIALOG: none here). Key 191 is the
// party window's in explorable maps and the party search's elsewhere: one key, one handler,
// so one press never toggles twice.
constexpr uint32_t NO_DIALOG = 0xFFFFFFFF;
constexpr uint32_t DLG_ATTRIBUTES = 8, DLG_DECK_BUILDER = 10, DLG_FRIENDS = 13, DLG_GUILD = 14, DLG_HELP_GUIDE = 16,
                   DLG_MAP_WINDOW = 23, DLG_OBSERVE_SELECT = 26, DLG_PARTY_SEARCH = 30, DLG_PVP_ITEM_CREATE = 39,
                   DLG_QUEST = 40, DLG_SCORE_CHART = 42;

uint32_t DialogOfKey(uint32_t key) {
    switch (key) {
        case 138: return DLG_ATTRIBUTES;
        case 139:
        case 310: return GM_VIEW_DLG_INVENTORY;
        case 142: return DLG_QUEST;
        case 143: return DLG_DECK_BUILDER;
        case 182: return DLG_MAP_WINDOW;
        case 184: return GcPlatformIsSteamDeck() ? GM_VIEW_DLG_INVENTORY : GM_VIEW_DLG_INV_AGGREGATE;
        case 185: return DLG_FRIENDS;
        case 186: return DLG_GUILD;
        case 189: return DLG_SCORE_CHART;
        case 191: return Explorable() ? NO_DIALOG : DLG_PARTY_SEARCH;
        case KEY_OBSERVE: return Player() ? DLG_OBSERVE_SELECT : NO_DIALOG;
        case 218:
            return CharCliIsPvpCharacter() && MissionCliGetMap() == MISSION_MAP_OUTPOST ? DLG_PVP_ITEM_CREATE : NO_DIALOG;
        case 228: return DLG_HELP_GUIDE;
        case 253: return GM_VIEW_DLG_PARTY_MINIONS;
        default: return NO_DIALOG;
    }
}


bool IsHeroCommandKey(uint32_t key) {
    return key == KEY_HENCHMEN || (key >= KEY_HERO_1 && key <= KEY_HERO_3) || key == KEY_PARTY_CANCEL ||
           (key >= KEY_HERO_4 && key <= KEY_HERO_7);
}

// The table of key commands (step 7 of a press).
void Act(uint32_t view, uint32_t key, uint32_t modifiers) {
    if (key >= KEY_WEAPON_SET_1 && key <= KEY_WEAPON_SET_4) {
        Tell(view, CHILD_WEAPON_BAR, key, MSG_WEAPON_SET, key - KEY_WEAPON_SET_1);
        return;
    }
    if (key >= KEY_SKILL_1 && key <= KEY_SKILL_8) {
        GmSkUseSkillBarSlot(CharCliAgentGetControlled(), key - KEY_SKILL_1);
        return;
    }
    if (key >= KEY_TEMPLATE_FIRST && key <= KEY_TEMPLATE_LAST) {
        TemplateKey(key);
        return;
    }
    if (key >= KEY_BAG_1 && key <= KEY_BAG_4) {
        OpenBag(view, key - KEY_BAG_1);
        return;
    }
    if (IGmView::PartyKey(key, modifiers)) return;
    if (IsHeroCommandKey(key)) {
        GmViewHeroCommandKey(view, key);
        return;
    }
    if (const uint32_t dialog = DialogOfKey(key); dialog != NO_DIALOG) {
        GmViewDialogToggle(view, dialog, nullptr);
        return;
    }
    if (key == KEY_PARTY && Explorable()) {
        GmViewToggleParty(view);
        return;
    }
    // An observer's key of the observer selection asks whether to stop observing.
    if (key == KEY_OBSERVE && !Player()) {
        IGmView::LeaveObservingQuestion(view);
        return;
    }
    switch (key) {
        case KEY_WEAPON_CYCLE:
            Tell(view, CHILD_WEAPON_BAR, key, MSG_WEAPON_CYCLE, (modifiers & KEY_MOD_REVERSE) ? 0 : 1);
            return;
        case KEY_WEAPON_NEXT: Tell(view, CHILD_WEAPON_BAR, key, MSG_WEAPON_CYCLE, 1); return;
        case KEY_WEAPON_PREVIOUS: Tell(view, CHILD_WEAPON_BAR, key, MSG_WEAPON_CYCLE, 0); return;
        case KEY_CHAT_REPLY: ChatReply(view, modifiers); return;
        case KEY_CHAT_REPLY_LAST: ChatReplyLast(view); return;
        case KEY_GAMEPAD_MODE: FrameGamepadToggleCursor(); return;
        case KEY_INTERACT: GmViewInteract(AvSelectGetTarget(), 0, 0); return;
        case KEY_INTERACT_ALT: GmViewInteract(AvSelectGetTarget(), 1, 0); return;
        case KEY_CHAT_INPUT: ChatInput(view); return;
        case KEY_NAMES_A:
        case KEY_NAMES_B: HoldNames(key, true); return;
        case KEY_ALL_NAMES: ToggleAllNames(); return;
        case KEY_CAMERA_REVERSE: GmCamSetReverse(true); return;
        case KEY_CAMERA_HOLD: GmCamSetHold(true); return;
        case KEY_ZOOM_IN: GmCamZoom(1.0f); return;
        case KEY_ZOOM_OUT: GmCamZoom(-1.0f); return;
        case KEY_SUPPRESS_ACTIONS: IGmView::Get().flags |= GM_VIEW_FLAG_ACTIONS_SUPPRESSED; return;
        case KEY_SELECT_NEAREST: AvCycleNearestTarget(TargetMask()); return;
        case KEY_SELECT_NEXT: Cycle(TargetMask(), true, modifiers); return;
        case KEY_SELECT_PREVIOUS: Cycle(TargetMask(), false, modifiers); return;
        case KEY_SELECT_NEAREST_ITEM:
            AvCycleNearestTarget(!Explorable()  ? MASK_ITEMS
                                 : Player()     ? MASK_ITEMS_EXPLORABLE
                                                : MASK_ITEMS_EXPLORABLE_OBSERVER);
            return;
        case KEY_SELECT_NEAREST_ALLY: AvCycleNearestTarget(MASK_ALLIES); return;
        case KEY_SELECT_NEXT_ALLY: Cycle(MASK_ALLIES, true, modifiers); return;
        case KEY_SELECT_PREVIOUS_ALLY: Cycle(MASK_ALLIES, false, modifiers); return;
        case KEY_SELECT_RIGHT: AvCycleRightTarget(TargetMask()); return;
        case KEY_SELECT_LEFT: AvCycleLeftTarget(TargetMask()); return;
        case KEY_SELECT_SELF: AvSelectSetManual(CharCliAgentGetControlled()); return;
        case KEY_CLEAR_TARGET: AvSelectSetManual(0); return;
        case KEY_SMART_TARGET: SmartTarget(); return;
        case KEY_LOOK_AT_TARGET: LookAtTarget(); return;
        case KEY_CANCEL_ACTION: CancelAction(view); return;
        case KEY_DROP_BUNDLE: CharCliDropBundle(); return;
        case KEY_ESCAPE: Escape(view); return;
        case KEY_START_MENU: ToggleStartMenu(view); return;
        case KEY_PARTY_WINDOW: GmViewPartyPropose(view); return;
        case KEY_CLOSE_DIALOGS: GmViewCloseAllDialogs(view, false); return;
        default:
            LogMsg(LOG_DEBUG, u"GmView: key command %u does nothing here", key);
            return;
    }
}

void RegisterRanges(uint32_t view, const KeyRange* ranges, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t key = ranges[i].first; key <= ranges[i].last; ++key)
            FrameRegisterKey(view, key, KEY_REGISTER_FLAGS);
}

}  // namespace

void GmViewApplyNameMask() {
    const IGmView::State& s = IGmView::Get();
    uint32_t mask = 0;
    if (s.flags & GM_VIEW_FLAG_NAMES_B) mask |= TargetMask();
    if (s.flags & GM_VIEW_FLAG_NAMES_A)
        mask |= !Explorable() ? MASK_NAMES_A : Player() ? MASK_NAMES_A_EXPLORABLE : MASK_NAMES_A_EXPLORABLE_OBSERVER;
    AvSetLabelFilterB(mask);
}

void GmViewRegisterKeys(uint32_t view) {
    if (Player()) {
        RegisterRanges(view, PLAYER_KEYS, sizeof(PLAYER_KEYS) / sizeof(PLAYER_KEYS[0]));
        GmWalkRegisterKeys(view);
    }
    RegisterRanges(view, EVERYONE_KEYS, sizeof(EVERYONE_KEYS) / sizeof(EVERYONE_KEYS[0]));
    if (MissionCliIsGameMaster()) GmViewRegisterDevKeys(view);
    if (GmCamGetSwitch(GM_CAM_SWITCH_FREE)) GmCamFreeRegisterKeys(view);
}

void GmViewKeyCommand(uint32_t view, const FrameKeyMsg* event) {
    if (!event) return;
    const uint32_t key = event->key;
    if (MissionCliIsGameMaster() && GmViewDevKey(view, key, event->modifiers)) return;
    const bool freeCamera = GmCamGetSwitch(GM_CAM_SWITCH_FREE) != 0;
    if (freeCamera) {
        bool consumed = false;
        GmCamFreeKeyDown(key, &consumed);
        if (consumed) return;
    }
    if (GmCamGetSwitch(GM_CAM_SWITCH_CINEMATIC)) return;
    if (!StartMenuAllows(key)) return;
    if (key == KEY_WORLD_MAP) {
        GmViewToggleWorldMap(view);
        return;
    }
    if (IGmView::Get().flags & GM_VIEW_FLAG_WORLD_MAP_FULL) {
        if (key == KEY_ESCAPE) HideWorldMap(view);
        return;
    }
    if (Player() && !freeCamera) {
        bool consumed = false;
        GmWalkKeyDown(key, &consumed);
        // The interaction dialogs close with their own table (floating dialogs).
        if (consumed) return;
    }
    Act(view, key, event->modifiers);
}

void GmViewKeyRelease(uint32_t view, const FrameKeyMsg* event) {
    if (!event) return;
    const uint32_t key = event->key;
    // A quick toggle engaged gives the preference back even when the privilege went meanwhile.
    GmViewDevKeyRelease(view, key);
    switch (key) {
        case KEY_NAMES_A:
        case KEY_NAMES_B: HoldNames(key, false); break;
        case KEY_CAMERA_REVERSE: GmCamSetReverse(false); break;
        case KEY_CAMERA_HOLD: GmCamSetHold(false); break;
        case KEY_SUPPRESS_ACTIONS: IGmView::Get().flags &= ~GM_VIEW_FLAG_ACTIONS_SUPPRESSED; break;
        default: break;
    }
    bool consumed = false;
    if (GmCamGetSwitch(GM_CAM_SWITCH_FREE)) GmCamFreeKeyUp(key, &consumed);
    if (Player()) GmWalkKeyUp(key, &consumed);
}

void GmViewHeroCommandKey(uint32_t view, uint32_t key) {
    uint32_t flag;
    if (key == KEY_PARTY_CANCEL) {
        Tell(view, CHILD_COMPASS, key, MSG_COMPASS_CANCEL_ALL, 0);
        return;
    }
    if (key == KEY_HENCHMEN) flag = 0;
    else if (key >= KEY_HERO_1 && key <= KEY_HERO_3) flag = key - KEY_HERO_1 + 1;
    else if (key >= KEY_HERO_4 && key <= KEY_HERO_7) flag = key - KEY_HERO_4 + 4;
    else if (key == KEY_CANCEL_ACTION) flag = COMPASS_FLAG_CANCEL;
    else {
        ASSERT_TEXT(false, "unknown hero command key");
        return;
    }
    Tell(view, CHILD_COMPASS, key, MSG_COMPASS_HERO_FLAG, flag);
}

void GmViewToggleWorldMap(uint32_t view) {
    if (!HideWorldMap(view)) GmViewWorldMapShow(view);
}
