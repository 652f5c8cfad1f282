#include <cstdint>

#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"
#include "Game/Ui/Game/GmViewInternal.h"

// What the floating dialogs tell the view about one another: the inventory asks for the
// aggregate window, the equipment sets and the PvP item window; the aggregate window's
// coming and going reaches the inventory; the map window places the compass's flag; the
// mission choice reaches the party window; the trade window opens the inventory beside it and
// keeps the trade button in step. The trade window's change clock and the party context menu
// are heard elsewhere (GmViewInteract.cpp, GmViewPartyWindow.cpp).

namespace {

constexpr uint32_t GM_VIEW_DLG_MAP_WINDOW = 23;
constexpr uint32_t GM_VIEW_DLG_SELECT_MISSION = 43;

// The inventory's requests.
constexpr uint32_t INV_NOTIFY_CARRIED_BAG = 8;  // a carried bag opened: the aggregate window goes
constexpr uint32_t INV_NOTIFY_MAY_CHANGE = 9;   // p2 -> u32: non-zero while the aggregate window is open
constexpr uint32_t INV_NOTIFY_EQUIP_SETS = 10;
constexpr uint32_t INV_NOTIFY_PVP_ITEM = 11;
// What the inventory is told of the aggregate window.
constexpr uint32_t INV_MSG_KEEP_BAG_4 = 85, INV_MSG_REOPEN = 86;

// The map window's click on the map: p1 -> the point in the world, for the compass's flag.
constexpr uint32_t MAP_WINDOW_NOTIFY_CLICK = 7;
constexpr uint32_t GM_VIEW_CHILD_COMPASS = 14;
constexpr uint32_t COMPASS_MSG_FLAG_AT_WORLD_POINT = 86;

// The mission choice: its answer {mission, foe option}; the party window is told the choice
// and, when the dialog goes, that no choice is open any more.
constexpr uint32_t SELECT_MISSION_NOTIFY_CHOSEN = 7;
constexpr uint32_t PT_MSG_MISSION = 90, PT_MSG_CHOOSING = 92;

constexpr uint32_t TRADE_NOTIFY_ACCEPTED = 8;  // the player took up an incoming trade
constexpr uint32_t GM_VIEW_CHILD_TRADE_BUTTON = 124;

uint32_t Dialog(uint32_t view, uint32_t index) { return FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + index); }

// A frame that stands and is not on its way out: a dialog's going while the view itself goes
// tells nobody.
uint32_t Standing(uint32_t frame) { return frame && !FrameIsDestroying(frame) ? frame : 0; }

bool Inventory(uint32_t view, const FrameNotifyMsg* n) {
    switch (n->notifyId) {
        case INV_NOTIFY_CARRIED_BAG: GmViewDialogOpen(view, GM_VIEW_DLG_INV_AGGREGATE, false, nullptr); return true;
        case INV_NOTIFY_MAY_CHANGE:
            if (n->p2) *(uint32_t*)n->p2 = Standing(Dialog(view, GM_VIEW_DLG_INV_AGGREGATE)) != 0;
            return true;
        case INV_NOTIFY_EQUIP_SETS: GmViewDialogToggle(view, GM_VIEW_DLG_INV_EQUIP_SET, nullptr); return true;
        case INV_NOTIFY_PVP_ITEM:
            if (CharCliIsPvpCharacter() && MissionCliGetMap() != MISSION_MAP_OUTPOST)
                GmViewDialogToggle(view, GM_VIEW_DLG_PVP_ITEM_CREATE, nullptr);
            return true;
        default: return false;
    }
}

// The aggregate window holds the carried bags while it stands: the inventory keeps only its
// last bag open, and opens its remembered bag again when it goes (on a Steam Deck the two
// windows go together).
bool Aggregate(uint32_t view, const FrameNotifyMsg* n) {
    if (n->notifyId != FRAME_NOTIFY_CREATED && n->notifyId != FRAME_NOTIFY_DESTROYING) return false;
    if (FrameIsDestroying(view)) return true;
    const uint32_t inventory = Standing(Dialog(view, GM_VIEW_DLG_INVENTORY));
    if (!inventory) return true;
    if (n->notifyId == FRAME_NOTIFY_CREATED) FrameSendMsg(inventory, INV_MSG_KEEP_BAG_4, nullptr, nullptr);
    else if (GcPlatformIsSteamDeck()) FrameDestroy(inventory);
    else FrameSendMsg(inventory, INV_MSG_REOPEN, nullptr, nullptr);
    return true;
}

bool MapWindow(uint32_t view, const FrameNotifyMsg* n) {
    if (n->notifyId != MAP_WINDOW_NOTIFY_CLICK) return false;
    const uint32_t compass = FrameGetChild(view, GM_VIEW_CHILD_COMPASS);
    if (!compass || !n->p1) return true;
    // The compass takes a world position; the map gives the point on the ground.
    const MathVec2* point = (const MathVec2*)n->p1;
    const AvPosition at = {point->x, point->y, 0, 0};
    FrameSendMsg(compass, COMPASS_MSG_FLAG_AT_WORLD_POINT, (void*)&at, nullptr);
    return true;
}

bool SelectMission(uint32_t view, const FrameNotifyMsg* n) {
    if (FrameIsDestroying(view)) return true;
    const uint32_t party = Standing(FrameGetChild(view, GM_VIEW_CONTROL_PARTY_MAIN));
    if (n->notifyId == SELECT_MISSION_NOTIFY_CHOSEN) {
        if (party && n->p1) {
            const uint32_t* choice = (const uint32_t*)n->p1;
            uint32_t words[2] = {choice[0], choice[1]};
            FrameSendMsg(party, PT_MSG_MISSION, words, nullptr);
        }
        return true;
    }
    if (n->notifyId != FRAME_NOTIFY_DESTROYING) return false;
    if (party) FrameSendMsg(party, PT_MSG_CHOOSING, nullptr, nullptr);
    return true;
}

bool Trade(uint32_t view, const FrameNotifyMsg* n) {
    if (n->notifyId == FRAME_NOTIFY_DESTROYING) {
        if (FrameIsDestroying(view)) return true;
        GmViewSetControlShown(view, GM_VIEW_CHILD_TRADE_BUTTON, IGmView::CanTradeWith(view, AvSelectGetTarget()),
                              GM_VIEW_SHOW_OWN);
        return true;
    }
    if (n->notifyId != TRADE_NOTIFY_ACCEPTED) return false;
    GmViewDialogOpen(view, GM_VIEW_DLG_INVENTORY, true, nullptr);
    FrameApplyForm(view, u"GmView-Trade");
    GmViewSetControlShown(view, GM_VIEW_CHILD_TRADE_BUTTON, false, GM_VIEW_SHOW_OWN);
    return true;
}

bool Handle(uint32_t view, uint32_t msgId, void* p1, void*) {
    if (msgId != FRAME_MSG_NOTIFY || !p1) return false;
    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
    if (n->childCode < GM_VIEW_DIALOG_FIRST_CODE || n->childCode >= GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DIALOGS)
        return false;
    switch (n->childCode - GM_VIEW_DIALOG_FIRST_CODE) {
        case GM_VIEW_DLG_INVENTORY: return Inventory(view, n);
        case GM_VIEW_DLG_INV_AGGREGATE: return Aggregate(view, n);
        case GM_VIEW_DLG_MAP_WINDOW: return MapWindow(view, n);
        case GM_VIEW_DLG_SELECT_MISSION: return SelectMission(view, n);
        case GM_VIEW_DLG_TRADE: return Trade(view, n);
        default: return false;
    }
}

}  // namespace

const IGmView::DispatchFamily IGmView::DISPATCH_DIALOG_NOTIFY = {nullptr, 0, Handle};
