// The frame list: a control whose items are ordinary child frames, each made by the list
// with the caller's procedure and an item code (the item's child code, chosen by the
// caller and never checked for uniqueness). The list's order is the child order of the
// frame tree. By default the items are stacked edge to edge from the top of the client area
// (the list neither clips nor scrolls); callbacks may place and measure them instead. A
// sort handler keeps the list sorted. Every extended notification of an item reaches the
// list's parent as CTL_FRAME_LIST_NOTIFY_ITEM.
//
// The selectable list (CtlFrameListSelectProc) stacks on the list and keeps at most one
// item selected. Its items take part by a small contract (the selectable text fulfils it):
// the list sends an item message 86 when it becomes selected and 85 when it loses the
// selection; an item notifies 8 to ask to be selected and 7 when, while selected, it can no
// longer be. The selection follows items removed through the list (85, 87), hidden through
// it (100) and items destroyed directly with FrameDestroy.
//
// Misuse (an item code without an item, a missing sibling, a relation outside 0 to 3, a
// missing required out pointer, sorting without a handler, selecting a hidden item) is a
// fatal assertion; queries that find nothing answer frame id 0 and code 0. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"

// The list. It names no base class and passes nothing on.
void CtlFrameListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The selectable list; its base is CtlFrameListProc.
void CtlFrameListSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Placement and measuring callbacks. items: the frame ids the list would place, in list
// order (built for the call; read only). args: for placement the FrameSizedMsg, for
// measuring the FrameMeasureMsg, whose result the callback must write.
typedef void (*CtlFrameListItemsProc)(const Array<uint32_t>* items, void* args);
// Nonzero when item A must come after item B; zero when A may stay before B (equal items
// keep their order). It gets frame ids, not item codes.
typedef uint32_t (*CtlFrameListSortProc)(uint32_t itemFrameIdA, uint32_t itemFrameIdB);

// Styles of the list frame.
constexpr uint32_t CTL_FRAME_LIST_STYLE_LAYOUT_HIDDEN = 0x2000;    // hidden items keep their space
constexpr uint32_t CTL_FRAME_LIST_STYLE_FIT_WIDTH = 0x4000;        // measures as wide as the widest item
constexpr uint32_t CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR = 0x8000; // a lost selection moves to a neighbour
constexpr uint32_t CTL_FRAME_LIST_STYLE_AUTO_SELECT = 0x10000;     // the first item added is selected

// The style bits every item gets besides the caller's: its wanted size reaches the list.
constexpr uint32_t CTL_FRAME_LIST_ITEM_STYLE = 0x300;

// Relations of the neighbour queries and of moving an item.
enum : uint32_t {
    CTL_FRAME_LIST_AFTER = 0,   // after the sibling
    CTL_FRAME_LIST_BEFORE = 1,  // before the sibling
    CTL_FRAME_LIST_FIRST = 2,
    CTL_FRAME_LIST_LAST = 3,
};

// Messages (p1, p2).
enum : uint32_t {
    CTL_FRAME_LIST_MSG_CLEAR = 85,          // -, -: destroys every item
    CTL_FRAME_LIST_MSG_ADD_ITEM = 86,       // const CtlFrameListAddMsg*, uint32_t* new item frame id
    CTL_FRAME_LIST_MSG_REMOVE_ITEM = 87,    // item code, -
    CTL_FRAME_LIST_MSG_GET_ITEM = 88,       // CtlFrameListGetMsg*, -
    CTL_FRAME_LIST_MSG_GET_SHOWN = 89,      // CtlFrameListGetMsg*, -
    CTL_FRAME_LIST_MSG_GET_FRAME_ID = 90,   // item code, uint32_t* (required)
    CTL_FRAME_LIST_MSG_GET_RECT = 91,       // item code, MathRect* in root space (required)
    CTL_FRAME_LIST_MSG_IS_EMPTY = 92,       // -, uint32_t* (required)
    CTL_FRAME_LIST_MSG_IS_SHOWN = 93,       // item code, uint32_t* (required)
    CTL_FRAME_LIST_MSG_MOVE_ITEM = 94,      // const CtlFrameListMoveMsg*, -
    CTL_FRAME_LIST_MSG_SORT = 95,           // -, -
    CTL_FRAME_LIST_MSG_RESORT_ITEM = 96,    // item code, -
    CTL_FRAME_LIST_MSG_SET_PLACE_PROC = 97, // CtlFrameListItemsProc or null, -
    CTL_FRAME_LIST_MSG_SET_MEASURE_PROC = 98,  // CtlFrameListItemsProc or null, -
    CTL_FRAME_LIST_MSG_SET_SORT_HANDLER = 99,  // CtlFrameListSortProc or null, -
    CTL_FRAME_LIST_MSG_SHOW_ITEM = 100,     // const CtlFrameListShowMsg*, -
    // The selectable list's own.
    CTL_FRAME_LIST_MSG_CLEAR_SELECTION = 101,  // -, -
    CTL_FRAME_LIST_MSG_GET_SELECTION = 102,    // -, CtlFrameListSelection* (required)
    CTL_FRAME_LIST_MSG_SELECT = 103,           // item code, -
};

// Notifications to the parent.
enum : uint32_t {
    CTL_FRAME_LIST_NOTIFY_ITEM = 7,        // p1 const FrameNotifyMsg*: the item's notification
    CTL_FRAME_LIST_NOTIFY_DESELECTED = 8,  // p1 the code of the item that lost the selection
    CTL_FRAME_LIST_NOTIFY_SELECTED = 9,    // p1 the code of the newly selected item
};

// The contract with the items of a selectable list: messages the list sends an item, and
// notifications an item sends the list.
enum : uint32_t {
    CTL_FRAME_LIST_ITEM_MSG_DESELECT = 85,  // -, -: the item lost the selection
    CTL_FRAME_LIST_ITEM_MSG_SELECT = 86,    // -, -: the item became selected
    CTL_FRAME_LIST_ITEM_NOTIFY_LOST = 7,    // the selected item can no longer be selected
    CTL_FRAME_LIST_ITEM_NOTIFY_SELECT = 8,  // the item asks to be selected
};

struct CtlFrameListAddMsg {
    uint32_t style;
    uint32_t itemCode;
    FrameProc frameProc;
    void* createParam;
};

// The outs are written only when given.
struct CtlFrameListGetMsg {
    uint32_t relation;
    uint32_t siblingCode;
    uint32_t* outFrameId;
    uint32_t* outCode;
};

struct CtlFrameListMoveMsg {
    uint32_t itemCode;
    uint32_t relation;
    uint32_t siblingCode;
};

struct CtlFrameListShowMsg {
    uint32_t itemCode;
    uint32_t show;
};

struct CtlFrameListSelection {
    uint32_t hasSelection;
    uint32_t selectedCode;
};

// --- Senders -------------------------------------------------------------------------------
// Clearing goes through CtlSendMsg85, removing one item through VnQuantitySetMax (87),
// re-sorting one item through CtlSendMsg96 and the placement callback through CtlSendMsg97
// (CtlSend.h).

// Creates the item (style | CTL_FRAME_LIST_ITEM_STYLE) at the end, or in its sorted place
// when the list has a sort handler; returns its frame id.
uint32_t CtlFrameListAddItem(uint32_t frameId, uint32_t style, uint32_t itemCode, FrameProc frameProc,
                             void* createParam);
void CtlFrameListGetItem(uint32_t frameId, uint32_t relation, uint32_t siblingCode, uint32_t* outFrameId,
                         uint32_t* outCode);
// As CtlFrameListGetItem, stepping over hidden items.
void CtlFrameListGetShownItem(uint32_t frameId, uint32_t relation, uint32_t siblingCode, uint32_t* outFrameId,
                              uint32_t* outCode);
uint32_t CtlFrameListGetItemFrameId(uint32_t frameId, uint32_t itemCode);  // 0: none
// The item's rect in root space. Fatal: a null rect ("itemRect").
void CtlFrameListGetItemRect(uint32_t frameId, uint32_t itemCode, MathRect* itemRect);
uint32_t CtlFrameListIsEmpty(uint32_t frameId);  // hidden items count
uint32_t CtlFrameListIsItemShown(uint32_t frameId, uint32_t itemCode);
// Moves the item in list order; no sort is applied.
void CtlFrameListMoveItem(uint32_t frameId, uint32_t itemCode, uint32_t relation, uint32_t siblingCode);
// With a sort handler: a stable full sort. Without one: nothing.
void CtlFrameListSort(uint32_t frameId);
void CtlFrameListSetLayoutProc(uint32_t frameId, CtlFrameListItemsProc measureProc);
// A new non-null handler sorts the list at once; the same one again does nothing.
void CtlFrameListSetSortHandler(uint32_t frameId, CtlFrameListSortProc sortProc);
void CtlFrameListShowItem(uint32_t frameId, uint32_t itemCode, bool show);

void CtlFrameListClearSelection(uint32_t frameId);
// Whether an item is selected; its code in *selectedCode (fatal when null: "selectedCode").
uint32_t CtlFrameListGetSelection(uint32_t frameId, uint32_t* selectedCode);
void CtlFrameListSelect(uint32_t frameId, uint32_t itemCode);
