// The drop-down list: a box showing the selected item of a list of texts; a press opens a
// popup multi-column list (child CTL_LIST) below the box, or above it when there is no
// room below, and choosing a row selects that item. Items carry a value and may be added
// as ones that cannot be chosen: those are shown but never selected by the popup, the
// arrow keys or typing. With CTL_STYLE_TAB_STOP the box also takes the keyboard: arrows
// move the selection, typing selects the first item that starts with the typed text (the
// typed text is forgotten after a second without a key). Item texts are coded texts,
// resolved by the frame; a sort function keeps the items sorted by their display texts.
// The drop list owns its items and the popup. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The class procedure; its create parameter is null or a CtlDropListCreate*. Its base is
// CtlDefProc.
void CtlDropListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The popup list's default class (base CtlListProc): a black background behind the rows.
void CtlDropListPopupProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Stacked on the popup list: the row under the pointer becomes the list's selection.
void CtlDropListPopupTrackProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Nonzero when item A must come after item B; the texts are the display texts.
typedef int (*CtlDropListSortFunc)(const char16_t* textA, uint32_t valueA, const char16_t* textB, uint32_t valueB);

// --- Senders -----------------------------------------------------------------------------------
// CtlDropListClear (CtlSend.h) closes the popup and removes every item. The shared senders
// CtlSendMsg96 (select an index without notifying; -1 selects the last item) and
// CtlSendMsg97 (a CtlDropListSortFunc, or 0 to stop sorting) serve the drop list too.

// text ("text") is a coded text, copied.
void CtlDropListAddItem(uint32_t frameId, const char16_t* text, uint32_t value);
void CtlDropListAddDisabledItem(uint32_t frameId, const char16_t* text, uint32_t value);
uint32_t CtlDropListGetCount(uint32_t frameId);
int32_t CtlDropListGetSelection(uint32_t frameId);  // -1 for none
// The display text of item index (empty while unresolved), at most capacity - 1
// characters, terminated.
void CtlDropListGetItemText(uint32_t frameId, uint32_t index, uint32_t capacity, char16_t* buffer);
uint32_t CtlDropListGetItemValue(uint32_t frameId, uint32_t index);  // index must exist
void CtlDropListSetItemValue(uint32_t frameId, uint32_t index, uint32_t value);  // -1: the last item
void CtlDropListOpen(uint32_t frameId);
bool CtlDropListIsOpen(uint32_t frameId);
void CtlDropListSetListHeight(uint32_t frameId, float height);  // the popup's maximum height

// --- Numbers -------------------------------------------------------------------------------

constexpr uint32_t CTL_LIST = 0;  // the popup list's child code
// The popup's rows are laid out on one line.
constexpr uint32_t CTL_DROP_LIST_STYLE_TEXT_FLAG = 0x2000;

// Creation record: strings points to terminated texts one after another, ended by an empty
// one; each becomes an item (value 0) and the first is selected.
struct CtlDropListCreate {
    const char16_t* strings;
};

// What the drop list asks of its class stack before opening and placing the popup
// (zero-filled first): the popup's class (null: CtlDropListPopupProc) and its placement.
struct CtlDropListPopupConfig {
    FrameProc listProc;
    float xInset;
    float widthAdjust;
    float offsetBelow;
    float offsetAbove;
};

struct CtlDropListAddMsg {
    const char16_t* text;
    uint32_t value;
};
struct CtlDropListTextMsg {
    uint32_t index;
    uint32_t capacity;
    char16_t* buffer;
};
struct CtlDropListValueMsg {
    uint32_t index;
    uint32_t value;
};

enum : uint32_t {
    CTL_DROP_LIST_MSG_ADD = 85,            // const CtlDropListAddMsg*, -
    CTL_DROP_LIST_MSG_ADD_DISABLED = 86,   // const CtlDropListAddMsg*, -
    CTL_DROP_LIST_MSG_CLEAR = 87,          // -, -
    CTL_DROP_LIST_MSG_CLOSE = 88,          // -, -
    CTL_DROP_LIST_MSG_GET_COUNT = 89,      // uint32_t*, -
    CTL_DROP_LIST_MSG_POPUP_CONFIG = 90,   // asked of itself: -, CtlDropListPopupConfig*
    CTL_DROP_LIST_MSG_GET_SELECTION = 91,  // int32_t*, -
    CTL_DROP_LIST_MSG_GET_TEXT = 92,       // CtlDropListTextMsg*, -
    CTL_DROP_LIST_MSG_GET_VALUE = 93,      // CtlDropListValueMsg* (value out), -
    CTL_DROP_LIST_MSG_OPEN = 94,           // -, -
    CTL_DROP_LIST_MSG_SET_HEIGHT = 95,     // const float*, -
    CTL_DROP_LIST_MSG_SELECT = 96,         // index or -1, -
    CTL_DROP_LIST_MSG_SET_SORT = 97,       // CtlDropListSortFunc or null, -
    CTL_DROP_LIST_MSG_SET_VALUE = 98,      // const CtlDropListValueMsg*, -
    // Sent to itself to draw the selected item's text (const FrameTextLayoutRecord*).
    CTL_DROP_LIST_MSG_DRAW_TEXT = 99,
};

// Notifications to the parent.
enum : uint32_t {
    CTL_DROP_LIST_NOTIFY_SELECTION = 7,  // the new index: the user chose an item
    CTL_DROP_LIST_NOTIFY_CLOSED = 8,     // the popup is going
    CTL_DROP_LIST_NOTIFY_OPENED = 9,     // the user opened the popup
};
