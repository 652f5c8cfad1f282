// The material storage pane: its slots by element, the drag highlight, stores and the item
// client's notifications.
#include "Game/Ui/Game/Inventory/InvElementBag.h"

#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/InvSlot.h"

namespace {

// Shows one bag slot's contents as a three-column grid with a slot frame for each shown element.
// Pane::items mirrors the bag and is indexed by element, while slot frames are found by display
// position; SlotOf links the two. Drops and store messages end in Store, which broadcasts a move
// request and leaves items alone; the grid changes when the item client's notifications come back
// through OnItemMsg.
constexpr uint32_t COLUMNS = 3;
// Each column starts 70 after the last: a slot 60 wide and a gap of 10.
constexpr float SLOT_X[COLUMNS] = {4.0f, 74.0f, 144.0f};
// ROW_H is the step from row to row, so 4 remain between slots 16 high.
constexpr float SLOT_W = 60.0f, SLOT_H = 16.0f, ROW_H = 20.0f, TOP = 20.0f, BOTTOM = 4.0f;
constexpr uint32_t ELEMENT_HIDDEN = 0x2;
constexpr uint32_t DRAG_ANSWER_STORE = 3;
constexpr uint32_t MODIFIER_SPLIT = 0x4;

// Owned by the pane frame through its param, from FRAME_MSG_CREATE to FRAME_MSG_DESTROY.
struct Pane {
    uint32_t frameId;
    uint32_t bagSlot;
    // The index is also the item's position in the bag; 0 marks an element with nothing stored.
    std::vector<uint32_t> items;  // by element
    // Counts the slot frames created, hidden elements left out; the measured height depends on it.
    uint32_t slots;
    // An element, or INV_ELEMENT_NONE when no slot is lit.
    uint32_t highlighted;
};

Pane* GetPane(const FrameMsgHdr* hdr) { return hdr->param ? (Pane*)*hdr->param : nullptr; }

// Gives 0 for an element that isn't shown, which callers take as nothing to update. The + 1 must
// match the child code used in Create.
uint32_t SlotOf(const Pane& pane, uint32_t element) {
    return InvElementIsShown(element) ? FrameGetChild(pane.frameId, ConstItemGetElement(element)->displayPosition + 1) : 0;
}

void Fill(Pane& pane) {
    pane.items.clear();
    ItemCliInventoryGetBagContents(pane.bagSlot, &pane.items);
}

// Indexes items unchecked, so callers keep element below its size.
void Refresh(const Pane& pane, uint32_t element) {
    if (uint32_t slot = SlotOf(pane, element))
        FrameSendMsg(slot, INV_ELEMENT_SLOT_MSG_SET_ITEM, (void*)(uintptr_t)pane.items[element], nullptr);
}

void RefreshAll(const Pane& pane) {
    for (uint32_t element = 0; element < pane.items.size(); ++element) Refresh(pane, element);
}

void Highlight(Pane& pane, uint32_t element) {
    // A drag reports its place repeatedly; staying over the same element costs no messages and no
    // redraw.
    if (element == pane.highlighted) return;
    if (uint32_t old = SlotOf(pane, pane.highlighted)) FrameSendMsg(old, INV_ELEMENT_SLOT_MSG_HIGHLIGHT, nullptr, nullptr);
    pane.highlighted = element;
    if (uint32_t slot = SlotOf(pane, element)) FrameSendMsg(slot, INV_ELEMENT_SLOT_MSG_HIGHLIGHT, (void*)1, nullptr);
    FrameInvalidate(pane.frameId);
}

// An item the client doesn't know has no element, so the callers' InvElementIsShown test turns it
// away.
uint32_t ElementOf(uint32_t item) { return ItemCliValidate(item) ? ItemCliGetModifier592(item) : INV_ELEMENT_NONE; }

void Create(Pane& pane) {
    FrameSetMouseFlags(pane.frameId, 8, 0);
    // Must come before the loop, whose length is the size of items.
    Fill(pane);
    for (uint32_t element = 0; element < pane.items.size(); ++element) {
        if (!InvElementIsShown(element)) continue;
        // The element travels in the create parameter's pointer value. Shown elements need
        // distinct display positions, since SlotOf finds a slot by that code alone.
        FrameCreate(pane.frameId, 0, ConstItemGetElement(element)->displayPosition + 1, InvElementSlotProc,
                    (void*)(uintptr_t)element, nullptr);
        ++pane.slots;
    }
    RefreshAll(pane);
    for (uint32_t msg : {UI_MSG_BAG_REFRESHED, UI_MSG_ITEM_ADDED, UI_MSG_ITEM_REMOVED, UI_MSG_ITEM_CHANGED})
        FrameSubscribeMsg(pane.frameId, msg);
}

// The item goes to its element's position, asking for a quantity when the player split a
// stack; a material without a shown element goes nowhere.
void Store(Pane& pane, uint32_t item, uint32_t split) {
    const uint32_t element = ElementOf(item);
    if (!InvElementIsShown(element)) return;
    // Needed for stores that arrive as INV_ELEMENT_BAG_MSG_STORE, which don't pass through the
    // drop handler's own clearing.
    Highlight(pane, INV_ELEMENT_NONE);
    const uint32_t ask = split && ItemCliGetQuantity(item) >= 2 ? 1 : 0;
    // The element doubles as the target position, so a material can land in one place only.
    uint32_t request[4] = {item, pane.bagSlot, element, ask};
    FrameBroadcastMsg(UI_MSG_INV_MOVE_ITEM, request, nullptr);
}

uint32_t DragOver(Pane& pane, const FrameDragMsg& m) {
    if (m.value != DRAG_TYPE_ITEM || !m.data) return 0;
    const uint32_t element = ElementOf(*(const uint32_t*)m.data);
    if (!InvElementIsShown(element)) return 0;
    // Lights the slot the item would go to, wherever in the pane the pointer is.
    Highlight(pane, element);
    return DRAG_ANSWER_STORE;
}

void OnItemMsg(Pane& pane, uint32_t msgId, const uint32_t* w) {
    if (!w) return;
    switch (msgId) {
    case UI_MSG_BAG_REFRESHED:
        // The bag slot is in w[1] here, but in w[2] for added and removed items, where w[1] is the
        // item.
        if (w[1] != pane.bagSlot) return;
        Fill(pane);
        RefreshAll(pane);
        return;
    case UI_MSG_ITEM_ADDED:
    case UI_MSG_ITEM_REMOVED:
        if (w[2] != pane.bagSlot) return;
        // The position comes from outside the pane and would index past the vector if it were too
        // large.
        if (w[3] >= pane.items.size()) {
            LogMsgA(LOG_ERROR, "Material storage: notification %#x names position %u of %u", msgId, w[3],
                    (uint32_t)pane.items.size());
            return;
        }
        pane.items[w[3]] = msgId == UI_MSG_ITEM_ADDED ? w[1] : 0;
        Refresh(pane, w[3]);
        return;
    case UI_MSG_ITEM_CHANGED:
        // This message is not filtered by bag. The contents are read again and just the slot
        // holding item w[0] is sent anew; an item kept elsewhere matches nothing.
        Fill(pane);
        for (uint32_t element = 0; element < pane.items.size(); ++element)
            if (pane.items[element] == w[0]) Refresh(pane, element);
        return;
    default: return;
    }
}

void Layout(const Pane& pane, float height) {
    uint32_t n = 0;
    for (uint32_t element = 0; element < pane.items.size(); ++element) {
        const uint32_t slot = SlotOf(pane, element);
        if (!slot) continue;
        // n counts shown slots in element order, so hidden elements leave no gaps. At height 84, n
        // = 4 falls in column 1, row 1: x = 74, y = 84 - 20 - 20 = 44. Later rows get a smaller y.
        const MathVec2 at = {SLOT_X[n % COLUMNS], height - TOP - ROW_H * (float)(n / COLUMNS)}, size = {SLOT_W, SLOT_H};
        FrameSetRect(slot, &at, &size);
        ++n;
    }
}

}  // namespace

bool InvElementIsShown(uint32_t element) {
    // Must precede the table lookup, which would otherwise get an element out of range.
    if (element >= ITEM_ELEMENTS) return false;
    const ConstItemElement* row = ConstItemGetElement(element);
    return !(row->flags & ELEMENT_HIDDEN) && row->displayPosition < ITEM_ELEMENTS;
}

// Adding 2, one less than COLUMNS, rounds up to whole rows: 12 slots make 4 rows and 84, 13 make 5
// rows and 104, none leaves 4. At 84 the last row lies at y = 4, which is BOTTOM, so this and
// Layout must change together.
float InvElementBagMeasureHeight(uint32_t slots) { return (float)((slots + 2) / COLUMNS) * ROW_H + BOTTOM; }

void InvElementBagProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Pane* pane = GetPane(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!pane, "!*hdr.param");
        // p1 points to the create parameter, which holds the bag slot; without it the pane shows
        // bag slot 0.
        pane = new Pane{hdr->frameId, p1 ? (uint32_t)*(const uintptr_t*)p1 : 0, {}, 0, INV_ELEMENT_NONE};
        *hdr->param = (uintptr_t)pane;
        Create(*pane);
        return;
    case FRAME_MSG_DESTROY:
        delete pane;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_DRAG_OVER: {
        const FrameDragMsg* m = (const FrameDragMsg*)p1;
        // DragOver also moves the highlight, so a message with no place for the answer changes
        // nothing.
        if (pane && m && m->resultOut) *m->resultOut = (int32_t)DragOver(*pane, *m);
        return;
    }
    case FRAME_MSG_DRAG_TARGET:
        // A null p1 puts out the highlight; any other value leaves it to the drag-over handler.
        if (pane && !p1) Highlight(*pane, INV_ELEMENT_NONE);
        return;
    case FRAME_MSG_DROP: {
        // Only item drags are ever accepted; anything else reaching here is refused.
        const FrameDragMsg* m = (const FrameDragMsg*)p1;
        if (!pane || !m || m->value != DRAG_TYPE_ITEM || !m->data) return;
        Store(*pane, *(const uint32_t*)m->data, (m->modifiers & MODIFIER_SPLIT) ? 1 : 0);
        // Covers the drops Store turns away before it reaches its own clearing.
        Highlight(*pane, INV_ELEMENT_NONE);
        return;
    }
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n && n->notifyId == INV_ELEMENT_SLOT_NOTIFY_DRAG_ENDED)
            FrameNotifyParent(hdr->frameId, INV_ELEMENT_BAG_NOTIFY_DRAG_ENDED, nullptr, nullptr);
        return;
    }
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (pane && m) Layout(*pane, m->clientH);
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        // Before the pane exists there is no slot count, so the default procedure measures.
        if (pane && m && m->result) {
            *m->result = MathVec2{(float)INV_ELEMENT_BAG_WIDTH, InvElementBagMeasureHeight(pane->slots)};
            return;
        }
        break;
    }
    case INV_ELEMENT_BAG_MSG_STORE: {
        const InvSlotStore* store = (const InvSlotStore*)p1;
        ASSERT_TEXT(pane, "ptr");
        if (store) Store(*pane, store->itemId, store->split);
        return;
    }
    case UI_MSG_BAG_REFRESHED:
    case UI_MSG_ITEM_ADDED:
    case UI_MSG_ITEM_REMOVED:
    case UI_MSG_ITEM_CHANGED:
        if (pane) OnItemMsg(*pane, hdr->msgId, (const uint32_t*)p1);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
