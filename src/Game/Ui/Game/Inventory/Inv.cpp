// The inventory window: its children, the open bag, the bag hotkeys and the layout.
#include "Game/Ui/Game/Inventory/Inv.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlHeader.h"
#include "Game/Ui/Controls/UiCtlPanelArt.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmGold.h"
#include "Game/Ui/Game/GmPosseRoster.h"
#include "Game/Ui/Game/GmTipItem.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/Inventory/InvEquipment.h"

namespace {

// Runs a window that holds a bag bar, an equipment pane, a header, a roster and at most one open
// bag pane. InvProc receives each message, finds the Window kept in the frame's param slot and
// hands it to a helper; what it does not finish goes on to FrameDefProc. Keys, bar clicks, drag
// hovers, parent messages and the remembered preference all end in SelectBag, which swaps the
// panes, and SetOpen, which records the choice, tells the bar and asks for a new layout. The bar
// and equipment children must exist before a bag is opened or an agent shown, because both steps
// send messages to them.
constexpr uint32_t CHILD_STYLE = 0x300;
constexpr uint32_t HEADER_STYLE_MOBILE = 0x4300;
constexpr uint32_t TIP_STYLE = 0x100;
constexpr uint32_t GOLD_STYLE_MOBILE = GOLD_STYLE_CARRIED | GOLD_STYLE_ALIGN_LEFT;
constexpr uint32_t BAG_4 = 4;
// The preference stores the bag position plus one, so bag 0 is saved as 1 and 0 can mean that
// nothing was saved. INV_BAG_NONE + 1 is the same "no bag" put through that shift. Both must be
// ruled out before subtracting one.
constexpr uint32_t PREF_NONE = 0, PREF_NONE_ALT = INV_BAG_NONE + 1;
constexpr uint32_t TEXT_TITLE = 849, TEXT_TITLE_AGENT = 51772;
constexpr uint32_t DRAG_ANSWER_STORAGE_GOLD = 5;
// Passed as the available size to get a child's natural size. Measure below follows the same
// convention: a limit of zero or less means no limit.
constexpr MathVec2 UNBOUNDED = {0.0f, 0.0f};
constexpr float GAP_ROSTER = 2.0f, GAP_BAR = 5.0f, GAP_BAG = 8.0f;
constexpr uint32_t PLACE_CENTRED = FRAME_PLACE_TOP | FRAME_PLACE_CENTER | FRAME_PLACE_CONSUME_HEIGHT;
constexpr uint32_t PLACE_FULL = FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT;
constexpr uint32_t PLACE_LEFT = FRAME_PLACE_TOP | FRAME_PLACE_LEFT | FRAME_PLACE_CONSUME_HEIGHT;

// One per window, allocated on FRAME_MSG_CREATE and deleted on FRAME_MSG_DESTROY.
struct Window {
    // Makes bag keys and bar clicks do nothing. Drag hovers and the parent's messages do not look
    // at it.
    uint32_t locked;
    // A bag position or INV_BAG_NONE. It is also the child code of the open pane, so change it
    // only through SetOpen, and deal with the old pane first, while the code still finds it.
    uint32_t openBag;
    uint32_t frameId;
    // Both sizes are taken once in Create and reused by each layout, so a later change in the
    // natural size of either child is not picked up.
    MathVec2 equipSize;
    MathVec2 barSize;
    bool mobile;  // made inside the mobile HUD's menu: the tooltip pane, strip and gold too
};

// Null before creation, after destruction (which zeroes the slot) and when the frame has no slot,
// so the callers check it.
Window* GetWindow(const FrameMsgHdr* hdr) { return hdr->param ? (Window*)*hdr->param : nullptr; }

// Returns 0 when there is no such child. Bag panes use their bag position as the code; the other
// children use the INV_CHILD values.
uint32_t Child(const Window& w, uint32_t code) { return FrameGetChild(w.frameId, code); }

// The range test comes first so that a number from a message, a key or the preference reaches the
// item client only when it is a bar position.
bool HoldsBag(uint32_t bag) { return bag < INV_BAR_POSITIONS && ItemCliInventoryGetBagItemId(bag) != 0; }

// Whether the game view allows bag changes now (it does not while the aggregate window is open).
bool MayChange(const Window& w) {
    // The parent objects by writing a nonzero reply. If it leaves the reply alone, it stays 0 and
    // the change is allowed.
    uint32_t reply = 0;
    FrameNotifyParent(w.frameId, INV_NOTIFY_MAY_CHANGE, nullptr, &reply);
    return reply == 0;
}

void Relayout(const Window& w) {
    FrameInvalidateLayout(w.frameId);
    FrameRequestLayout(w.frameId);
}

// Leaves the panes alone: destroying, hiding or creating them is the caller's job.
void SetOpen(Window& w, uint32_t bag) {
    w.openBag = bag;
    FrameSendMsg(Child(w, INV_CHILD_BAR), INV_BAR_MSG_OPEN_BAG, (void*)(uintptr_t)bag, nullptr);
    Relayout(w);
}

// Opens a bag, or closes the open one when asked for it again or for a slot without a bag.
void SelectBag(Window& w, uint32_t bag) {
    // The old pane has to go before SetOpen overwrites the code that finds it. A caller that wants
    // the pane to survive sets openBag to INV_BAG_NONE first, as the drag hover does.
    if (w.openBag != INV_BAG_NONE)
        if (uint32_t pane = Child(w, w.openBag)) FrameDestroy(pane);
    // The argument is worked out before SetOpen writes openBag, so it still compares with the old
    // bag. With bag 2 open, SelectBag(2) gives INV_BAG_NONE and closes it, while SelectBag(1)
    // gives 1 if that position holds a bag. Callers that must not toggle compare with openBag
    // beforehand.
    SetOpen(w, bag == w.openBag || !HoldsBag(bag) ? INV_BAG_NONE : bag);
    if (w.openBag == INV_BAG_NONE) return;
    // A pane for this bag may still exist, hidden by an earlier hover of the same drag. Showing it
    // again avoids a second child with the same code and keeps the drag's source frame alive.
    if (uint32_t pane = Child(w, w.openBag)) FrameShow(pane, true);
    else FrameCreate(w.frameId, CHILD_STYLE, w.openBag, InvBagProc, (void*)(uintptr_t)w.openBag, nullptr);
    FrameNotifyParent(w.frameId, INV_NOTIFY_BAG_OPENED, (void*)(uintptr_t)w.openBag, nullptr);
    // Reached only when a bag opens. Closing returned earlier, so the preference keeps naming the
    // bag opened last.
    PrSetValue(INV_PREF_OPEN_BAG, w.openBag + 1);
}

// The open bag's pane went away with its bag (swapped or removed).
void DropOpen(Window& w) {
    // Destroys the pane while openBag still names it. The preference is left as it was.
    if (uint32_t pane = Child(w, w.openBag)) FrameDestroy(pane);
    SetOpen(w, INV_BAG_NONE);
}

// Agent 0 stands for no particular agent and gives the plain title; any other agent's name is
// added to it. The equipment pane gets the same value, so title and pane agree.
void ShowAgent(const Window& w, uint32_t agent) {
    FrameSendMsg(Child(w, INV_CHILD_EQUIPMENT), INV_EQUIP_MSG_SHOW_AGENT, (void*)(uintptr_t)agent, nullptr);
    if (!agent) FrameSetTitle(w.frameId, TextCode(TEXT_TITLE));
    else
        FrameSetTitle(w.frameId, TextCodeFormat(TEXT_TITLE_AGENT, TEXT_PARAM_CODED1, TextCode(TEXT_TITLE),
                                                TEXT_PARAM_CODED2, CharCliAgentGetName(agent), TEXT_PARAM_END));
}

void Reopen(Window& w) {
    const uint32_t remembered = PrGetValue(INV_PREF_OPEN_BAG);
    // The last test matters because SelectBag toggles: reopening a bag that is already open would
    // close it. A remembered position that no longer holds a bag ends up as INV_BAG_NONE inside
    // SelectBag.
    if (remembered != PREF_NONE && remembered != PREF_NONE_ALT && remembered - 1 != w.openBag)
        SelectBag(w, remembered - 1);
}

void Create(Window& w) {
    FrameSetGamepadFlags(w.frameId, 8, 0);
    FrameSetMouseFlags(w.frameId, 8, 0);
    FrameCreate(w.frameId, CHILD_STYLE, INV_CHILD_BAR, InvBagsProc, nullptr, nullptr);
    const uint32_t equipment = FrameCreate(w.frameId, CHILD_STYLE, INV_CHILD_EQUIPMENT, InvEquipmentProc, nullptr, nullptr);
    FrameGetDesiredSize(&w.equipSize, equipment, &UNBOUNDED);
    FrameCreate(w.frameId, w.mobile ? HEADER_STYLE_MOBILE : CHILD_STYLE, INV_CHILD_HEADER, UiCtlHeaderProc, nullptr,
                nullptr);
    const uint32_t roster = FrameCreate(w.frameId, CHILD_STYLE, INV_CHILD_ROSTER, GmPosseRosterProc, nullptr, nullptr);
    if (w.mobile) {
        FrameCreate(w.frameId, TIP_STYLE, INV_CHILD_TIP, UiCtlTipProc, nullptr, nullptr);
        FrameCreate(w.frameId, CHILD_STYLE, INV_CHILD_INTERACTIONS, InvItemInteractionsProc, nullptr, nullptr);
        const uint32_t gold = FrameCreate(w.frameId, GOLD_STYLE_MOBILE, INV_CHILD_GOLD, GmGoldProc, nullptr, nullptr);
        FramePushClass(gold, UiCtlPanelArtProc, 0);
    }
    // The answer does not stop the remembered bag from opening with the window.
    MayChange(w);
    // Needs the bar, since SetOpen sends it the open bag; the bar is measured only after that
    // message.
    Reopen(w);
    FrameGetDesiredSize(&w.barSize, Child(w, INV_CHILD_BAR), &UNBOUNDED);
    ShowAgent(w, 0);
    uint32_t selected = 0;
    // The roster may already have a selection when the window is made, and its notification only
    // reports later choices, so it is asked here.
    FrameSendMsg(roster, GM_POSSE_ROSTER_MSG_GET_SELECTED, nullptr, &selected);
    if (selected) ShowAgent(w, selected);
    for (uint32_t key = 0; key < INV_KEY_BAGS; ++key) FrameRegisterKey(w.frameId, INV_KEY_FIRST_BAG + key, FRAME_KEY_ANY_MODIFIERS);
    for (uint32_t msg : {UI_MSG_BAGS_SWAPPED, UI_MSG_BAG_REMOVED}) FrameSubscribeMsg(w.frameId, msg);
    if (w.mobile)
        for (uint32_t msg : {(uint32_t)FRAME_MSG_TIP_SHOW, UI_MSG_ITEM_TIP_SHOWN}) FrameSubscribeMsg(w.frameId, msg);
}

// The mobile HUD's tooltip pane: a tooltip shows inside the window instead of over the pointer.
bool IsTipPane(const Window& w, uint32_t frameId) {
    // Matches only the direct child with the tooltip code, not frames deeper inside it.
    return frameId && FrameGetParent(frameId) == w.frameId && FrameGetChildCode(frameId) == INV_CHILD_TIP;
}

// The old pane goes first because the new one takes the same child code.
void ReplaceTip(const Window& w, FrameProc proc, const void* param) {
    if (uint32_t old = Child(w, INV_CHILD_TIP)) FrameDestroy(old);
    FrameCreate(w.frameId, TIP_STYLE, INV_CHILD_TIP, proc, const_cast<void*>(param), nullptr);
    Relayout(w);
}

// A slot was clicked or an item tooltip opened: the pane shows that item's tooltip.
void OnItemTipShown(const Window& w, const uint32_t* words) {
    // words[0] is the frame that sent the message and words[1] the item. The window's own
    // broadcast from OnTipShow is skipped, or it would replace the pane that is being set up. A
    // tooltip inside the pane is skipped too, since its own announcement would otherwise rebuild
    // the pane it stands in.
    if (!words || words[0] == w.frameId || !words[1] || IsTipPane(w, words[0])) return;
    // A local, so the pointer handed to ReplaceTip is good only until this function returns.
    const GmTipItemParams record = {words[1], GM_TIP_ITEM_DETAIL_FULL, GM_CTL_ITEM_TYPE_ITEM};
    ReplaceTip(w, GmTipItemProc, &record);
}

// A tooltip about to show over a frame of the menu the window stands in takes the pane instead.
void OnTipShow(const Window& w, const FrameTipShowMsg* m) {
    // The test starts from the window's parent, so tooltips of its sibling frames are caught as
    // well, while those elsewhere on the screen show as usual.
    if (!m || !m->proc || !m->ownerId || !FrameIsAncestor(FrameGetParent(w.frameId), m->ownerId)) return;
    if (uint32_t old = Child(w, INV_CHILD_TIP)) FrameDestroy(old);
    // The strip lets go of its item: the pane no longer shows it.
    uint32_t shown[2] = {w.frameId, INV_INTERACTION_NONE};
    FrameBroadcastMsg(UI_MSG_ITEM_TIP_SHOWN, shown, nullptr);
    ReplaceTip(w, m->proc, m->param);
    // Set only once the pane has been made, so a tooltip turned away by the checks above still
    // shows in its normal place.
    if (m->veto) *m->veto = 1;
}

// False for a key that is not a bag key: the window's base class takes it.
bool OnKey(Window& w, const FrameKeyMsg* key) {
    if (!key || key->key < INV_KEY_FIRST_BAG || key->key >= INV_KEY_FIRST_BAG + INV_KEY_BAGS) return false;
    const uint32_t bag = key->key - INV_KEY_FIRST_BAG;
    // Returns true although nothing opens: a bag key is used up even when the window is locked or
    // the position is empty, and does not reach the base class.
    if (w.locked || !HoldsBag(bag)) return true;
    FrameNotifyParent(w.frameId, INV_NOTIFY_CARRIED_BAG, nullptr, nullptr);
    // A hotkey never closes the open bag.
    if (bag != w.openBag) SelectBag(w, bag);
    return true;
}

void OnBarNotify(Window& w, uint32_t notifyId, uint32_t bag) {
    if (notifyId == INV_BAR_NOTIFY_CLICK) {
        if (w.locked || !HoldsBag(bag)) return;
        if (bag != BAG_4) FrameNotifyParent(w.frameId, INV_NOTIFY_CARRIED_BAG, nullptr, nullptr);
        // SelectBag would close a bag that is already open, so a click on it is dropped here.
        if (bag != w.openBag) SelectBag(w, bag);
    } else if (notifyId == INV_BAR_NOTIFY_HOVER) {
        // MayChange comes last so that the parent is asked only when the hover would really change
        // the bag.
        if (bag == w.openBag || !HoldsBag(bag) || !MayChange(w)) return;
        // The pane the drag came from stays alive under the drag until it ends.
        if (uint32_t pane = Child(w, w.openBag)) FrameShow(pane, false);
        // With openBag cleared, SelectBag finds no open pane to destroy, and the hidden one lives
        // on. Dragging from bag 0 over bag 1 hides pane 0 and opens pane 1; hovering bag 0 again
        // shows the same pane 0.
        SetOpen(w, INV_BAG_NONE);
        SelectBag(w, bag);
    }
}

void OnNotify(Window& w, const FrameNotifyMsg& n) {
    if (n.childCode < INV_BAR_POSITIONS) {
        if (n.notifyId == INV_BAG_NOTIFY_DRAG_ENDED) {
            // Clears the panes that hovering left hidden. After a drag from bag 0 that ended with
            // bag 1 open, pane 0 is destroyed and pane 1 stays.
            for (uint32_t bag = 0; bag < INV_BAR_POSITIONS; ++bag)
                if (bag != w.openBag)
                    if (uint32_t pane = Child(w, bag)) FrameDestroy(pane);
        } else if (n.notifyId == INV_BAG_NOTIFY_REBUILT) {
            FrameRequestLayout(w.frameId);
        }
        return;
    }
    switch (n.childCode) {
    case INV_CHILD_BAR: OnBarNotify(w, n.notifyId, (uint32_t)(uintptr_t)n.p1); return;
    case INV_CHILD_EQUIPMENT:
        if (n.notifyId == INV_EQUIP_NOTIFY_EQUIP_SETS) FrameNotifyParent(w.frameId, INV_NOTIFY_EQUIP_SETS, nullptr, nullptr);
        if (n.notifyId == INV_EQUIP_NOTIFY_PVP_ITEM) FrameNotifyParent(w.frameId, INV_NOTIFY_PVP_ITEM, nullptr, nullptr);
        return;
    case INV_CHILD_ROSTER:
        if (n.notifyId == GM_POSSE_ROSTER_NOTIFY_CHOSEN) ShowAgent(w, (uint32_t)(uintptr_t)n.p1);
        return;
    default: return;
    }
}

// The width of the column that roster, header, equipment and bar share. The open bag is not
// counted.
float Widest(const Window& w) {
    MathVec2 header = {};
    FrameGetDesiredSize(&header, Child(w, INV_CHILD_HEADER), &UNBOUNDED);
    return std::max({w.equipSize.x, w.barSize.x, header.x});
}

void Place(const Window& w, uint32_t code, uint32_t flags, MathRect* r, FrameMarginsParams* params = nullptr) {
    // A missing or hidden child is skipped and so takes nothing from the rectangle; the next child
    // moves into its place.
    if (uint32_t child = Child(w, code); child && FrameIsShown(child)) FrameSetMargins(child, flags, r, params);
}

// The mobile HUD: the equipment pane on the left scaled to the full height, the bag bar at the
// bottom right with the open bag above it, and between them the tooltip pane, the gold and the
// interaction strip.
void LayoutMobile(const Window& w, float width, float height) {
    constexpr uint32_t PLACE_SIDE = FRAME_PLACE_LEFT | FRAME_PLACE_FILL_HEIGHT | FRAME_PLACE_CONSUME_WIDTH;
    constexpr uint32_t PLACE_EQUIPMENT = FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT | FRAME_PLACE_CONSUME_WIDTH;
    constexpr uint32_t PLACE_FILL = FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT;
    constexpr uint32_t PLACE_BOTTOM = FRAME_PLACE_BOTTOM | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT;
    constexpr float GAP_SIDE = 2.0f, GAP_COLUMN = 5.0f, GAP_MIDDLE = 5.0f, EQUIP_SHARE = 0.333f, TIP_SHARE = 0.5f;
    constexpr float GOLD_MAX_HEIGHT = 24.0f;
    // Guards the division below against an equipment pane that measured no height.
    if (w.equipSize.y <= 0.0f) return;
    // One factor for equipment and bar. With a height of 600 and an equipment size of 200 x 400 it
    // is 1.5, so the equipment gets a width of 300, and a bar of 220 x 60 becomes 330 x 90.
    const float scale = height / w.equipSize.y;
    MathRect r = {0.0f, 0.0f, width, height};
    const float right = r.x1;
    Place(w, INV_CHILD_ROSTER, PLACE_SIDE, &r);
    FrameInsetMargins(GAP_SIDE, FRAME_PLACE_LEFT, &r);
    Place(w, INV_CHILD_HEADER, PLACE_SIDE, &r);
    FrameInsetMargins(GAP_SIDE, FRAME_PLACE_LEFT, &r);
    FrameMarginsParams equipment = {
        FrameMarginsParams::INPUT_MAX_WIDTH, (right - r.x0 - 10.0f) * EQUIP_SHARE, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    r.x1 = r.x0 + w.equipSize.x * scale;
    // Saved before Place, which consumes width from r.
    const float equipmentRight = r.x1;
    Place(w, INV_CHILD_EQUIPMENT, PLACE_EQUIPMENT, &r, &equipment);
    const float barLeft = right - w.barSize.x * scale;
    // The max keeps the middle column from getting a negative width when the window is too narrow.
    // With equipment ending at 400 and the bar starting at 670 it spans 400 to 670; with the bar
    // at 270 it shrinks to nothing at 400.
    MathRect middle = {equipmentRight, 0.0f, std::max(equipmentRight, barLeft), height};
    MathRect bar = {barLeft, 0.0f, right, w.barSize.y * scale};
    FrameInsetMargins(GAP_COLUMN, FRAME_PLACE_LEFT, &bar);
    Place(w, INV_CHILD_BAR, PLACE_FILL, &bar);
    FrameInsetMargins(GAP_COLUMN, FRAME_PLACE_LEFT, &middle);
    if (w.openBag != INV_BAG_NONE) {
        // Uses bar.x0 after its inset, so bag and bar share a left edge. With the numbers above,
        // the bar covers y 0 to 90 and the bag gets y 90 to 600.
        MathRect bag = {bar.x0, w.barSize.y * scale, bar.x1, height};
        FrameInsetMargins(GAP_BAG, FRAME_PLACE_TOP, &bag);
        Place(w, w.openBag, PLACE_FULL, &bag);
    }
    FrameMarginsParams tip = {FrameMarginsParams::INPUT_HEIGHT, 0.0f, height * TIP_SHARE, 0.0f, 0.0f, 0.0f, 0.0f};
    // Order matters in this column: the tooltip takes half the height and the gold at most 24 from
    // the other end, then the strip fills what is left.
    Place(w, INV_CHILD_TIP, PLACE_FULL, &middle, &tip);
    FrameInsetMargins(GAP_MIDDLE, FRAME_PLACE_TOP, &middle);
    FrameMarginsParams gold = {FrameMarginsParams::INPUT_MAX_HEIGHT, 0.0f, GOLD_MAX_HEIGHT, 0.0f, 0.0f, 0.0f, 0.0f};
    Place(w, INV_CHILD_GOLD, PLACE_BOTTOM, &middle, &gold);
    FrameInsetMargins(GAP_MIDDLE, FRAME_PLACE_BOTTOM, &middle);
    Place(w, INV_CHILD_INTERACTIONS, PLACE_FILL, &middle);
}

void Layout(const Window& w, float width, float height) {
    if (w.mobile) {
        LayoutMobile(w, width, height);
        return;
    }
    MathRect r = {0.0f, 0.0f, width, height};
    // Keeps the column at its natural width in a wider window. If the widest part is 220 and the
    // window 300, the children above the bag use x 0 to 220.
    r.x1 = std::min(r.x1, r.x0 + Widest(w));
    FrameSetMargins(Child(w, INV_CHILD_ROSTER), PLACE_CENTRED, &r, nullptr);
    FrameInsetMargins(GAP_ROSTER, FRAME_PLACE_TOP, &r);
    FrameSetMargins(Child(w, INV_CHILD_HEADER), PLACE_FULL, &r, nullptr);
    FrameSetMargins(Child(w, INV_CHILD_EQUIPMENT), PLACE_FULL, &r, nullptr);
    FrameInsetMargins(GAP_BAR, FRAME_PLACE_TOP, &r);
    FrameSetMargins(Child(w, INV_CHILD_BAR), PLACE_FULL, &r, nullptr);
    // The bag pane is centred in the whole window, not in the narrower column, so the full width
    // is restored; y keeps what the children above have used.
    r.x0 = 0.0f;
    r.x1 = width;
    if (w.openBag == INV_BAG_NONE) return;
    FrameInsetMargins(GAP_BAG, FRAME_PLACE_TOP, &r);
    if (uint32_t pane = Child(w, w.openBag)) FrameSetMargins(pane, PLACE_CENTRED, &r, nullptr);
}

// Walks the children in the same order and with the same gaps as the non-mobile Layout. A child or
// gap changed in one must be changed in the other, or the window's size will not fit its contents.
MathVec2 Measure(const Window& w, float maxW, float maxH) {
    const float width = maxW > 0.0f ? std::min(maxW, Widest(w)) : Widest(w);
    MathRect r = {0.0f, 0.0f, width, maxH > 0.0f ? maxH : 1.0e6f};
    MathVec2 occupied = {};
    FrameMeasureMargins(Child(w, INV_CHILD_ROSTER), PLACE_FULL, &r, &occupied, nullptr);
    FrameInsetMarginsMeasure(GAP_ROSTER, FRAME_PLACE_TOP, &r, &occupied);
    FrameMeasureMargins(Child(w, INV_CHILD_HEADER), PLACE_FULL, &r, &occupied, nullptr);
    FrameMeasureMargins(Child(w, INV_CHILD_EQUIPMENT), PLACE_FULL, &r, &occupied, nullptr);
    FrameInsetMarginsMeasure(GAP_BAR, FRAME_PLACE_TOP, &r, &occupied);
    FrameMeasureMargins(Child(w, INV_CHILD_BAR), PLACE_FULL, &r, &occupied, nullptr);
    if (w.openBag != INV_BAG_NONE)
        if (uint32_t pane = Child(w, w.openBag)) {
            FrameInsetMarginsMeasure(GAP_BAG, FRAME_PLACE_TOP, &r, &occupied);
            FrameMeasureMargins(pane, PLACE_LEFT, &r, &occupied, nullptr);
        }
    return occupied;
}

void OnMsg(Window& w, uint32_t msgId, void* p1) {
    const uint32_t bag = (uint32_t)(uintptr_t)p1;
    switch (msgId) {
    case INV_MSG_KEEP_BAG_4:
        if (w.openBag != INV_BAG_NONE && w.openBag != BAG_4) {
            // With bag 1 open, the first call toggles it closed and the second opens bag 4. If
            // position 4 holds no bag, none is left open. With no bag open, or bag 4 itself,
            // nothing happens.
            SelectBag(w, w.openBag);
            SelectBag(w, BAG_4);
        }
        return;
    case INV_MSG_REOPEN: Reopen(w); return;
    case INV_MSG_OPEN_BAG:
        if (bag != w.openBag && HoldsBag(bag) && MayChange(w)) SelectBag(w, bag);
        return;
    case INV_MSG_TOGGLE_BAG:
        // The open bag is accepted without HoldsBag so that it can still be closed; any other
        // position must hold a bag.
        if ((bag == w.openBag || HoldsBag(bag)) && MayChange(w)) SelectBag(w, bag);
        return;
    default: return;
    }
}

// The bag notifications: the open bag's pane closes itself when its bag is swapped or removed.
void OnBagMsg(Window& w, uint32_t msgId, const uint32_t* words) {
    if (!words || w.openBag == INV_BAG_NONE) return;
    // A swap names two positions, in words[1] and words[2], and either may be the open one. A
    // removal names one, and words[2] is not read for it.
    const bool gone = msgId == UI_MSG_BAGS_SWAPPED ? words[1] == w.openBag || words[2] == w.openBag : words[1] == w.openBag;
    if (gone) DropOpen(w);
}

}  // namespace

void InvProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Window* w = GetWindow(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!w, "!*hdr.param");
        w = new Window{p1 && *(const uintptr_t*)p1 ? 1u : 0u, INV_BAG_NONE, hdr->frameId, {}, {}, GmViewIsMobileHud()};
        *hdr->param = (uintptr_t)w;
        Create(*w);
        return;
    case FRAME_MSG_DESTROY:
        delete w;
        // Cleared so that later messages see a null window instead of the deleted one.
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_KEY_DOWN:
        if (w && OnKey(*w, (const FrameKeyMsg*)p1)) return;
        break;
    case FRAME_MSG_GAMEPAD_SNAP:
        // The gamepad's first focus: the open bag's pane, else the bag bar.
        if (w && p2) {
            const uint32_t pane = w->openBag != INV_BAG_NONE ? Child(*w, w->openBag) : 0;
            ((FrameGamepadSnapMsg*)p2)->delegate = pane && FrameIsShown(pane) ? pane : Child(*w, INV_CHILD_BAR);
            return;
        }
        break;
    case FRAME_MSG_DRAG_OVER: {
        const FrameDragMsg* m = (const FrameDragMsg*)p1;
        // Only this drag type is answered here; other drags go on to the base class.
        if (m && m->value == DRAG_TYPE_GOLD_STORAGE && m->resultOut) {
            *m->resultOut = (int32_t)DRAG_ANSWER_STORAGE_GOLD;
            return;
        }
        break;
    }
    case FRAME_MSG_NOTIFY:
        if (w && p1) {
            OnNotify(*w, *(const FrameNotifyMsg*)p1);
            return;
        }
        break;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        // Falls through to FrameDefProc after the layout, unlike measuring, which ends here once
        // it has a result.
        if (w && m) Layout(*w, m->clientW, m->clientH);
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (w && m && m->result) {
            *m->result = Measure(*w, m->availW, m->availH);
            return;
        }
        break;
    }
    case INV_MSG_KEEP_BAG_4:
    case INV_MSG_REOPEN:
    case INV_MSG_OPEN_BAG:
    case INV_MSG_TOGGLE_BAG:
        ASSERT_TEXT(w, "ptr");
        OnMsg(*w, hdr->msgId, p1);
        return;
    case UI_MSG_BAGS_SWAPPED:
    case UI_MSG_BAG_REMOVED:
        if (w) OnBagMsg(*w, hdr->msgId, (const uint32_t*)p1);
        return;
    case FRAME_MSG_TIP_SHOW:
        if (w && w->mobile) OnTipShow(*w, (const FrameTipShowMsg*)p1);
        break;
    case UI_MSG_ITEM_TIP_SHOWN:
        if (w && w->mobile) OnItemTipShown(*w, (const uint32_t*)p1);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
