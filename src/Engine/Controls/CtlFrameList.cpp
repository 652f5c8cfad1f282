// The frame list: items, neighbour queries, stacking and measuring.

#include "Engine/Controls/CtlFrameList.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlFrameListInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"

namespace ICtlFrameList {

// A code without an item is treated as the caller's error. Queries for which "none" is a valid
// answer use FrameGetChild directly instead.
uint32_t CtlFrameListItem(uint32_t list, uint32_t itemCode) {
    uint32_t item = FrameGetChild(list, itemCode);
    ASSERT_TEXT(item, "itemFrameId");
    return item;
}

}  // namespace ICtlFrameList

using namespace ICtlFrameList;

namespace {

constexpr uint32_t CTL_FRAME_LIST_RESERVE = 50;  // items collected without growing
constexpr uint32_t CTL_FRAME_LIST_CHUNK = 64;

CtlFrameListState* CtlFrameListGet(const FrameMsgHdr* hdr) {
    // The frame's parameter slot holds the state from FRAME_MSG_CREATE until FRAME_MSG_DESTROY. A
    // message outside that span stops here.
    ASSERT_TEXT(hdr->param && *hdr->param, "ptr");
    return (CtlFrameListState*)*hdr->param;
}

// The items placement and measuring work on: the shown ones, or all with LAYOUT_HIDDEN.
void CtlFrameListCollect(uint32_t list, uint32_t style, Array<uint32_t>* items) {
    // The ids are gathered before any item is measured or placed, so the walk over the children is
    // finished by the time item code can run and alter the tree. Users of the result must check
    // each id again.
    items->Reserve(CTL_FRAME_LIST_RESERVE);
    const bool all = style & CTL_FRAME_LIST_STYLE_LAYOUT_HIDDEN;
    for (uint32_t c = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, c))
        if (all || FrameIsShown(c)) items->Add(c);
}

// Stacked edge to edge from the top of the client area; what does not fit hangs below the
// bottom edge with a negative offset, since the list neither clips nor scrolls.
void CtlFrameListPlace(const CtlFrameListState* state, uint32_t style, FrameSizedMsg* msg) {
    Array<uint32_t> items(CTL_FRAME_LIST_CHUNK);
    CtlFrameListCollect(state->frameId, style, &items);
    // The callback replaces the stacking completely; nothing below runs after it.
    if (state->placeProc) return state->placeProc(&items, msg);
    const float width = msg->clientW;
    // Offsets count upward from the bottom edge, so each height is subtracted before the item is
    // placed. In a client area 100 high, items of 30, 50 and 40 get the offsets 70, 20 and -20.
    float remaining = msg->clientH;
    const MathVec2 max = {width, 0.0f};
    for (uint32_t i = 0; i < items.Count(); ++i) {
        if (!FrameIsValid(items[i])) continue;  // a measure message may have cost it its life
        MathVec2 desired;
        FrameGetDesiredSize(&desired, items[i], &max);
        remaining -= desired.y;
        const MathVec2 offset = {0.0f, remaining}, size = {width, desired.y};
        // Measuring may have destroyed this very item. Its height is already subtracted, so its
        // strip stays empty in this pass.
        if (FrameIsValid(items[i])) FrameSetRect(items[i], &offset, &size);
    }
}

void CtlFrameListMeasure(const CtlFrameListState* state, uint32_t style, FrameMeasureMsg* msg) {
    Array<uint32_t> items(CTL_FRAME_LIST_CHUNK);
    // Placement collects with the same rule, so the height asked for here covers the same items
    // that get stacked there.
    CtlFrameListCollect(state->frameId, style, &items);
    if (state->measureProc) return state->measureProc(&items, msg);
    MathVec2 out = {0.0f, 0.0f};
    const MathVec2 max = {msg->availW, 0.0f};
    for (uint32_t i = 0; i < items.Count(); ++i) {
        if (!FrameIsValid(items[i])) continue;
        MathVec2 desired;
        FrameGetDesiredSize(&desired, items[i], &max);
        // Stacking takes the widest width and the sum of the heights: 80 by 30 and 120 by 50 give
        // 120 by 80. Without FIT_WIDTH the width is then replaced by the available one, so 200
        // available gives 200 by 80.
        out.x = std::max(out.x, desired.x);
        out.y += desired.y;
    }
    if (!(style & CTL_FRAME_LIST_STYLE_FIT_WIDTH)) out.x = msg->availW;
    *msg->result = out;
}

uint32_t CtlFrameListAdd(const CtlFrameListState* state, const CtlFrameListAddMsg* msg) {
    // The list's id is read from the state before the item is created, since creation can run
    // foreign code.
    const uint32_t list = state->frameId;
    uint32_t item = FrameCreate(list, msg->style | CTL_FRAME_LIST_ITEM_STYLE, msg->itemCode, msg->frameProc,
                                msg->createParam, nullptr);
    // The item's creation may have run anything, its own death included.
    if (state->m_sortHandler && FrameIsValid(item)) CtlFrameListSortNew(state, item);
    // The id is returned even if the item has already died, so a nonzero result does not prove
    // that it still exists.
    return item;
}

// The two tests share one signature so that CtlFrameListStep can walk with either.
bool CtlFrameListShown(uint32_t frameId) { return FrameIsShown(frameId); }
bool CtlFrameListAny(uint32_t) { return true; }

// The neighbour in list order that passes the test, from a start (excluded) in a direction.
uint32_t CtlFrameListStep(uint32_t list, uint32_t from, uint32_t relation, bool (*take)(uint32_t)) {
    // The start is never tested itself, and it may be a hidden item. A result of 0 means the end
    // of the children was reached.
    uint32_t c = FrameGetRelated(list, relation, from);
    while (c && !take(c)) c = FrameGetRelated(list, relation, c);
    return c;
}

void CtlFrameListQuery(uint32_t list, const CtlFrameListGetMsg* msg, bool shownOnly) {
    // Both neighbour queries run through this one body; only the test differs.
    bool (*take)(uint32_t) = shownOnly ? CtlFrameListShown : CtlFrameListAny;
    uint32_t found = 0;
    switch (msg->relation) {
        case CTL_FRAME_LIST_AFTER:
        case CTL_FRAME_LIST_BEFORE: {
            // The sibling is looked up without the test, so a hidden one still serves as a
            // starting point for finding a shown neighbour.
            uint32_t sibling = FrameGetChild(list, msg->siblingCode);
            ASSERT_TEXT(sibling, "siblingFrameId");
            uint32_t relation =
                msg->relation == CTL_FRAME_LIST_AFTER ? FRAME_RELATION_CHILD_NEXT : FRAME_RELATION_CHILD_PREV;
            found = CtlFrameListStep(list, sibling, relation, take);
            break;
        }
        case CTL_FRAME_LIST_FIRST:
            found = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0);
            // CtlFrameListStep leaves out its start, so the end child has to be tested here. With
            // A hidden and B shown, A fails and the step from A finds B.
            if (found && !take(found)) found = CtlFrameListStep(list, found, FRAME_RELATION_CHILD_NEXT, take);
            break;
        case CTL_FRAME_LIST_LAST:
            found = FrameGetRelated(list, FRAME_RELATION_CHILD_LAST, 0);
            if (found && !take(found)) found = CtlFrameListStep(list, found, FRAME_RELATION_CHILD_PREV, take);
            break;
        default: FATAL_SWITCH(msg.relation);
    }
    if (msg->outFrameId) *msg->outFrameId = found;
    // Item codes are the caller's choice, so a code of 0 may also belong to a real item. Only the
    // frame id tells "none" apart.
    if (msg->outCode) *msg->outCode = found ? FrameGetChildCode(found) : 0;
}

void CtlFrameListMove(uint32_t list, const CtlFrameListMoveMsg* msg) {
    const uint32_t item = CtlFrameListItem(list, msg->itemCode);
    switch (msg->relation) {
        case CTL_FRAME_LIST_AFTER:
        case CTL_FRAME_LIST_BEFORE: {
            uint32_t sibling = FrameGetChild(list, msg->siblingCode);
            ASSERT_TEXT(sibling, "siblingFrameId");
            // The second argument picks the side: 0 puts the item after the sibling, 1 before it.
            FrameMoveChild(item, msg->relation == CTL_FRAME_LIST_AFTER ? 0 : 1, sibling);
            break;
        }
        // Without a sibling "after" means first and "before" means last.
        case CTL_FRAME_LIST_FIRST: FrameMoveChild(item, 0, 0); break;
        case CTL_FRAME_LIST_LAST: FrameMoveChild(item, 1, 0); break;
        default: FATAL_SWITCH(msg.relation);
    }
    // For the built-in stacking a move changes neither the sum of the heights nor the widest
    // width, only where the items stand.
    FrameInvalidateLayout(list);
}

void CtlFrameListGetRect(uint32_t list, uint32_t itemCode, MathRect* rect) {
    const uint32_t item = CtlFrameListItem(list, itemCode);
    MathVec2 offset, size, root;
    FrameGetPlacement(item, &offset, &size, nullptr, nullptr);
    // The item's offset is relative to the list, so it is mapped from the list to the root, frame
    // 0. The size is added as it is: a corner mapped to 10, 170 with size 200 by 30 gives 10, 170,
    // 210, 200.
    FrameMapPoint(&root, list, &offset, 0);
    *rect = {root.x, root.y, root.x + size.x, root.y + size.y};
}

void CtlFrameListShow(uint32_t list, uint32_t style, const CtlFrameListShowMsg* msg) {
    const uint32_t item = CtlFrameListItem(list, msg->itemCode);
    // The old state has to be read before FrameShow, or the comparison below could not tell
    // whether anything changed.
    const bool was = FrameIsShown(item);
    FrameShow(item, msg->show != 0);
    // No new layout is needed when hidden items keep their space or when the item already was as
    // asked. The list is checked because showing or hiding an item may have run code that
    // destroyed it.
    if (style & CTL_FRAME_LIST_STYLE_LAYOUT_HIDDEN || !FrameIsValid(list) || was == (msg->show != 0)) return;
    FrameRequestLayout(list);
    if (FrameIsValid(list)) FrameInvalidateLayout(list);
}

void CtlFrameListOnNotify(uint32_t list, const FrameNotifyMsg* n) {
    // The built-in notifications (creation, destruction, layout) stay here.
    if (n->notifyId < FRAME_NOTIFY_EX) return;
    // The parent receives a pointer to this local copy, with the item's own notification id still
    // inside. It is good only until the call returns, so a receiver that needs it later must copy
    // it.
    FrameNotifyMsg copy = *n;
    FrameNotifyParent(list, CTL_FRAME_LIST_NOTIFY_ITEM, &copy, nullptr);
}

void CtlFrameListOnMsg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Fetched for each message, so even one that is ignored below requires a live state. p1
    // carries either a message struct or an item code stored in the pointer value itself,
    // depending on the message.
    CtlFrameListState* state = CtlFrameListGet(hdr);
    const uint32_t list = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_GAMEPAD_SNAP:
            // The first item stands in for the list, shown or not.
            if (uint32_t first = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0))
                ((FrameGamepadSnapMsg*)p2)->delegate = first;
            break;
        case FRAME_MSG_NOTIFY: CtlFrameListOnNotify(list, (const FrameNotifyMsg*)p1); break;
        case FRAME_MSG_SIZED: CtlFrameListPlace(state, hdr->style, (FrameSizedMsg*)p1); break;
        case FRAME_MSG_MEASURE: CtlFrameListMeasure(state, hdr->style, (FrameMeasureMsg*)p1); break;

        case CTL_FRAME_LIST_MSG_CLEAR: FrameDestroyChildren(list); break;
        case CTL_FRAME_LIST_MSG_ADD_ITEM: {
            uint32_t item = CtlFrameListAdd(state, (const CtlFrameListAddMsg*)p1);
            // The new id is optional for the sender, unlike the outs fetched through CtlDefOut.
            if (p2) *(uint32_t*)p2 = item;
            break;
        }
        case CTL_FRAME_LIST_MSG_REMOVE_ITEM: FrameDestroy(CtlFrameListItem(list, (uint32_t)(uintptr_t)p1)); break;
        case CTL_FRAME_LIST_MSG_GET_ITEM: CtlFrameListQuery(list, (const CtlFrameListGetMsg*)p1, false); break;
        case CTL_FRAME_LIST_MSG_GET_SHOWN: CtlFrameListQuery(list, (const CtlFrameListGetMsg*)p1, true); break;
        // An unknown code is answered with 0 here, while removing, moving or showing such an item
        // is fatal.
        case CTL_FRAME_LIST_MSG_GET_FRAME_ID:
            *CtlDefOut<uint32_t>(p2, "itemFrameId") = FrameGetChild(list, (uint32_t)(uintptr_t)p1);
            break;
        case CTL_FRAME_LIST_MSG_GET_RECT:
            CtlFrameListGetRect(list, (uint32_t)(uintptr_t)p1, CtlDefOut<MathRect>(p2, "itemRect"));
            break;
        // Any child makes the list non-empty, even when nothing is visible.
        case CTL_FRAME_LIST_MSG_IS_EMPTY:
            *CtlDefOut<uint32_t>(p2, "isEmpty") = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0) ? 0 : 1;
            break;
        case CTL_FRAME_LIST_MSG_IS_SHOWN: {
            // The out pointer is checked before the item is looked up, so a call with both wrong
            // fails on the pointer.
            uint32_t* out = CtlDefOut<uint32_t>(p2, "isShown");
            *out = FrameIsShown(CtlFrameListItem(list, (uint32_t)(uintptr_t)p1)) ? 1 : 0;
            break;
        }
        case CTL_FRAME_LIST_MSG_MOVE_ITEM: CtlFrameListMove(list, (const CtlFrameListMoveMsg*)p1); break;
        case CTL_FRAME_LIST_MSG_SORT:
            if (state->m_sortHandler) CtlFrameListSortAll(state);
            break;
        case CTL_FRAME_LIST_MSG_RESORT_ITEM:
            if (state->m_sortHandler) CtlFrameListSortOne(state, CtlFrameListItem(list, (uint32_t)(uintptr_t)p1));
            break;
        case CTL_FRAME_LIST_MSG_SET_PLACE_PROC:
            // Setting the same procedure again costs no layout. Null is accepted and brings the
            // built-in stacking back.
            if (state->placeProc == (CtlFrameListItemsProc)p1) break;
            state->placeProc = (CtlFrameListItemsProc)p1;
            FrameInvalidateLayout(list);
            break;
        case CTL_FRAME_LIST_MSG_SET_MEASURE_PROC:
            if (state->measureProc == (CtlFrameListItemsProc)p1) break;
            state->measureProc = (CtlFrameListItemsProc)p1;
            // The measuring procedure decides what size the list asks for, so a layout is
            // requested here, whereas a new placement procedure only invalidates the present one.
            FrameRequestLayout(list);
            break;
        case CTL_FRAME_LIST_MSG_SET_SORT_HANDLER:
            if (state->m_sortHandler == (CtlFrameListSortProc)p1) break;
            state->m_sortHandler = (CtlFrameListSortProc)p1;
            // A null handler ends the sorting and leaves the items in the order they have.
            if (state->m_sortHandler) CtlFrameListSortAll(state);
            break;
        case CTL_FRAME_LIST_MSG_SHOW_ITEM: CtlFrameListShow(list, hdr->style, (const CtlFrameListShowMsg*)p1); break;
        // Other messages are dropped without an answer. That includes the three selection
        // messages, so on a plain list their senders keep the values they preset.
        default: break;
    }
}

}  // namespace

// Creation, destruction and the class messages are handled here because CtlFrameListOnMsg insists
// on an existing state, which none of them can count on.
void CtlFrameListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // A root class: nothing is passed on.
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: break;
        case FRAME_MSG_CREATE:
            // The slot must be empty: a second creation on the same frame would otherwise lose the
            // first state.
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            *hdr->param = (uintptr_t) new CtlFrameListState{hdr->frameId};
            break;
        case FRAME_MSG_DESTROY:
            // The slot is zeroed right after the delete, so a late message meets the assertion in
            // CtlFrameListGet and not freed memory.
            delete CtlFrameListGet(hdr);
            *hdr->param = 0;
            break;
        default: CtlFrameListOnMsg(hdr, p1, p2); break;
    }
}

// --- Senders -------------------------------------------------------------------------------

uint32_t CtlFrameListAddItem(uint32_t frameId, uint32_t style, uint32_t itemCode, FrameProc frameProc,
                             void* createParam) {
    CtlFrameListAddMsg msg = {style, itemCode, frameProc, createParam};
    // Stays 0 when the frame does not answer the message. The structs of these senders live on the
    // stack, so the handler may use them only during the call.
    uint32_t item = 0;
    FrameSendMsg(frameId, CTL_FRAME_LIST_MSG_ADD_ITEM, &msg, &item);
    return item;
}

void CtlFrameListGetItem(uint32_t frameId, uint32_t relation, uint32_t siblingCode, uint32_t* outFrameId,
                         uint32_t* outCode) {
    // Either out may be null. An out that is given is preset by the caller, since nothing writes
    // it if the frame does not know the message.
    CtlFrameListGetMsg msg = {relation, siblingCode, outFrameId, outCode};
    FrameSendMsg(frameId, CTL_FRAME_LIST_MSG_GET_ITEM, &msg, nullptr);
}

void CtlFrameListGetShownItem(uint32_t frameId, uint32_t relation, uint32_t siblingCode, uint32_t* outFrameId,
                              uint32_t* outCode) {
    // The same struct as for CtlFrameListGetItem; the message id alone decides that hidden items
    // are stepped over.
    CtlFrameListGetMsg msg = {relation, siblingCode, outFrameId, outCode};
    FrameSendMsg(frameId, CTL_FRAME_LIST_MSG_GET_SHOWN, &msg, nullptr);
}

uint32_t CtlFrameListGetItemFrameId(uint32_t frameId, uint32_t itemCode) {
    uint32_t item = 0;
    FrameSendMsg(frameId, CTL_FRAME_LIST_MSG_GET_FRAME_ID, (void*)(uintptr_t)itemCode, &item);
    return item;
}

void CtlFrameListGetItemRect(uint32_t frameId, uint32_t itemCode, MathRect* itemRect) {
    ASSERT_TEXT(itemRect, "itemRect");
    *itemRect = {0.0f, 0.0f, 0.0f, 0.0f};
    FrameSendMsg(frameId, CTL_FRAME_LIST_MSG_GET_RECT, (void*)(uintptr_t)itemCode, itemRect);
}

uint32_t CtlFrameListIsEmpty(uint32_t frameId) {
    // A frame that does not answer counts as not empty.
    uint32_t empty = 0;
    FrameSendMsg(frameId, CTL_FRAME_LIST_MSG_IS_EMPTY, nullptr, &empty);
    return empty;
}

uint32_t CtlFrameListIsItemShown(uint32_t frameId, uint32_t itemCode) {
    uint32_t shown = 0;
    FrameSendMsg(frameId, CTL_FRAME_LIST_MSG_IS_SHOWN, (void*)(uintptr_t)itemCode, &shown);
    return shown;
}

void CtlFrameListMoveItem(uint32_t frameId, uint32_t itemCode, uint32_t relation, uint32_t siblingCode) {
    // siblingCode is read only for AFTER and BEFORE; with FIRST and LAST its value does not
    // matter.
    CtlFrameListMoveMsg msg = {itemCode, relation, siblingCode};
    FrameSendMsg(frameId, CTL_FRAME_LIST_MSG_MOVE_ITEM, &msg, nullptr);
}

void CtlFrameListSort(uint32_t frameId) { FrameSendMsg(frameId, CTL_FRAME_LIST_MSG_SORT, nullptr, nullptr); }

void CtlFrameListSetLayoutProc(uint32_t frameId, CtlFrameListItemsProc measureProc) {
    // Sets the measuring callback alone. The placement of the items stays as it was, so a custom
    // layout needs its placement procedure set as well.
    FrameSendMsg(frameId, CTL_FRAME_LIST_MSG_SET_MEASURE_PROC, (void*)measureProc, nullptr);
}

void CtlFrameListSetSortHandler(uint32_t frameId, CtlFrameListSortProc sortProc) {
    FrameSendMsg(frameId, CTL_FRAME_LIST_MSG_SET_SORT_HANDLER, (void*)sortProc, nullptr);
}

void CtlFrameListShowItem(uint32_t frameId, uint32_t itemCode, bool show) {
    // The flag travels as a full 32-bit word, and the handler takes any nonzero value as "show".
    CtlFrameListShowMsg msg = {itemCode, show ? 1u : 0u};
    FrameSendMsg(frameId, CTL_FRAME_LIST_MSG_SHOW_ITEM, &msg, nullptr);
}

void CtlFrameListClearSelection(uint32_t frameId) {
    FrameSendMsg(frameId, CTL_FRAME_LIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
}

uint32_t CtlFrameListGetSelection(uint32_t frameId, uint32_t* selectedCode) {
    ASSERT_TEXT(selectedCode, "selectedCode");
    // Preset to "nothing selected", which is the result when the frame is a plain list.
    CtlFrameListSelection selection = {0, 0};
    FrameSendMsg(frameId, CTL_FRAME_LIST_MSG_GET_SELECTION, nullptr, &selection);
    *selectedCode = selection.selectedCode;
    // The code means something only when this is nonzero, since 0 can be a valid item code.
    return selection.hasSelection;
}

void CtlFrameListSelect(uint32_t frameId, uint32_t itemCode) {
    FrameSendMsg(frameId, CTL_FRAME_LIST_MSG_SELECT, (void*)(uintptr_t)itemCode, nullptr);
}
