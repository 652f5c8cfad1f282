// The selectable frame list: one selected item at most, kept through removals, hiding and
// direct destruction of items.

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlFrameListInternal.h"
#include "Engine/Frame/FrameTree.h"

using namespace ICtlFrameList;

namespace {

struct CtlFrameListSelectState {
    uint32_t frameId;
    uint32_t hasSelection = 0;
    uint32_t selectedCode = 0;
};

CtlFrameListSelectState* CtlSelectGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "ptr");
    return (CtlFrameListSelectState*)*hdr->param;
}

// Every step below may send messages to items and notifications to the parent, which may
// destroy the list and with it the state: after each one the list is checked again.

void CtlSelectClear(CtlFrameListSelectState* state) {
    if (!state->hasSelection) return;
    const uint32_t list = state->frameId;
    const uint32_t code = state->selectedCode;
    state->hasSelection = 0;
    FrameSendMsg(CtlFrameListItem(list, code), CTL_FRAME_LIST_ITEM_MSG_DESELECT, nullptr, nullptr);
    if (FrameIsValid(list)) FrameNotifyParent(list, CTL_FRAME_LIST_NOTIFY_DESELECTED, (void*)(uintptr_t)code, nullptr);
}

void CtlSelectItem(CtlFrameListSelectState* state, uint32_t code) {
    if (state->hasSelection && state->selectedCode == code) return;
    const uint32_t list = state->frameId;
    CtlSelectClear(state);
    if (!FrameIsValid(list)) return;
    state->hasSelection = 1;
    state->selectedCode = code;
    const uint32_t item = CtlFrameListItem(list, code);
    ASSERT_TEXT(FrameIsShown(item), "FrameIsShown(itemFrameId)");
    FrameSendMsg(item, CTL_FRAME_LIST_ITEM_MSG_SELECT, nullptr, nullptr);
    if (FrameIsValid(list)) FrameNotifyParent(list, CTL_FRAME_LIST_NOTIFY_SELECTED, (void*)(uintptr_t)code, nullptr);
}

uint32_t CtlSelectedItem(const CtlFrameListSelectState* state) {
    return state->hasSelection ? FrameGetChild(state->frameId, state->selectedCode) : 0;
}

// A neighbour that can take the selection: shown, and not on its way out itself.
uint32_t CtlSelectNeighbour(uint32_t list, uint32_t from, uint32_t relation) {
    uint32_t c = FrameGetRelated(list, relation, from);
    while (c && (!FrameIsShown(c) || FrameIsDestroying(c))) c = FrameGetRelated(list, relation, c);
    return c;
}

// The selected item is about to go (removed, hidden, destroyed) or can no longer be
// selected: the selection is cleared or, with SELECT_NEIGHBOUR, moves to the next shown
// item, else to the previous one. The item still counts as shown while neighbours are
// searched.
void CtlSelectLose(CtlFrameListSelectState* state) {
    if (!state->hasSelection) return;
    const uint32_t list = state->frameId;
    uint32_t neighbour = 0;
    if (FrameTestStyles(list, CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR)) {
        const uint32_t item = CtlFrameListItem(list, state->selectedCode);
        neighbour = CtlSelectNeighbour(list, item, FRAME_RELATION_CHILD_NEXT);
        if (!neighbour) neighbour = CtlSelectNeighbour(list, item, FRAME_RELATION_CHILD_PREV);
    }
    if (neighbour) CtlSelectItem(state, FrameGetChildCode(neighbour));
    else CtlSelectClear(state);
}

// True when the notification is consumed.
bool CtlSelectOnNotify(CtlFrameListSelectState* state, const FrameNotifyMsg* n) {
    const uint32_t list = state->frameId;
    const bool fromSelected = n->frameId == CtlSelectedItem(state);
    switch (n->notifyId) {
        case FRAME_NOTIFY_DESTROYING:
            // An item destroyed directly, not through the list's messages: the selection
            // must not keep naming it. A list that is going itself tells no one.
            if (!fromSelected) return false;
            if (FrameIsDestroying(list)) state->hasSelection = 0;
            else CtlSelectLose(state);
            return false;
        case CTL_FRAME_LIST_ITEM_NOTIFY_SELECT:
            CtlSelectItem(state, n->childCode);
            return true;
        case CTL_FRAME_LIST_ITEM_NOTIFY_LOST:  // consumed from any item
            if (fromSelected) CtlSelectLose(state);
            return true;
        default: return false;
    }
}

// True when the message is consumed.
bool CtlSelectOnMsg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlFrameListSelectState* state = CtlSelectGet(hdr);
    const uint32_t list = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_NOTIFY: return CtlSelectOnNotify(state, (const FrameNotifyMsg*)p1);
        case CTL_FRAME_LIST_MSG_CLEAR: CtlSelectClear(state); return !FrameIsValid(list);
        case CTL_FRAME_LIST_MSG_ADD_ITEM: {
            FrameDefProc(hdr, p1, p2);
            if (!FrameIsValid(list) || !FrameTestStyles(list, CTL_FRAME_LIST_STYLE_AUTO_SELECT)) return true;
            const uint32_t first = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0);
            if (first && first == FrameGetRelated(list, FRAME_RELATION_CHILD_LAST, 0))
                CtlSelectItem(state, ((const CtlFrameListAddMsg*)p1)->itemCode);
            return true;
        }
        case CTL_FRAME_LIST_MSG_REMOVE_ITEM:
            if (state->hasSelection && state->selectedCode == (uint32_t)(uintptr_t)p1) CtlSelectLose(state);
            return !FrameIsValid(list);
        case CTL_FRAME_LIST_MSG_SHOW_ITEM: {
            const CtlFrameListShowMsg* msg = (const CtlFrameListShowMsg*)p1;
            if (!msg->show && state->hasSelection && state->selectedCode == msg->itemCode) CtlSelectLose(state);
            return !FrameIsValid(list);
        }
        case CTL_FRAME_LIST_MSG_CLEAR_SELECTION: CtlSelectClear(state); return true;
        case CTL_FRAME_LIST_MSG_GET_SELECTION: {
            ASSERT_TEXT(p2, "selection");
            *(CtlFrameListSelection*)p2 = {state->hasSelection, state->selectedCode};
            return true;
        }
        case CTL_FRAME_LIST_MSG_SELECT: CtlSelectItem(state, (uint32_t)(uintptr_t)p1); return true;
        default: return false;
    }
}

}  // namespace

void CtlFrameListSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlFrameListProc; break;
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: break;
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            *hdr->param = (uintptr_t) new CtlFrameListSelectState{hdr->frameId};
            break;
        case FRAME_MSG_DESTROY:
            delete CtlSelectGet(hdr);
            *hdr->param = 0;
            break;
        default:
            if (CtlSelectOnMsg(hdr, p1, p2)) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
