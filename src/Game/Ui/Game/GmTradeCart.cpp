// The trade cart and its slots.
#include "Game/Ui/Game/GmTradeCart.h"

#include <algorithm>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmItemSplit.h"
#include "Game/Ui/Game/InvSlot.h"
#include "Game/Ui/UiIcon.h"

namespace {

// TEXT_SUMMARY begins the summary, TEXT_SEPARATOR stands between entries, and TEXT_SINGLE wraps
// the name of an item whose quantity is exactly 1.
constexpr uint32_t TEXT_SUMMARY = 1, TEXT_SEPARATOR = 8, TEXT_SINGLE = 75295;
constexpr uint32_t TEXT_SPLIT_OK = 1097, TEXT_SPLIT_PROMPT = 1098;
constexpr uint32_t NAME_FLAGS_SUMMARY = 255;
// Bag indices 0 to 4 pass the test in Acceptable; an item in bag 5 or higher is refused.
constexpr uint32_t CARRIED_BAGS = 5;
constexpr uint32_t DATA_FLAG_NOT_TRADABLE = 0x100;
constexpr uint32_t ITEM_FLAG_TAKEN_OUT_ON_CHANGE = 0x4;
// Written to the drag-over result when the slot would take the item; 0 is written otherwise.
constexpr uint32_t ANSWER_ACCEPT = 3;
// Bits of Slot::mouse. A drag can start while PRESS_DOWN is set and PRESS_DRAGGING is not.
constexpr uint32_t PRESS_DOWN = 0x1, PRESS_DRAGGING = 0x2;
// Used both for the size a slot reports and for the grid in PlaceSlots, so the two agree.
constexpr float SLOT_W = 52.0f, SLOT_H = 64.0f;

// One per cart frame, allocated on create, kept in the frame's param and deleted on destroy. It
// holds no item list: item ids and counts live in the slot frames and are read back by message.
struct Cart {
    // Blocks Remove, and with it TakeOut, ClearAll and dropping the last item. Add does not look
    // at it.
    uint32_t locked;
    uint32_t frameId;
    // Blocks what the player does by drop, double click or split dialog. GM_TRADE_CART_MSG_ADD
    // still fills slots while it is set.
    uint32_t disabled;  // m_isDisabled
    uint32_t used;      // filled slots are 0 .. used - 1
};

// State of one slot's mouse handling and drawing flags. The slot does not know its index or the
// cart's contents; it asks the cart through notifications.
struct Slot {
    uint32_t frameId;
    uint32_t mouse;
    // Where the button went down; the drag distance is measured from here.
    MathVec2 press;
    // The flags last sent to the item image, kept so that single bits can be changed and unchanged
    // values skipped.
    uint32_t imageFlags;
};

// Null before the create message has stored the object, so handlers that may run without it must
// test the result.
Cart* GetCart(const FrameMsgHdr* hdr) { return hdr->param ? (Cart*)*hdr->param : nullptr; }
Slot* GetSlot(const FrameMsgHdr* hdr) { return hdr->param ? (Slot*)*hdr->param : nullptr; }

uint32_t SlotFrame(const Cart& cart, uint32_t n) {
    return CtlFrameListGetItemFrameId(FrameGetChild(cart.frameId, GM_TRADE_CART_CHILD_LIST), n);
}

// Reads a slot back from its frame. Both fields are 0 when there is no such slot frame, which
// callers treat as an empty slot.
GmTradeCartItem SlotItem(const Cart& cart, uint32_t n) {
    GmTradeCartItem item = {0, 0};
    const uint32_t slot = SlotFrame(cart, n);
    if (!slot) return item;
    FrameSendMsg(slot, GM_CTL_ITEM_MSG_GET_ITEM, nullptr, &item.itemId);
    FrameSendMsg(slot, GM_CTL_ITEM_MSG_GET_COUNT, nullptr, &item.quantity);
    return item;
}

// Item id 0 empties the slot, and no count is sent then. For a real item the id goes first and the
// count second. Neither Cart::used nor the summary is touched; the caller keeps those in step.
void SetSlot(const Cart& cart, uint32_t n, uint32_t itemId, uint32_t count) {
    const uint32_t slot = SlotFrame(cart, n);
    ASSERT_TEXT(slot, "slot");
    const GmCtlItemSetMsg set = {0, itemId, GM_CTL_ITEM_TYPE_ITEM};
    FrameSendMsg(slot, GM_CTL_ITEM_MSG_SET_ITEM, (void*)&set, nullptr);
    if (itemId) FrameSendMsg(slot, GM_CTL_ITEM_MSG_SET_COUNT, (void*)(uintptr_t)count, nullptr);
}

// The slot holding the item, or TRADE_CART_SLOTS.
uint32_t Find(const Cart& cart, uint32_t itemId) {
    for (uint32_t n = 0; n < cart.used; ++n)
        if (SlotItem(cart, n).itemId == itemId) return n;
    // One past the last valid index, so it cannot be mistaken for a slot.
    return TRADE_CART_SLOTS;
}

// Rebuilds the whole text from the filled slots, so it has to run after used and the slots have
// changed. With no items just the opening text remains.
void RebuildSummary(const Cart& cart) {
    Array<char16_t> text(64);
    TextAppend(&text, TEXT_SUMMARY);
    for (uint32_t n = 0; n < cart.used; ++n) {
        const GmTradeCartItem item = SlotItem(cart, n);
        // An item the client no longer validates is left out before its name is asked for.
        if (!item.itemId || !ItemCliValidate(item.itemId)) continue;
        if (n) TextAppendFormat(&text, TEXT_SEPARATOR, TEXT_PARAM_STR1, u". ", TEXT_PARAM_END);
        const char16_t* name = ItemCliGetNameEx(item.itemId, NAME_FLAGS_SUMMARY, item.quantity, 0, nullptr, nullptr);
        if (item.quantity == 1)
            TextAppendFormat(&text, TEXT_SINGLE, TEXT_PARAM_CODED1, name, TEXT_PARAM_END);
        else
            TextAppendCoded(&text, name);
    }
    CtlTextMlSetCodedText(FrameGetChild(cart.frameId, GM_TRADE_CART_CHILD_SUMMARY), text.Ptr());
}

// Puts an item in the first free slot, which is index used. A quantity of 0 means "not chosen
// yet": a stack of more than one opens the split dialog and nothing is added now; the dialog's OK
// calls Add again with the chosen count. For example, a dropped stack of 20 opens the dialog, and
// choosing 5 comes back as quantity 5 and fills the slot. A full cart ignores the request.
void Add(Cart& cart, uint32_t itemId, uint32_t quantity, bool byPlayer) {
    // Player paths must test disabled before calling; the slot notification and the split answer
    // both do.
    ASSERT_TEXT(!byPlayer || !cart.disabled, "!playerAdded || !m_isDisabled");
    if (cart.used >= TRADE_CART_SLOTS) return;
    if (!quantity) {
        quantity = ItemCliValidate(itemId) ? ItemCliGetQuantity(itemId) : 1;
        if (quantity > 1) {
            // One split dialog at a time: a second drop replaces the dialog still open under the
            // same child code.
            if (const uint32_t old = FrameGetChild(cart.frameId, GM_TRADE_CART_CHILD_SPLIT)) FrameDestroy(old);
            GmItemSplitParams params = {itemId, TextCode(TEXT_SPLIT_OK), TextCode(TEXT_SPLIT_PROMPT)};
            FrameCreate(cart.frameId, 0, GM_TRADE_CART_CHILD_SPLIT, GmItemSplitProc, &params, u"ItemSplit");
            return;
        }
    }
    SetSlot(cart, cart.used, itemId, quantity);
    // Counted before the parent is told, so a parent that queries the cart, or drops the last
    // item, from inside the notification finds the new item in place.
    ++cart.used;
    if (byPlayer) {
        GmTradeCartItem added = {itemId, quantity};
        FrameNotifyParent(cart.frameId, GM_TRADE_CART_NOTIFY_ADDED, &added, nullptr);
    }
    RebuildSummary(cart);
}

// Empties slot n; the slots after it are packed by the caller.
bool Remove(Cart& cart, uint32_t n, bool notify) {
    // The bound is used, not the slot count, so an empty slot behind the filled ones is refused as
    // well.
    if (cart.locked || n >= cart.used) return false;
    // Read before the slot is emptied, because the notification has to carry the removed id and
    // count.
    GmTradeCartItem item = SlotItem(cart, n);
    if (!item.itemId) return false;
    SetSlot(cart, n, 0, 0);
    --cart.used;
    if (notify) FrameNotifyParent(cart.frameId, GM_TRADE_CART_NOTIFY_REMOVED, &item, nullptr);
    RebuildSummary(cart);
    return true;
}

// Removes one item and closes the gap. With A, B, C in slots 0 to 2, taking out A moves B to 0 and
// C to 1 and leaves 2 empty. Add relies on this, since it writes to slot used without checking
// that it is free.
void TakeOut(Cart& cart, uint32_t n) {
    if (!Remove(cart, n, true)) return;
    // The filled slots stay packed: every later item moves one slot down.
    for (uint32_t m = n; m + 1 < TRADE_CART_SLOTS; ++m) {
        const GmTradeCartItem next = SlotItem(cart, m + 1);
        // The filled slots are contiguous, so the first empty one ends the move.
        if (!next.itemId) break;
        ASSERT_TEXT(next.quantity, "stackCount");
        SetSlot(cart, m, next.itemId, next.quantity);
        SetSlot(cart, m + 1, 0, 0);
    }
    // Remove built the text while the gap was still open and used already lowered, so it missed
    // the last item; this builds it from the packed slots.
    RebuildSummary(cart);
}

void ClearAll(Cart& cart) {
    // Runs from the top down, so each removal hits the last filled slot and nothing needs packing.
    // With three items, the indices above 2 are refused, then 2, 1 and 0 go, each with its own
    // notification. A locked cart keeps everything.
    for (uint32_t n = TRADE_CART_SLOTS; n-- > 0;) Remove(cart, n, true);
}

// Reacts to an inventory event about an item; events for items not in this cart end at Find. The
// item leaves the cart if alwaysOut is set, if the client no longer validates it, or if its flags
// ask for it; otherwise its slot is just redrawn.
void OnItemChanged(Cart& cart, uint32_t itemId, bool alwaysOut) {
    const uint32_t n = Find(cart, itemId);
    if (n == TRADE_CART_SLOTS) return;
    const ItemCliData* data = ItemCliValidate(itemId) ? ItemCliGetData(itemId) : nullptr;
    if (alwaysOut || !data || (data->flags & ITEM_FLAG_TAKEN_OUT_ON_CHANGE))
        TakeOut(cart, n);
    else
        FrameInvalidate(SlotFrame(cart, n));
    RebuildSummary(cart);
}

// Answers a slot's question. The slot's notification arrives wrapped in the list's own, so n is
// the inner message: n->frameId is the slot and p2 points to the answer variable in Ask.
void SlotNotify(Cart& cart, const FrameNotifyMsg* n) {
    uint32_t* answer = (uint32_t*)n->p2;
    switch (n->notifyId) {
    case GM_TRADE_SLOT_NOTIFY_DISABLED:
        if (answer) *answer = cart.disabled;
        break;
    case GM_TRADE_SLOT_NOTIFY_ACCEPTS:
        // An item already in the cart is refused, so the same stack cannot be dropped in twice.
        if (answer) *answer = Find(cart, (uint32_t)(uintptr_t)n->p1) == TRADE_CART_SLOTS ? 1 : 0;
        break;
    // A non-zero p1 is an item to add, with quantity 0 so that a stack asks for its count. Zero
    // means take out the item shown in the sending slot.
    case GM_TRADE_SLOT_NOTIFY_TAKE:
        if (cart.disabled) break;
        if (n->p1) {
            Add(cart, (uint32_t)(uintptr_t)n->p1, 0, true);
        } else {
            uint32_t slotItem = 0;
            FrameSendMsg(n->frameId, GM_CTL_ITEM_MSG_GET_ITEM, nullptr, &slotItem);
            // The slot does not send its index, so the position is found again from the item id.
            const uint32_t at = slotItem ? Find(cart, slotItem) : TRADE_CART_SLOTS;
            if (at != TRADE_CART_SLOTS) TakeOut(cart, at);
        }
        break;
    default: break;
    }
}

// The slots flow left to right in rows from the top, each its measured 52 x 64 (offsets count
// from the bottom).
void PlaceSlots(const Array<uint32_t>* items, void* args) {
    const FrameSizedMsg* m = (const FrameSizedMsg*)args;
    // At least one column, since a list narrower than a slot would otherwise divide by zero below.
    // A width of 160 gives 3 columns; slot 4 then lands in column 1 of the second row, at x = 52
    // and y = clientH - 128.
    const uint32_t perRow = std::max(1u, (uint32_t)(m->clientW / SLOT_W));
    for (uint32_t i = 0; i < items->Count(); ++i) {
        const MathVec2 at = {(float)(i % perRow) * SLOT_W, m->clientH - (float)(i / perRow + 1) * SLOT_H};
        const MathVec2 size = {SLOT_W, SLOT_H};
        FrameSetRect((*items)[i], &at, &size);
    }
}

void Create(Cart& cart) {
    const uint32_t f = cart.frameId;
    FrameCreate(f, 0x300, GM_TRADE_CART_CHILD_SUMMARY, CtlTextMlProc, nullptr, u"TxtSummary");
    const uint32_t list = FrameCreate(f, 0x300, GM_TRADE_CART_CHILD_LIST, CtlFrameListProc, nullptr, u"Slots");
    // Set before the slots are added.
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_SET_PLACE_PROC, (void*)PlaceSlots, nullptr);
    for (uint32_t n = 0; n < TRADE_CART_SLOTS; ++n) CtlFrameListAddItem(list, 0, n, GmTradeCartSlotProc, nullptr);
    // These three messages reach GmTradeCartProc and end in OnItemChanged.
    FrameSubscribeMsg(f, UI_MSG_ITEM_REMOVED);
    FrameSubscribeMsg(f, UI_MSG_ITEM_CHANGED);
    FrameSubscribeMsg(f, UI_MSG_ICON_DROPPED);
    RebuildSummary(cart);
}

// --- Slot -----------------------------------------------------------------------------------

uint32_t Ask(const Slot& slot, uint32_t question, uint32_t value) {
    uint32_t answer = 0;
    FrameNotifyParent(slot.frameId, question, (void*)(uintptr_t)value, &answer);
    return answer;
}

void SetImageFlags(Slot& slot, uint32_t flags) {
    if (flags == slot.imageFlags) return;
    slot.imageFlags = flags;
    FrameSendMsg(slot.frameId, GM_CTL_ITEM_MSG_SET_FLAGS, (void*)(uintptr_t)flags, nullptr);
    FrameInvalidate(slot.frameId);
}

uint32_t ShownItem(const Slot& slot) {
    uint32_t item = 0;
    FrameSendMsg(slot.frameId, GM_CTL_ITEM_MSG_GET_ITEM, nullptr, &item);
    return item;
}

// Decides whether a dragged item or bag may be offered. It is used both while hovering and again
// at the drop, so the drop does not depend on an earlier hover. Items dragged out of a cart have
// their own drag type and are refused here.
bool Acceptable(const Slot& slot, uint32_t dragType, const void* data) {
    if ((dragType != DRAG_TYPE_ITEM && dragType != DRAG_TYPE_BAG) || !data) return false;
    if (Ask(slot, GM_TRADE_SLOT_NOTIFY_DISABLED, 0)) return false;
    // For both accepted drag types the data begins with the item id.
    const uint32_t item = *(const uint32_t*)data;
    // Must come before the calls below, which look the item up by this id.
    if (!item || !ItemCliValidate(item)) return false;
    const uint32_t bag = ItemCliGetItemBagSlot(item);
    if (bag >= CARRIED_BAGS || !ItemCliIsBagIndexValid((int32_t)bag)) return false;
    if (ItemCliGetData(item)->flags & DATA_FLAG_NOT_TRADABLE) return false;
    if (dragType == DRAG_TYPE_BAG) {
        uint32_t inUse = ITEM_CLI_BAG_SLOT_NONE, count = 0;
        ItemCliGetBagItems(item, &inUse, &count);
        // A bag for which any bag slot is reported is refused, whatever its count of items.
        if (inUse != ITEM_CLI_BAG_SLOT_NONE) return false;
    }
    return Ask(slot, GM_TRADE_SLOT_NOTIFY_ACCEPTS, item) == 1;
}

void SlotMouseDown(Slot& slot, const FrameMouseMsg* m) {
    if (!m || m->button != FRAME_BUTTON_LEFT || Ask(slot, GM_TRADE_SLOT_NOTIFY_DISABLED, 0)) return;
    // A double click takes the item out and records no press, so it cannot turn into a drag.
    if (m->source & FRAME_POINTER_DOUBLE_CLICK) {
        Ask(slot, GM_TRADE_SLOT_NOTIFY_TAKE, 0);
        return;
    }
    slot.press = {m->x, m->y};
    slot.mouse |= PRESS_DOWN;
}

// Turns a press into a drag once the pointer has moved far enough. An empty slot starts nothing.
void SlotMouseMove(Slot& slot, const FrameMouseMsg* m) {
    if (!m || (slot.mouse & (PRESS_DOWN | PRESS_DRAGGING)) != PRESS_DOWN) return;
    const float dx = m->x - slot.press.x, dy = m->y - slot.press.y;
    // Compares squares, which saves the root.
    if (dx * dx + dy * dy < INV_SLOT_DRAG_DISTANCE * INV_SLOT_DRAG_DISTANCE) return;
    const uint32_t item = ShownItem(slot);
    if (!item) return;
    GmCtlItemImageParams image = {0x2A, 0, item, GM_CTL_ITEM_TYPE_ITEM};
    // Three quarters of the 52 x 64 slot, held at its centre.
    const MathVec2 size = {39.0f, 48.0f}, grab = {19.5f, 24.0f};
    const uint32_t drag = FrameCreateDragFrame(0, GmCtlItemImageProc, &image, &size, &grab);
    uint32_t count = 0;
    FrameSendMsg(slot.frameId, GM_CTL_ITEM_MSG_GET_COUNT, nullptr, &count);
    if (drag) FrameSendMsg(drag, GM_CTL_ITEM_MSG_SET_COUNT, (void*)(uintptr_t)count, nullptr);
    // Keeps further moves from starting a second drag.
    slot.mouse |= PRESS_DRAGGING;
    SetImageFlags(slot, slot.imageFlags | GM_CTL_ITEM_FLAG_DRAG_SOURCE);
    FrameBeginDrag(slot.frameId, FRAME_BUTTON_LEFT, 0, DRAG_TYPE_TRADE_ITEM, &item, sizeof(item));
}

void SlotDragEnd(Slot& slot, const FrameDragMsg* m) {
    FrameDestroyDragFrame();
    // Cleared before the item is taken out, because a later item may move into this slot and must
    // not be drawn as the drag's source.
    SetImageFlags(slot, slot.imageFlags & ~GM_CTL_ITEM_FLAG_DRAG_SOURCE);
    // A drop the target took as a store (an inventory slot) takes the item back.
    if (m && m->result == 5) Ask(slot, GM_TRADE_SLOT_NOTIFY_TAKE, 0);
    slot.mouse &= ~PRESS_DRAGGING;
}

}  // namespace

void GmTradeCartSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Slot* slot = GetSlot(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!slot, "!*hdr.param");
        slot = new Slot{hdr->frameId, 0, {}, 0};
        *hdr->param = (uintptr_t)slot;
        FrameSetMouseFlags(hdr->frameId, 8, 0);
        // The item image is the class beneath the slot. The GM_CTL_ITEM messages sent to a slot
        // have no case here and go on through FrameDefProc.
        FramePushClass(hdr->frameId, GmCtlItemImageProc, 0);
        // Sent after the image class is pushed, since that class is what receives the flags.
        SetImageFlags(*slot, GM_CTL_ITEM_FLAG_SHOW_COUNT);
        return;
    case FRAME_MSG_DESTROY:
        delete slot;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_MEASURE:
        // Returns without the default handling, so the fixed size stands.
        if (const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1; m && m->result) {
            *m->result = {SLOT_W, SLOT_H};
            return;
        }
        break;
    case FRAME_MSG_MOUSE_DOWN:
        if (slot) SlotMouseDown(*slot, (const FrameMouseMsg*)p1);
        return;
    case FRAME_MSG_MOUSE_MOVE:
        if (slot) SlotMouseMove(*slot, (const FrameMouseMsg*)p1);
        break;
    case FRAME_MSG_MOUSE_UP:
        // Clears both bits, so the next move without a press does nothing.
        if (slot) slot->mouse = 0;
        return;
    case FRAME_MSG_DRAG_END:
        if (slot) SlotDragEnd(*slot, (const FrameDragMsg*)p1);
        return;
    case FRAME_MSG_DRAG_TARGET:
        if (slot) {
            const FrameDragMsg* m = (const FrameDragMsg*)p1;
            // The highlight depends on the cart being enabled, not on whether this item would be
            // accepted. A message without data removes it.
            const bool on = m && !Ask(*slot, GM_TRADE_SLOT_NOTIFY_DISABLED, 0);
            SetImageFlags(*slot, on ? slot->imageFlags | GM_CTL_ITEM_FLAG_HIGHLIGHT
                                    : slot->imageFlags & ~GM_CTL_ITEM_FLAG_HIGHLIGHT);
        }
        return;
    case FRAME_MSG_DRAG_OVER:
        if (const FrameDragMsg* m = (const FrameDragMsg*)p1; slot && m && m->resultOut)
            *m->resultOut = Acceptable(*slot, m->value, m->data) ? (int32_t)ANSWER_ACCEPT : 0;
        return;
    case FRAME_MSG_DROP:
        if (const FrameDragMsg* m = (const FrameDragMsg*)p1; slot && m && Acceptable(*slot, m->value, m->data)) {
            const uint32_t item = *(const uint32_t*)m->data;
            if (item != ShownItem(*slot)) {
                // The cart picks the place: the item goes to the first free slot, not to the one
                // it was dropped on.
                Ask(*slot, GM_TRADE_SLOT_NOTIFY_TAKE, item);
                // The notification runs the parents' code, which may destroy this frame and with
                // it the slot object, so the frame is checked before slot is used again.
                if (FrameIsValid(hdr->frameId))
                    SetImageFlags(*slot, slot->imageFlags & ~GM_CTL_ITEM_FLAG_HIGHLIGHT);
            }
        }
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

namespace {

// Insets of half the font height; the summary along the bottom, measured at the width less one
// font height; half a line above it; the slots fill the rest. Offsets count from the bottom.
MathVec2 PlaceCart(uint32_t frame, float width, float height, bool measure) {
    const float font = FrameGetFontHeight(frame), inset = font / 2.0f;
    const uint32_t summary = FrameGetChild(frame, GM_TRADE_CART_CHILD_SUMMARY);
    const uint32_t list = FrameGetChild(frame, GM_TRADE_CART_CHILD_LIST);
    MathVec2 listSize{}, summarySize{};
    // The height limit is 0 in both modes; the width is the frame's less one inset on each side.
    const MathVec2 listLimit = {std::max(width - font, 0.0f), 0.0f};
    if (list) FrameGetDesiredSize(&listSize, list, &listLimit);
    // When measuring, the summary is wrapped to the list's desired width, so the list has to be
    // measured first.
    const float innerW = measure ? listSize.x : std::max(width - font, 0.0f);
    const MathVec2 summaryLimit = {innerW, 0.0f};
    if (summary && FrameIsShown(summary)) FrameGetDesiredSize(&summarySize, summary, &summaryLimit);
    // Three insets make up the 1.5 font heights: below the summary, between the two and above the
    // list. With a font height of 16, a list of 208 x 128 and a summary 20 high, the result is 224
    // x 172; placing at that size puts the list's bottom at 36 and leaves it 172 - 36 - 8 = 128.
    if (measure) return {listSize.x + font, listSize.y + summarySize.y + 1.5f * font};
    const MathVec2 summaryAt = {inset, inset}, summaryDim = {innerW, summarySize.y};
    if (summary) FrameSetRect(summary, &summaryAt, &summaryDim);
    const float listBottom = inset + summarySize.y + inset;
    const MathVec2 listAt = {inset, listBottom}, listDim = {innerW, std::max(height - listBottom - inset, 0.0f)};
    if (list) FrameSetRect(list, &listAt, &listDim);
    return {width, height};
}

}  // namespace

void GmTradeCartProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Cart* cart = GetCart(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!cart, "!obj");
        cart = new Cart{0, hdr->frameId, FrameTestStyles(hdr->frameId, TRADE_CART_STYLE_DISABLED) ? 1u : 0u, 0};
        *hdr->param = (uintptr_t)cart;
        // The object is stored in param first, because creating children can send messages back to
        // this frame.
        Create(*cart);
        break;
    case FRAME_MSG_DESTROY:
        ASSERT_TEXT(cart, "obj");
        delete cart;
        *hdr->param = 0;
        break;
    case FRAME_MSG_SIZED:
        if (const FrameSizedMsg* m = (const FrameSizedMsg*)p1; cart && m)
            PlaceCart(hdr->frameId, m->clientW, m->clientH, false);
        break;
    case FRAME_MSG_MEASURE:
        if (const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1; cart && m && m->result) {
            *m->result = PlaceCart(hdr->frameId, m->availW, m->availH, true);
            return;
        }
        break;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!cart || !n) break;
        // The list passes on a slot's notification as a pointer in p1; it is unwrapped here.
        if (n->childCode == GM_TRADE_CART_CHILD_LIST && n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM && n->p1) {
            SlotNotify(*cart, (const FrameNotifyMsg*)n->p1);
            return;
        }
        if (n->childCode == GM_TRADE_CART_CHILD_SPLIT && n->notifyId == GM_ITEM_SPLIT_NOTIFY_OK && n->p1) {
            const GmItemSplitResult* split = (const GmItemSplitResult*)n->p1;
            // The cart may have been disabled while the dialog was open, and Add asserts on that.
            // A count of 0 must not reach Add, where it would mean "ask again".
            if (!cart->disabled && split->count) Add(*cart, split->itemId, split->count, true);
            return;
        }
        break;
    }
    case GM_TRADE_CART_MSG_ADD:
        ASSERT_TEXT(cart, "ptr");
        if (const GmTradeCartItem* item = (const GmTradeCartItem*)p1) Add(*cart, item->itemId, item->quantity, false);
        return;
    // Accepted and ignored; it does not reach FrameDefProc.
    case GM_TRADE_CART_MSG_CONFIRM: return;
    case GM_TRADE_CART_MSG_CLEAR:
        ASSERT_TEXT(cart, "ptr");
        ClearAll(*cart);
        return;
    case GM_TRADE_CART_MSG_DROP_LAST:
        ASSERT_TEXT(cart, "ptr");
        // Takes back the newest item without telling the parent. The last filled slot leaves no
        // gap, so no packing is needed.
        if (cart->used) Remove(*cart, cart->used - 1, false);
        return;
    case GM_TRADE_CART_MSG_DISABLE:
        ASSERT_TEXT(cart, "ptr");
        // p1 is a flag, not a pointer to read. The frame is redrawn just when the state changes.
        if (cart->disabled != (p1 != nullptr)) {
            cart->disabled = p1 != nullptr;
            FrameInvalidate(hdr->frameId);
        }
        return;
    case GM_TRADE_CART_MSG_LOCK:
        ASSERT_TEXT(cart, "ptr");
        cart->locked = p1 != nullptr;
        return;
    case GM_TRADE_CART_MSG_GET_COUNT:
        ASSERT_TEXT(cart, "ptr");
        if (p2) *(uint32_t*)p2 = cart->used;
        return;
    case GM_TRADE_CART_MSG_GET_ITEM:
        ASSERT_TEXT(cart, "ptr");
        // p1 is the slot index; an empty slot gives id 0 and quantity 0.
        if (p2) *(GmTradeCartItem*)p2 = SlotItem(*cart, (uint32_t)(uintptr_t)p1);
        return;
    case GM_TRADE_CART_MSG_IS_DISABLED:
        ASSERT_TEXT(cart, "ptr");
        if (p2) *(uint32_t*)p2 = cart->disabled;
        return;
    case UI_MSG_ITEM_REMOVED:
        // The three item messages carry the id differently: here it is the second word of the
        // data, for a change the first word, and for a dropped icon p1 itself.
        if (cart && p1) OnItemChanged(*cart, ((const uint32_t*)p1)[1], true);
        return;
    case UI_MSG_ITEM_CHANGED:
        if (cart && p1) OnItemChanged(*cart, *(const uint32_t*)p1, false);
        return;
    case UI_MSG_ICON_DROPPED:
        if (cart) OnItemChanged(*cart, (uint32_t)(uintptr_t)p1, false);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
