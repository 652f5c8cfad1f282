// The inventory's bag bar (five bag positions and the trash), what a drop on a position
// means, and the trash with its confirmation.
#include <iterator>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/ItemData.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/InvSlot.h"
#include "Game/Ui/Game/Inventory/Inv.h"
#include "Game/Ui/Game/Item/GmItem.h"

namespace {

// Keeps five bag positions in step with the item client and turns what is dropped on them into
// client calls or a broadcast move request. A Bar hangs on the bar frame's param; Create fills it
// from the client, the bag notifications then change its cached items, and Refresh passes a
// position on to its slot frame. Clicks and hovers go up to the parent as bag slots, while stores
// go to InvBagsDropOnSlot, which asks the client and not the Bar. The trash is a child frame with
// its own procedure: it asks first, and the item waits in the confirmation box's user data.
constexpr char16_t FORM[] = u"Inventory-Bags";
constexpr const char16_t* SLOT_NAMES[INV_BAR_POSITIONS] = {u"Slot1", u"Slot2", u"Slot3", u"Slot4", u"Slot5"};
// Bar position -> bag slot.
constexpr uint32_t s_bagMap[INV_BAR_POSITIONS] = {0, 1, 2, 3, 4};
// Indexed by bar position, not by bag slot; Refresh puts ART_OPEN in place of the entry while that
// bag is open.
constexpr uint32_t ART_KINDS[INV_BAR_POSITIONS] = {10, 12, 11, 11, 12};
constexpr uint32_t ART_OPEN = 13;
constexpr uint32_t BAR_SLOT_FLAGS = INV_SLOT_ACCEPT_EMPTY_BAG | INV_SLOT_ACCEPT_FULL_BAG | INV_SLOT_ACCEPT_ITEM;
// Stands for no particular position inside the target bag, since a drop on the bar names a bag and
// nothing finer.
constexpr uint32_t POSITION_ANY = 255;
constexpr uint8_t ITEM_TYPE_BAG = 3;
// A bag kind that can never be thrown away (the backpack).
constexpr uint32_t BAG_KIND_FIXED = 0;

// The trash.
constexpr uint32_t TRASH_ART = 109063;  // authored: one 32 x 32 picture
constexpr uint32_t TRASH_GAMEPAD_FLAGS = 48;
// The answer to a drag the trash takes; 0 refuses it.
constexpr uint32_t TRASH_ANSWER = 4;
constexpr uint32_t CONFIRM_STYLE = 0x289010;
constexpr uint32_t TEXT_CONFIRM = 793, TEXT_OK = 23, TEXT_CANCEL = 24;
constexpr uint32_t NAME_FLAGS_ALL = 255;
// Shared by the whole window class: made at class load, released at class unload.
HFrameImageList s_trashImages;

// Owned by the bar frame: allocated on FRAME_MSG_CREATE, reached through the frame's param and
// deleted on FRAME_MSG_DESTROY.
struct Bar {
    uint32_t items[INV_BAR_POSITIONS];  // the bag item of each position, 0 none
    uint32_t frameId;
    // A bag slot, not a bar position, so it is compared with s_bagMap entries; INV_BAG_NONE until
    // INV_BAR_MSG_OPEN_BAG sets it.
    uint32_t openBag;
};

// Null when the frame has no param, before creation and again after destruction, so handlers test
// the result before using it.
Bar* GetBar(const FrameMsgHdr* hdr) { return hdr->param ? (Bar*)*hdr->param : nullptr; }

// The bar position of a bag slot, INV_BAR_POSITIONS when the bar has none.
uint32_t PositionOf(uint32_t bagSlot) {
    // Searches s_bagMap backwards from value to index. Bag slot 3 gives position 3; bag slot 6 is
    // not in the map and gives 5, which is past the end of the arrays, so callers test for it
    // before indexing.
    for (uint32_t i = 0; i < INV_BAR_POSITIONS; ++i)
        if (s_bagMap[i] == bagSlot) return i;
    return INV_BAR_POSITIONS;
}

// Reads everything from the Bar, so change items or openBag first and call this afterwards. The
// position must be below INV_BAR_POSITIONS, as it indexes three arrays unchecked.
void Refresh(const Bar& bar, uint32_t position) {
    const uint32_t slot = FrameGetChild(bar.frameId, position);
    FrameSendMsg(slot, INV_SLOT_MSG_SET_ITEM, (void*)(uintptr_t)bar.items[position], nullptr);
    FrameSendMsg(slot, INV_SLOT_MSG_SET_FLAGS, (void*)(uintptr_t)BAR_SLOT_FLAGS, nullptr);
    // With bag slot 2 open, position 2 gets art 13 instead of its own 11, and position 1 keeps 12.
    const uint32_t art = s_bagMap[position] == bar.openBag ? ART_OPEN : ART_KINDS[position];
    FrameSendMsg(slot, INV_SLOT_MSG_SET_ART, (void*)(uintptr_t)art, nullptr);
}

// Each bag key shows the last binding that carries its command.
void SetKeyLabels(const Bar& bar) {
    // The index into this table is the binding and the value is the command it carries, so finding
    // a command's key means scanning the table.
    uint32_t table[FRAME_KEY_REMAP_COUNT];
    FrameKeyGetRemapTable(FRAME_KEY_REMAP_COUNT, table);
    for (uint32_t position = 0; position < INV_BAR_POSITIONS; ++position) {
        // Stays 0 for positions from INV_KEY_BAGS on and for commands without a binding. It is
        // sent even then, so a label whose key was taken away gets replaced.
        uint32_t binding = 0;
        if (position < INV_KEY_BAGS)
            for (uint32_t n = 0; n < FRAME_KEY_REMAP_COUNT; ++n)
                if (table[n] == INV_KEY_FIRST_BAG + position) binding = n;
        FrameSendMsg(FrameGetChild(bar.frameId, position), INV_SLOT_MSG_SET_KEY, (void*)(uintptr_t)binding, nullptr);
    }
}

// The bag notifications.
void OnBagMsg(Bar& bar, uint32_t msgId, const uint32_t* w) {
    if (!w) return;
    // w[1] is a bag slot in each of the three messages. Notifications also arrive for bags the bar
    // doesn't show, so each case checks the position before touching items.
    const uint32_t a = PositionOf(w[1]);
    switch (msgId) {
    case UI_MSG_BAG_EQUIPPED:
        if (a == INV_BAR_POSITIONS) return;
        bar.items[a] = w[2];
        Refresh(bar, a);
        return;
    case UI_MSG_BAGS_SWAPPED: {
        // Here w[2] is the second bag slot, whereas UI_MSG_BAG_EQUIPPED carries the bag item
        // there.
        const uint32_t b = PositionOf(w[2]);
        if (a == INV_BAR_POSITIONS || b == INV_BAR_POSITIONS) return;
        std::swap(bar.items[a], bar.items[b]);
        Refresh(bar, a);
        Refresh(bar, b);
        return;
    }
    case UI_MSG_BAG_REMOVED:
        if (a == INV_BAR_POSITIONS) return;
        bar.items[a] = 0;
        Refresh(bar, a);
        return;
    default: return;
    }
}

void OnSlotNotify(const Bar& bar, const FrameNotifyMsg& n) {
    // Other notifications leave before the assertion, so the range check applies just to the three
    // whose child code is used as a position.
    if (n.notifyId != INV_SLOT_NOTIFY_CLICK && n.notifyId != INV_SLOT_NOTIFY_HOVER && n.notifyId != INV_SLOT_NOTIFY_STORE)
        return;
    ASSERT_TEXT(n.childCode < std::size(s_bagMap), "bagIndex < arrsize(s_bagMap)");
    // The parent is told bag slots, so it needs no knowledge of the bar's order.
    const uint32_t bagSlot = s_bagMap[n.childCode];
    switch (n.notifyId) {
    case INV_SLOT_NOTIFY_CLICK:
        FrameNotifyParent(bar.frameId, INV_BAR_NOTIFY_CLICK, (void*)(uintptr_t)bagSlot, nullptr);
        return;
    case INV_SLOT_NOTIFY_HOVER:
        FrameNotifyParent(bar.frameId, INV_BAR_NOTIFY_HOVER, (void*)(uintptr_t)bagSlot, nullptr);
        return;
    // Only INV_SLOT_NOTIFY_STORE gets here, because the test at the top has let just three ids
    // through.
    default: {
        const InvSlotStore* store = (const InvSlotStore*)n.p1;
        if (store) InvBagsDropOnSlot(n.childCode, store->itemId, store->split);
        return;
    }
    }
}

void Create(Bar& bar) {
    FrameSetMouseFlags(bar.frameId, 0, 0xFFFFFFFF);
    // The child code is the position itself; Refresh finds the slot by it and OnSlotNotify indexes
    // s_bagMap with it.
    for (uint32_t position = 0; position < INV_BAR_POSITIONS; ++position)
        FrameCreate(bar.frameId, 0, position, InvSlotProc, nullptr, SLOT_NAMES[position]);
    FrameCreate(bar.frameId, 0, INV_BAR_CHILD_TRASH, InvTrashProc, nullptr, u"Trash");
    // Applied once the children exist, since the form places them.
    FrameApplyForm(bar.frameId, FORM);
    for (uint32_t position = 0; position < INV_BAR_POSITIONS; ++position) {
        // The one time the bar asks the client for its bags; from here on items follows the
        // notifications.
        bar.items[position] = ItemCliInventoryGetBagItemId(s_bagMap[position]);
        Refresh(bar, position);
    }
    SetKeyLabels(bar);
    // The braced list needs elements of one type, hence the cast on the frame message.
    for (uint32_t msg : {UI_MSG_BAG_EQUIPPED, UI_MSG_BAGS_SWAPPED, UI_MSG_BAG_REMOVED, (uint32_t)FRAME_MSG_KEY_REMAP})
        FrameSubscribeMsg(bar.frameId, msg);
}

// --- The trash ------------------------------------------------------------------------------

uint32_t TrashAnswer(uint32_t dragType, uint32_t item) {
    // Serves both the hover and the drop, so the two can't disagree. An item the client doesn't
    // know is refused whatever the drag type.
    if (!item || !ItemCliValidate(item)) return 0;
    if (dragType == DRAG_TYPE_ITEM) return TRASH_ANSWER;
    if (dragType != DRAG_TYPE_BAG) return 0;
    // A bag must be empty and of another kind than BAG_KIND_FIXED: kind 2 with 0 items is taken,
    // kind 2 with 3 items or kind 0 is not.
    uint32_t kind = 0, count = 0;
    ItemCliGetBagItems(item, &kind, &count);
    return count == 0 && kind != BAG_KIND_FIXED ? TRASH_ANSWER : 0;
}

void Confirm(uint32_t trash, uint32_t item) {
    // One question at a time: a second drop replaces the open box, and the item of the first one
    // stays.
    if (uint32_t old = FrameGetChild(trash, INV_TRASH_CHILD_CONFIRM)) FrameDestroy(old);
    const char16_t* name = ItemCliGetName({item, NAME_FLAGS_ALL, 0});
    const uint32_t box = FrameCreate(trash, CONFIRM_STYLE, INV_TRASH_CHILD_CONFIRM, UiCtlMsgBoxProc,
                                     (void*)TextCodeFormat(TEXT_CONFIRM, TEXT_PARAM_CODED1, name, TEXT_PARAM_END), nullptr);
    FramePushClass(box, UiCtlDlgProc, 0);
    FrameSendMsg(box, DLG_MSG_SET_OK_TEXT, (void*)TextCode(TEXT_OK), nullptr);
    FrameSendMsg(box, DLG_MSG_SET_CANCEL_TEXT, (void*)TextCode(TEXT_CANCEL), nullptr);
    // The box is the sole record of which item is in question; the OK handler reads it back from
    // the notifying frame.
    FrameSetUserData(box, item);
}

}  // namespace

// Sorts a drop by what the item is: a bag in use is moved or taken off, an unused bag is equipped
// on a free position, a worn item is taken off into the bag, and the rest becomes a move request.
void InvBagsDropOnSlot(uint32_t position, uint32_t item, uint32_t split) {
    ASSERT_TEXT(position < std::size(s_bagMap), "bagIndex < arrsize(s_bagMap)");
    if (!item || !ItemCliValidate(item)) return;
    const uint32_t bagSlot = s_bagMap[position];
    const uint32_t held = ItemCliInventoryGetBagItemId(bagSlot);
    if (ItemCliGetData(item)->type == ITEM_TYPE_BAG) {
        uint32_t kind = 0, count = 0;
        ItemCliGetBagItems(item, &kind, &count);
        // For a bag in use, kind is the bag slot it occupies, which is why it can serve as the
        // source below.
        if (kind != ITEM_CLI_BAG_SLOT_NONE) {
            // A bag from slot 2 holding 5 items, dropped on slot 1, sends (2, 1). The same bag
            // when empty is sent that way only if slot 1 is free; otherwise it is taken off and
            // put into the bag in slot 1.
            if (count || !held) ItemCliSendBagSlotValue((int32_t)kind, (int32_t)bagSlot);
            else ItemCliUnequipBag(item, bagSlot, POSITION_ANY);
            return;
        }
        // A bag that is not in use holds nothing; should the client say otherwise, the drop
        // is refused rather than trusted.
        if (count) {
            LogMsgA(LOG_ERROR, "Inventory bar: bag item %u is not in use but holds %u items; not moved", item, count);
            return;
        }
        // On an occupied position the unused bag falls through to the move request and is stored
        // like an ordinary item.
        if (!held) {
            ItemCliEquipBag(item, bagSlot);
            return;
        }
    } else if (const uint32_t equipSlot = ItemCliGetEquipSlot(item); equipSlot != ITEM_CLI_EQUIP_SLOT_NONE) {
        // Worn by no agent the player commands (a stale item): nothing to take off.
        const uint32_t agent = GmItemInventoryAgent(ItemCliGetItemBagOwner(item));
        if (agent) GmItemUnequip(agent, equipSlot, bagSlot, POSITION_ANY);
        else LogMsgA(LOG_ERROR, "Inventory bar: equipped item %u is worn by no agent of the player", item);
        return;
    }
    // A quantity is asked for only when there is something to divide: a split drop of 1 item gives
    // 0, of 2 or more gives 1.
    const uint32_t ask = split && ItemCliGetQuantity(item) >= 2 ? 1 : 0;
    // Item, bag slot, position, ask. The array lives on this stack frame, so receivers must read
    // it before the broadcast returns.
    uint32_t request[4] = {item, bagSlot, POSITION_ANY, ask};
    FrameBroadcastMsg(UI_MSG_INV_MOVE_ITEM, request, nullptr);
}

// Cases that return have dealt with the message; those that break also pass it to FrameDefProc.
void InvBagsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Bar* bar = GetBar(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!bar, "!*hdr.param");
        bar = new Bar{{}, hdr->frameId, INV_BAG_NONE};
        *hdr->param = (uintptr_t)bar;
        Create(*bar);
        return;
    case FRAME_MSG_DESTROY:
        delete bar;
        // Cleared so that a later message finds no Bar instead of a deleted one.
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_NOTIFY:
        if (bar && p1) {
            OnSlotNotify(*bar, *(const FrameNotifyMsg*)p1);
            return;
        }
        break;
    case FRAME_MSG_KEY_REMAP:
        if (bar) SetKeyLabels(*bar);
        break;
    case FRAME_MSG_SIZED:
        // The mobile HUD scales the bar: its form places the positions again at the new size.
        if (GmViewIsMobileHud()) FrameApplyForm(hdr->frameId, FORM);
        break;
    case INV_BAR_MSG_OPEN_BAG:
        ASSERT_TEXT(bar, "ptr");
        // p1 is the bag slot itself, not a pointer to it.
        bar->openBag = (uint32_t)(uintptr_t)p1;
        // Every position is sent again, because the bag that was open before must get its own art
        // back.
        for (uint32_t position = 0; position < INV_BAR_POSITIONS; ++position) Refresh(*bar, position);
        return;
    case UI_MSG_BAG_EQUIPPED:
    case UI_MSG_BAGS_SWAPPED:
    case UI_MSG_BAG_REMOVED:
        if (bar) OnBagMsg(*bar, hdr->msgId, (const uint32_t*)p1);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void InvTrashProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_LOAD:
        ASSERT_TEXT(!s_trashImages, "!s_trashImages");
        s_trashImages = UiArtCreateImageList(0, 0, TRASH_ART, {32, 32}, {32, 32}, 1);
        break;
    case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_trashImages); break;
    case FRAME_MSG_CREATE:
        FrameSetGamepadFlags(hdr->frameId, TRASH_GAMEPAD_FLAGS, 0);
        FrameSetMouseFlags(hdr->frameId, 8, 0);
        return;
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        // Without a loaded image list the trash draws nothing.
        if (m && s_trashImages) FrameContentAddImage(hdr->frameId, &m->client, s_trashImages, 0, 0, nullptr);
        return;
    }
    case FRAME_MSG_DRAG_OVER: {
        const FrameDragMsg* m = (const FrameDragMsg*)p1;
        if (!m) return;
        const uint32_t item = m->data ? *(const uint32_t*)m->data : 0;
        if (m->resultOut) *m->resultOut = (int32_t)TrashAnswer(m->value, item);
        return;
    }
    case FRAME_MSG_DROP: {
        const FrameDragMsg* m = (const FrameDragMsg*)p1;
        const uint32_t item = m && m->data ? *(const uint32_t*)m->data : 0;
        // Tested again at the drop, as a bag may have been filled or an item may have gone since
        // the last hover.
        if (m && TrashAnswer(m->value, item)) Confirm(hdr->frameId, item);
        return;
    }
    case FRAME_MSG_NOTIFY: {
        // Only the box's OK destroys: cancel, closing the box or its destruction keep the item.
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n && n->childCode == INV_TRASH_CHILD_CONFIRM && n->notifyId == DLG_MSG_NOTIFY_OK) {
            const uint32_t item = (uint32_t)FrameGetUserData(n->frameId);
            // The box can stay open for a long time, so the item is checked once more before it is
            // destroyed.
            if (ItemCliValidate(item)) ItemCliDestroyItem(item);
            return;
        }
        break;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
