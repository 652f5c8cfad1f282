// The start menu's commands and the view's side of its bar and shortcut buttons: what each
// item opens, and the buttons made, moved and removed where the player lets them go.
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/GmStartMenu.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/UiOptions.h"

namespace {

constexpr uint32_t CHILD_START_MENU_BAR = 121;
constexpr uint32_t CHILD_MOBILE_MENU_BUTTON = 94;
constexpr uint32_t NO_DIALOG = 0xFFFFFFFF;

// The floating dialog each item toggles; NO_DIALOG for the items that act otherwise.
constexpr uint32_t ITEM_DIALOGS[GM_START_MENU_ITEMS] = {
    GM_VIEW_DLG_INV_AGGREGATE, GM_VIEW_DLG_ATTRIBUTES, 10, NO_DIALOG, GM_VIEW_DLG_FRIENDS, 14, 16,
    GM_VIEW_DLG_INVENTORY, NO_DIALOG, 23, 26, NO_DIALOG, NO_DIALOG, NO_DIALOG, 30, 40, 42,
};
// These are the indices that hold NO_DIALOG in the table above. A new item without a dialog needs
// a number here and a case in GmViewStartMenuCommand, or choosing it does nothing and still
// returns true.
enum : uint32_t {
    ITEM_EXIT_MENU = 3,
    ITEM_WORLD_MAP = 8,
    ITEM_LEAVE_OBSERVING = 11,
    ITEM_OPTIONS = 12,
    ITEM_PARTY = 13,
};

uint32_t ButtonCode(uint32_t item) { return IGmView::GM_VIEW_CHILD_START_BUTTON_FIRST + item; }

// The run notification carries the item number itself in p1, so zero means item 0 and not a
// missing argument. The create notification carries a pointer to the drop record, hence the null
// test on that branch alone.
void BarNotify(uint32_t view, const FrameNotifyMsg* n) {
    if (n->notifyId == GM_START_MENU_NOTIFY_RUN) {
        GmViewStartMenuCommand(view, (uint32_t)(uintptr_t)n->p1);
    } else if (n->notifyId == GM_START_MENU_NOTIFY_CREATE_BUTTON && n->p1) {
        const GmStartMenuDrop* drop = (const GmStartMenuDrop*)n->p1;
        // The bound keeps the new child's code inside the range that Handle recognises as shortcut
        // buttons.
        if (drop->item < GM_START_MENU_ITEMS) GmStartMenuMoveButton(drop->item, view, ButtonCode(drop->item), &drop->point);
    }
}

// Handle has already checked the child's range, so the subtraction cannot wrap and gives an item
// below GM_START_MENU_ITEMS. The notification that makes a button when the bar sends it removes
// the button when the button itself sends it.
void ButtonNotify(uint32_t view, const FrameNotifyMsg* n) {
    const uint32_t item = n->childCode - IGmView::GM_VIEW_CHILD_START_BUTTON_FIRST;
    switch (n->notifyId) {
        case CTL_BTN_NOTIFY_CLICK: GmViewStartMenuCommand(view, item); return;
        case GM_START_MENU_NOTIFY_CREATE_BUTTON: GmStartMenuRemoveButton(item, view, n->childCode); return;
        case GM_START_MENU_NOTIFY_MOVE:
            if (n->p1) GmStartMenuMoveButton(item, view, n->childCode, (const MathVec2*)n->p1);
            return;
        default: return;
    }
}

// Sorts notifications by the sender's child code. Those from the bar and the shortcut buttons are
// claimed whatever their id, while the mobile button's are claimed only for the run notification;
// the rest return false.
bool Handle(uint32_t view, uint32_t msgId, void* p1, void*) {
    if (msgId != FRAME_MSG_NOTIFY || !p1) return false;
    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
    const uint32_t first = IGmView::GM_VIEW_CHILD_START_BUTTON_FIRST;
    if (n->childCode == CHILD_START_MENU_BAR) {
        BarNotify(view, n);
    } else if (n->childCode >= first && n->childCode < first + GM_START_MENU_ITEMS) {
        ButtonNotify(view, n);
    } else if (n->childCode == CHILD_MOBILE_MENU_BUTTON && n->notifyId == GM_START_MENU_NOTIFY_RUN) {
        GmViewStartMenuCommand(view, (uint32_t)(uintptr_t)n->p1);
    } else {
        return false;
    }
    return true;
}

}  // namespace

const IGmView::DispatchFamily IGmView::DISPATCH_START_MENU = {nullptr, 0, Handle};

// The range test has to come first because item then indexes ITEM_DIALOGS. Item 2, for example,
// toggles dialog 10 and returns, while item 8 holds NO_DIALOG and goes on to the switch.
bool GmViewStartMenuCommand(uint32_t view, uint32_t item) {
    // An item from a stale menu, a shortcut or the mobile menu is checked again here.
    if (item >= GM_START_MENU_ITEMS || !GmStartMenuItemIsAvailable(item)) return false;
    if (ITEM_DIALOGS[item] != NO_DIALOG) {
        GmViewDialogToggle(view, ITEM_DIALOGS[item], nullptr);
        return true;
    }
    switch (item) {
        case ITEM_EXIT_MENU: FrameBroadcastMsg(UI_MSG_OPEN_EXIT_MENU, nullptr, nullptr); break;
        case ITEM_WORLD_MAP: GmViewToggleWorldMap(view); break;
        case ITEM_LEAVE_OBSERVING: IGmView::LeaveObservingQuestion(view); break;
        case ITEM_OPTIONS: FrameBroadcastMsg(UI_MSG_TOGGLE_OPTIONS, nullptr, nullptr); break;
        case ITEM_PARTY: GmViewToggleParty(view); break;
        default: break;
    }
    return true;
}
