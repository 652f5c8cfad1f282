#include <cstdint>
#include <iterator>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Comm/CommCli.h"
#include "Game/Const/ConstMission.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/ItemData.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Game/GmApi.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmChat.h"
#include "Game/Ui/Game/GmCoreAction.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/Item/GmItem.h"

// What follows a selection in the world: the selection messages every window posts, the
// interaction they lead to (through the core actions), and the confirmations around items
// the player drops into the world, moves or salvages.

namespace {

enum : uint32_t {
    UI_MSG_GAME_SELECT = 0x100000b3,         // {select flags, agent}
    UI_MSG_GAME_SELECT_PLAYER = 0x100000b4,  // {select flags, player}
    UI_MSG_HINT_ADD = 0x100000e1,
    UI_MSG_SALVAGE_START = 0x100000fd,   // {-, item, a, b, c}
    UI_MSG_SALVAGE_SOURCE = 0x10000102,  // {item, kit}
    UI_MSG_ITEM_MOVE = 0x100001a3,       // {item, bag, slot, split}
    UI_MSG_TRADE_REQUEST = 0x100001a6,
};
constexpr uint32_t GM_VIEW_INTERACT_CODES[] = {UI_MSG_GAME_SELECT, UI_MSG_GAME_SELECT_PLAYER, UI_MSG_SALVAGE_START,
                                               UI_MSG_SALVAGE_SOURCE, UI_MSG_ITEM_MOVE};

constexpr uint32_t SELECT_DBL_CLICK = 0x1, SELECT_DUE_TO_CLICK = 0x2, SELECT_NO_INTERACT = 0x4;
constexpr uint32_t AV_TYPE_CHAR = 219;
constexpr uint32_t AV_CHAR_FLAG_DEAD = 0x10;
constexpr uint32_t ANNOUNCE_KIND_DEAD = 0, ANNOUNCE_KIND_TARGET = 10;

// The hint after a run of clicks that only attack, in the missions that teach it.
constexpr float IDLE_CLICKS_FOR_HINT = 5.0f;
constexpr uint32_t MISSION_KIND_TUTORIAL_A = 7, MISSION_KIND_TUTORIAL_B = 11;
constexpr uint32_t MISSION_FLAG_NO_HINT = 0x40000;
constexpr uint32_t GM_VIEW_CHILD_HINT = 106;
constexpr uint32_t TEXT_HINT_ATTACK = 2243;
constexpr uint32_t HINT_MS = 15000, HINT_KIND = 18, HINT_SOURCE = 0x10000000;

// Children of the view that ask before an item leaves the player.
constexpr uint32_t GM_VIEW_CHILD_DROP_QUESTION = 101;
constexpr uint32_t GM_VIEW_CHILD_PROXIMITY = 102;
constexpr uint32_t GM_VIEW_CHILD_SALVAGE_KIT_QUESTION = 109;
constexpr uint32_t GM_VIEW_CHILD_SALVAGE_RARE_QUESTION = 110;
constexpr uint32_t GM_VIEW_CHILD_TRADE_BUTTON = 124;
constexpr uint32_t GM_VIEW_CHILD_COMPASS = 14;
constexpr uint32_t GM_VIEW_CHILD_PARTY_ERROR = 6;
constexpr uint32_t GM_VIEW_CHILD_MISSION_STATUS = 91;
constexpr uint32_t GM_VIEW_MISSION_STATUS_MSG_START = 85;
constexpr uint32_t GM_VIEW_DLG_PARTY_BATTLE = 27;
constexpr uint32_t GM_VIEW_CHILD_MOBILE_BUTTON = 95;
constexpr uint32_t GM_VIEW_MOBILE_PAGE_INVENTORY = 5;
// The notify text line's quit answer ends the program.
constexpr uint32_t GM_VIEW_CHILD_NOTIFY_TEXT = 107;
constexpr uint32_t COMPASS_MSG_FLAG_AT_SCREEN_POINT = 85;
constexpr uint32_t GM_VIEW_CHILD_LEVEL_PROGRESS = 85;
constexpr uint32_t GM_VIEW_CHILD_MOBILE_CLUSTER = 93;
constexpr uint32_t GM_VIEW_CHILD_LEAVE_OBSERVING = 97;
constexpr uint32_t GM_VIEW_DLG_DECK_BUILDER = 10;
constexpr uint32_t UI_MSG_LEAVE_OBSERVING = 0x1000017d;
constexpr uint32_t DROP_QUESTION_STYLE = 0x94000;
constexpr uint32_t SALVAGE_QUESTION_STYLE = 0x254030;
constexpr uint32_t TEXT_YES = 25, TEXT_NO = 26;
constexpr uint32_t TEXT_DROP_OFFERED = 1111, TEXT_DROP_RECENT_TRADE = 1112;
// A single item dropped this soon after the trade window changed asks first: it may have been
// meant for the trade.
constexpr uint32_t DROP_CONFIRM_MS = 60000;
constexpr uint32_t DRAG_KIND_GOLD = 3, DRAG_KIND_ITEM = 5, DRAG_KIND_BAG_ITEM = 6, DRAG_KIND_GIVE = 15;
constexpr uint32_t DRAG_KIND_COMPASS = 0, DRAG_KIND_7 = 7, DRAG_KIND_SKILL = 8;
constexpr uint32_t DRAG_KIND_START_MENU_ITEM = 9, DRAG_KIND_START_MENU_BUTTON = 10;
constexpr uint32_t SKILL_DRAG_FROM_LIST = 8;  // the hot-key word of a skill dragged from a list or card
constexpr int32_t DROP_ANSWER = 5;
constexpr uint32_t AV_TYPE_GADGET = 512;
constexpr uint32_t GADGET_FLAG_TAKES_GIVE = 0x4;
constexpr uint32_t ITEM_FLAG_NO_DROP = 0x100;
constexpr uint32_t LEAVE_OBSERVING_STYLE = 0x254000;
constexpr uint32_t TEXT_LEAVE_OBSERVING = 830;

// Salvage: what the item's data flags allow.
constexpr uint32_t FORMULA_NO_SALVAGE = 1498;
constexpr uint32_t ITEM_FLAG_NO_SALVAGE = 0x1100;
constexpr uint32_t ITEM_FLAG_SALVAGE_PARTS = 0x4110000;
constexpr uint32_t ITEM_FLAG_SALVAGE_UPGRADES = 0x420000;
constexpr uint32_t ITEM_FLAG_SALVAGE_RARE = 0x800000;
constexpr uint32_t KIT_MODIFIER_EXPERT = 3;
constexpr uint32_t CHAT_CHANNEL_SALVAGE = 7;
constexpr uint32_t TEXT_NO_SALVAGE = 2516, TEXT_SALVAGE_KIT = 31618, TEXT_SALVAGE_RARE = 44178;

// The salvage kit the next salvage reads, and the drop clock (view time, ms).
uint32_t s_salvageSource[2];
uint32_t s_dropClockMs;
bool s_dropClockSet;

uint32_t NowMs() { return (uint32_t)(IGmView::Now() / 10000); }

bool Observer() { return MissionCliIsObserver(); }
bool ActionsSuppressed() { return (IGmView::Get().flags & GM_VIEW_FLAG_ACTIONS_SUPPRESSED) != 0; }

bool Friendly(uint32_t allegiance) { return allegiance == 1 || allegiance == 2 || allegiance == 4 || allegiance == 5; }

uint32_t AnnounceKind(uint32_t agent) {
    return AvCharIsKnown(agent) && (AvCharGetFlags(agent) & AV_CHAR_FLAG_DEAD) ? ANNOUNCE_KIND_DEAD
                                                                                : ANNOUNCE_KIND_TARGET;
}

// A run of attack clicks in the missions that teach targeting ends in a hint; the count
// falls by one a second (the view's frame time).
void CountIdleClick(uint32_t view) {
    const uint32_t mission = MissionCliGetMissionId();
    if (mission >= MISSIONS) return;
    const ConstMissionClientData* data = ConstMissionGetClientData(mission);
    if (!data || (data->value2 != MISSION_KIND_TUTORIAL_A && data->value2 != MISSION_KIND_TUTORIAL_B) ||
        (data->flags & MISSION_FLAG_NO_HINT))
        return;
    IGmView::State& s = IGmView::Get();
    s.idleClickCount += 1.0f;
    if (s.idleClickCount < IDLE_CLICKS_FOR_HINT) return;
    const uint32_t hint = FrameGetChild(view, GM_VIEW_CHILD_HINT);
    if (!hint || FrameIsShown(hint)) {
        CharCliNoteHint note = {HINT_SOURCE, TextCode(TEXT_HINT_ATTACK), nullptr, nullptr, 0, 0, 0, HINT_MS, HINT_KIND};
        FrameBroadcastMsg(UI_MSG_HINT_ADD, &note, nullptr);
    }
    s.idleClickCount = 0.0f;
}

void Select(uint32_t flags, uint32_t agent) {
    if (!agent || !AvValidate(agent)) return;
    AvSelectSetManual(agent);
    if (ActionsSuppressed()) return;
    const uint32_t player = AvCharGetPlayerId(agent);
    if (player && GmApiCanObservePlayer(player)) CharCliSendMessage44(player);
    else if (GmApiCanObserveAgent(agent)) CharCliSendMessage42(agent);
    if (!(flags & SELECT_NO_INTERACT)) GmViewInteract(agent, 0, flags);
}

uint32_t QuestionBox(uint32_t view, uint32_t child, uint32_t style, const char16_t* text) {
    if (uint32_t old = FrameGetChild(view, child)) FrameDestroy(old);
    const uint32_t box = FrameCreate(view, style, child, UiCtlMsgBoxProc, (void*)text, nullptr);
    FramePushClass(box, UiCtlDlgProc, 0);
    FrameSendMsg(box, DLG_MSG_SET_YES_TEXT, (void*)TextCode(TEXT_YES), nullptr);
    FrameSendMsg(box, DLG_MSG_SET_NO_TEXT, (void*)TextCode(TEXT_NO), nullptr);
    return box;
}

const char16_t* ItemNameText(uint32_t textId, uint32_t item) {
    const ItemCliNameRef ref = {item, 0, 0};
    const char16_t* name = ItemCliGetName(ref);
    return TextCodeFormat(textId, TEXT_PARAM_STR1, name ? name : u"", TEXT_PARAM_END);
}

// Whether the item is in the player's side of an open trade window.
bool TradeOffers(uint32_t view, uint32_t item) {
    if (!FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_TRADE)) return false;
    uint32_t amount = 0, count = 0;
    const TradeCliPair* pairs = nullptr;
    TradeCliGetOwnOffer(&amount, &count, &pairs);
    for (uint32_t i = 0; pairs && i < count; ++i)
        if (pairs[i].itemId == item) return true;
    return false;
}

void SalvageStart(uint32_t view, const uint32_t* msg) {
    const uint32_t item = msg[1];
    // The item is the server's, and the kit is the last one the player used (0 once a salvage
    // window closed): either may be unknown to the item client. The salvage is declined.
    if (!ItemCliValidate(item) || !ItemCliValidate(s_salvageSource[1])) {
        LogMsgA(LOG_ERROR, "GmView: salvage of item %u with kit %u declined: the %s is unknown", item,
                s_salvageSource[1], ItemCliValidate(item) ? "kit" : "item");
        ItemCliSendRequest78();
        return;
    }
    const uint32_t record[6] = {item, msg[2], msg[3], msg[4], s_salvageSource[0], s_salvageSource[1]};
    const ItemCliData* data = ItemCliGetData(item);
    const uint32_t flags = data ? data->flags : 0;
    if ((ItemCliGetFormula(item) == FORMULA_NO_SALVAGE || (flags & ITEM_FLAG_NO_SALVAGE)) &&
        !(flags & ITEM_FLAG_SALVAGE_PARTS)) {
        CommCliShowCodedMessage(CHAT_CHANNEL_SALVAGE, TextCode(TEXT_NO_SALVAGE));
        ItemCliSendRequest78();
        return;
    }
    if (ItemCliGetModifier606(s_salvageSource[1]) == KIT_MODIFIER_EXPERT) {
        if (!(flags & ITEM_FLAG_SALVAGE_UPGRADES)) ItemCliSendRequest7a();
        else QuestionBox(view, GM_VIEW_CHILD_SALVAGE_KIT_QUESTION, SALVAGE_QUESTION_STYLE, ItemNameText(TEXT_SALVAGE_KIT, item));
        return;
    }
    if (flags & ITEM_FLAG_SALVAGE_RARE) {
        QuestionBox(view, GM_VIEW_CHILD_SALVAGE_RARE_QUESTION, SALVAGE_QUESTION_STYLE, ItemNameText(TEXT_SALVAGE_RARE, item));
        return;
    }
    if (flags & (ITEM_FLAG_SALVAGE_PARTS | ITEM_FLAG_SALVAGE_UPGRADES)) {
        GmViewDialogOpen(view, GM_VIEW_DLG_SALVAGE, true, (void*)record);
        return;
    }
    ItemCliSendRequest7a();
}

void ItemMove(uint32_t view, const uint32_t* msg) {
    // The item may have gone between the drag's start and the drop.
    if (!ItemCliValidate(msg[0])) {
        LogMsg(LOG_DEBUG, u"GmView: item %u to move is gone", msg[0]);
        return;
    }
    // Only a stack has a part to choose.
    if (msg[3] && ItemCliGetQuantity(msg[0]) > 1) {
        GmViewItemQuantity(view, msg[0], msg[1], msg[2]);
        return;
    }
    GmItemMove(msg[0], ItemCliGetQuantity(msg[0]), msg[1], msg[2]);
}

// What the world takes of a drag (the answer the frame system hands the drag's source): the
// compass's flag, gold and items to drop in an explorable map outside a cinematic (a bag item
// only while it holds nothing, and never the backpack, bag kind 0), a bar's skill to leave
// the bar in an outpost, and the start menu's items and shortcut buttons, which are placed
// where they are let go. A thing to give goes to the gadget under the pointer that takes it:
// the drag moves the pointer over the world, and the hover pick looks with the drag's mask.
// Other kinds keep the answer they have.
void DragQuery(const FrameDragMsg* m) {
    if (!m || !m->resultOut) return;
    const bool explorable = MissionCliGetMap() == MISSION_MAP_GAME && !GmCamGetSwitch(GM_CAM_SWITCH_CINEMATIC);
    const uint32_t* data = (const uint32_t*)m->data;
    switch (m->value) {
        case DRAG_KIND_COMPASS: *m->resultOut = 1; return;
        case DRAG_KIND_GOLD: *m->resultOut = explorable ? DROP_ANSWER : 0; return;
        case DRAG_KIND_ITEM: {
            const ItemCliData* item = data ? ItemCliGetData(data[0]) : nullptr;
            *m->resultOut = explorable && item && !(item->flags & ITEM_FLAG_NO_DROP) ? DROP_ANSWER : 0;
            return;
        }
        case DRAG_KIND_BAG_ITEM: {
            // The item may have gone since the drag began; the bag lookup asserts a known one.
            uint32_t kind = 0, count = 0;
            const bool known = data && ItemCliValidate(data[0]);
            if (known) ItemCliGetBagItems(data[0], &kind, &count);
            *m->resultOut = explorable && known && kind != 0 && count == 0 ? DROP_ANSWER : 0;
            return;
        }
        case DRAG_KIND_7: *m->resultOut = DROP_ANSWER; return;
        case DRAG_KIND_SKILL:
            if (MissionCliGetMap() == MISSION_MAP_OUTPOST && data && data[2] != SKILL_DRAG_FROM_LIST)
                *m->resultOut = DROP_ANSWER;
            return;
        case DRAG_KIND_START_MENU_ITEM:
        case DRAG_KIND_START_MENU_BUTTON: *m->resultOut = (int32_t)m->value; return;
        case DRAG_KIND_GIVE: {
            IGmView::NotePointer({m->x, m->y});
            IGmView::Get().flags |= GM_VIEW_FLAG_POINTER_OVER | GM_VIEW_FLAG_DRAG_OVER;
            const uint32_t hover = AvSelectGetHighlight();
            if (!hover || !AvValidate(hover)) return;
            *m->resultOut = AvGetType(hover) == AV_TYPE_GADGET && (AvGadgetGetFlags(hover) & GADGET_FLAG_TAKES_GIVE)
                                ? (int32_t)DRAG_KIND_GIVE
                                : 0;
            return;
        }
        default: return;
    }
}

void Drop(uint32_t view, const FrameDragMsg* m) {
    if (!m) return;
    if (m->value == DRAG_KIND_COMPASS) {
        // The compass's flag let go over the world: the compass places it where the pointer
        // is (the drop's point comes first in its record) and leaves its flag mode.
        if (uint32_t compass = FrameGetChild(view, GM_VIEW_CHILD_COMPASS))
            FrameSendMsg(compass, COMPASS_MSG_FLAG_AT_SCREEN_POINT, (void*)m, nullptr);
        return;
    }
    if (!m->data) return;
    const uint32_t word = *(const uint32_t*)m->data;
    switch (m->value) {
        case DRAG_KIND_GOLD:
            if (word < 2) CharCliDropGold(1);
            else GmViewAskGoldDrop(view);
            break;
        case DRAG_KIND_ITEM:
        case DRAG_KIND_BAG_ITEM: GmViewDropItem(view, word); break;
        case DRAG_KIND_GIVE: {
            const uint32_t hover = AvSelectGetHighlight();
            if (hover && AvValidate(hover)) CharCliGiveToAgent(hover, word);
            break;
        }
        default: break;
    }
}

bool ChildNotify(uint32_t view, const FrameNotifyMsg* n) {
    if (!n) return false;
    if (IGmView::ItemAmountNote(view, n)) return true;
    if (n->childCode == GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_TRADE && n->notifyId == 7) {
        // The trade window changed: a drop soon after may have been meant for it. Its own
        // handling goes on.
        s_dropClockMs = NowMs();
        s_dropClockSet = true;
        return false;
    }
    switch (n->childCode) {
        case GM_VIEW_CHILD_DROP_QUESTION:
            if (n->notifyId == DLG_MSG_NOTIFY_YES) CharCliDropItem((uint32_t)FrameGetUserData(n->frameId));
            return true;
        case GM_VIEW_CHILD_PROXIMITY:
            if (n->notifyId == 7 && n->p1) {
                const uint32_t* words = (const uint32_t*)n->p1;
                if (AvValidate(words[0]) && words[1] < GM_CORE_ACTION_WORLD_ACTIONS)
                    GmCoreActionPerformWorld(words[1], words[0], 1);
            }
            return true;
        case GM_VIEW_CHILD_SALVAGE_KIT_QUESTION:
            if (n->notifyId == DLG_MSG_NOTIFY_YES) ItemCliSendRequest7a();
            else if (n->notifyId == DLG_MSG_NOTIFY_NO) ItemCliSendRequest78();
            return true;
        case GM_VIEW_CHILD_SALVAGE_RARE_QUESTION:
            if (n->notifyId == DLG_MSG_NOTIFY_YES) ItemCliSendSalvageChoice(0);
            else if (n->notifyId == DLG_MSG_NOTIFY_NO) ItemCliSendRequest78();
            return true;
        case GM_VIEW_CHILD_LEVEL_PROGRESS:
            if (n->notifyId == 7) GmViewDialogOpen(view, GM_VIEW_DLG_DECK_BUILDER, true, nullptr);
            return true;
        case GM_VIEW_CHILD_MOBILE_CLUSTER:
            if (n->notifyId == 7) {
                GmViewInteract(AvSelectGetTarget(), 0, 0);
            } else if (n->notifyId == 8 && n->p1) {
                const FrameKeyMsg key = {*(const uint32_t*)n->p1, 0, 0};
                GmViewKeyCommand(view, &key);
            }
            return true;
        case GM_VIEW_CHILD_LEAVE_OBSERVING:
            if (n->notifyId == DLG_MSG_NOTIFY_YES) FrameBroadcastMsg(UI_MSG_LEAVE_OBSERVING, nullptr, nullptr);
            return true;
        case GM_VIEW_CHILD_PARTY_ERROR:
            // The battle request's error box closed: a ready party goes on to the battle.
            if (n->notifyId == 7 && PartyCliIsReady()) {
                if (PartyCliIsLeader()) GmViewDialogOpen(view, GM_VIEW_DLG_PARTY_BATTLE, true, nullptr);
                if (uint32_t status = FrameGetChild(view, GM_VIEW_CHILD_MISSION_STATUS))
                    if (uint32_t panel = FrameGetChild(status, 0))
                        FrameSendMsg(panel, GM_VIEW_MISSION_STATUS_MSG_START, (void*)(uintptr_t)1, nullptr);
            }
            return true;
        case GM_VIEW_CHILD_MOBILE_BUTTON:
            if (n->notifyId == 7) GmViewMobileMenu(view, true, GM_VIEW_MOBILE_PAGE_INVENTORY);
            return true;
        case GM_VIEW_CHILD_NOTIFY_TEXT:
            if (n->notifyId == DLG_MSG_NOTIFY_YES) EventQuit();
            return true;
        case GM_VIEW_CHILD_TRADE_BUTTON:
            if (n->notifyId == 7) FrameBroadcastMsg(UI_MSG_TRADE_REQUEST, (void*)(uintptr_t)AvSelectGetTarget(), nullptr);
            return true;
        default: return false;
    }
}

bool Handle(uint32_t view, uint32_t msgId, void* p1, void*) {
    switch (msgId) {
        case UI_MSG_GAME_SELECT:
            if (IGmView::HasRecord(msgId, p1)) Select(((const uint32_t*)p1)[0], ((const uint32_t*)p1)[1]);
            return true;
        case UI_MSG_GAME_SELECT_PLAYER:
            if (IGmView::HasRecord(msgId, p1)) {
                const uint32_t flags = ((const uint32_t*)p1)[0], player = ((const uint32_t*)p1)[1];
                if (player < GM_VIEW_PLAYER_IDS) Select(flags, CharCliPlayerGetAgentId(player));
            }
            return true;
        case UI_MSG_SALVAGE_SOURCE:
            if (IGmView::HasRecord(msgId, p1)) {
                s_salvageSource[0] = ((const uint32_t*)p1)[0];
                s_salvageSource[1] = ((const uint32_t*)p1)[1];
            }
            return true;
        case UI_MSG_SALVAGE_START:
            if (IGmView::HasRecord(msgId, p1)) SalvageStart(view, (const uint32_t*)p1);
            return true;
        case UI_MSG_ITEM_MOVE:
            if (IGmView::HasRecord(msgId, p1)) ItemMove(view, (const uint32_t*)p1);
            return true;
        case FRAME_MSG_DROP: Drop(view, (const FrameDragMsg*)p1); return true;
        case FRAME_MSG_DRAG_OVER: DragQuery((const FrameDragMsg*)p1); return true;
        case FRAME_MSG_NOTIFY: return ChildNotify(view, (const FrameNotifyMsg*)p1);
        default: return false;
    }
}

}  // namespace

namespace IGmView {

const DispatchFamily DISPATCH_INTERACT = {GM_VIEW_INTERACT_CODES, std::size(GM_VIEW_INTERACT_CODES), Handle};

void LeaveObservingQuestion(uint32_t view) {
    QuestionBox(view, GM_VIEW_CHILD_LEAVE_OBSERVING, LEAVE_OBSERVING_STYLE, TextCode(TEXT_LEAVE_OBSERVING));
}

void InteractBuild() {
    s_salvageSource[0] = s_salvageSource[1] = 0;
    // As if the trade window changed a minute before: a drop right after the build goes at
    // once.
    s_dropClockMs = NowMs() - DROP_CONFIRM_MS;
    s_dropClockSet = true;
}

}  // namespace IGmView

uint32_t GmViewGetInteraction(uint32_t agent, uint32_t mode, uint32_t selectFlags) {
    ASSERT_TEXT(!(selectFlags & SELECT_NO_INTERACT), "!(selectFlags & FLAG_NO_INTERACT)");
    ASSERT_TEXT(!(selectFlags & SELECT_DBL_CLICK) || (selectFlags & SELECT_DUE_TO_CLICK),
                "!(selectFlags & FLAG_DBL_CLICK) || (selectFlags & FLAG_DUE_TO_CLICK)");
    if (!agent || !AvValidate(agent) || Observer() || ActionsSuppressed()) return GM_CORE_ACTION_WORLD_NONE;
    const bool singleClick = (selectFlags & (SELECT_DBL_CLICK | SELECT_DUE_TO_CLICK)) == SELECT_DUE_TO_CLICK;
    if (singleClick && (IGmView::Get().flags & GM_VIEW_FLAG_NO_SINGLE_CLICK)) return GM_CORE_ACTION_WORLD_NONE;
    const uint32_t controlled = CharCliAgentGetControlled();
    if (!controlled || (AvCharGetFlags(controlled) & AV_CHAR_FLAG_DEAD) || agent == controlled)
        return GM_CORE_ACTION_WORLD_NONE;
    if (singleClick && AvGetType(agent) == AV_TYPE_CHAR && Friendly(AvCharGetAllegiance(agent)))
        return GM_CORE_ACTION_WORLD_NONE;
    const uint32_t code = GmCoreActionGetWorldAction(agent);
    if (mode == 1 && (code == GM_CORE_ACTION_WORLD_ATTACK || code == GM_CORE_ACTION_WORLD_TALK ||
                      code == GM_CORE_ACTION_WORLD_PICK_UP || code == GM_CORE_ACTION_WORLD_OPEN))
        return GM_CORE_ACTION_WORLD_APPROACH;
    return code;
}

void GmViewInteract(uint32_t agent, uint32_t mode, uint32_t selectFlags) {
    const uint32_t code = GmViewGetInteraction(agent, mode, selectFlags);
    const bool singleClick = (selectFlags & (SELECT_DBL_CLICK | SELECT_DUE_TO_CLICK)) == SELECT_DUE_TO_CLICK;
    if (code == GM_CORE_ACTION_WORLD_NONE) {
        if (!singleClick && agent && AvValidate(agent) && GmChatIsAnnounceKeyHeld())
            CharCliSendAnnounce(AnnounceKind(agent), agent);
        return;
    }
    const uint32_t view = IGmView::Get().view;
    if (code == GM_CORE_ACTION_WORLD_ATTACK) CountIdleClick(view);
    if (selectFlags & SELECT_DUE_TO_CLICK) GmCamNoteClick();
    if (code == GM_CORE_ACTION_WORLD_ATTACK && AvSelectIsAutoPreferred()) {
        // While the automatic target leads, an attack goes to it when it can be attacked.
        const uint32_t automatic = AvSelectGetAuto();
        if (automatic && automatic != agent && AvValidate(automatic) &&
            GmCoreActionGetWorldAction(automatic) == GM_CORE_ACTION_WORLD_ATTACK)
            agent = automatic;
    }
    GmCoreActionPerformWorld(code, agent, singleClick ? 1 : 0);
}

void GmViewDropItem(uint32_t view, uint32_t item) {
    if (!item) return;
    if (ItemCliGetQuantity(item) > 1) {
        GmViewAskDropCount(view, item);
        return;
    }
    const bool offered = TradeOffers(view, item);
    if (offered || (s_dropClockSet && NowMs() - s_dropClockMs < DROP_CONFIRM_MS)) {
        const uint32_t box = QuestionBox(view, GM_VIEW_CHILD_DROP_QUESTION, DROP_QUESTION_STYLE,
                                         ItemNameText(offered ? TEXT_DROP_OFFERED : TEXT_DROP_RECENT_TRADE, item));
        FrameSetUserData(box, item);
        return;
    }
    CharCliDropItem(item);
}
