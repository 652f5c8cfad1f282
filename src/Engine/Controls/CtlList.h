// The multi-column list: a table control that shows rows of fields in fixed columns, with
// an optional header row, its own vertical scroll bar (child 0), one selected row, hover
// and drag tracking, and per field a text, icons, a colour, a user word and opaque data.
// It draws every field itself, or with CTL_LIST_STYLE_OWNER_DRAW asks its parent to draw
// and measure each one. The list owns its rows, fields, texts, models and its duplicate of
// the image list. Texts are coded texts: a field shows a placeholder line until its display
// text is resolved. Interactive thread only; misuse is a fatal assertion.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Gr/GrModel.h"

struct CtlListItem;

// The class procedure; its create parameter is null (one column) or a CtlListCreate*. Its
// base is CtlDefProc.
void CtlListProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- Senders -----------------------------------------------------------------------------------
// Rows are numbered from 0 (the header row with CTL_LIST_STYLE_HEADER); CTL_LIST_INDEX_NULL
// means none, or the selected row where a call says so.

// Inserts a row from one record per column (records beyond the list's columns are not
// read); each record gets its index and column written back. Without FIELD_INDEX, or with
// an index at or beyond the row count, the row is appended.
void CtlListInsertRow(uint32_t frameId, CtlListItem* items);
void CtlListClear(uint32_t frameId);                   // every row but the header row
void CtlListDeleteRow(uint32_t frameId, uint32_t row);  // CTL_LIST_INDEX_NULL: the selected row
// Drops the cached size and models of one field, of a row (column NULL), of a column (row
// NULL) or of every field (both NULL), and redraws.
void CtlListInvalidateField(uint32_t frameId, uint32_t row, uint32_t column);
// The first data row whose fields named by pattern's mask equal the pattern, at its column;
// CTL_LIST_INDEX_NULL when none. pattern->index is written too.
uint32_t CtlListFindRow(uint32_t frameId, CtlListItem* pattern);
// The field under a point of the list's client space; row and column both NULL for none.
void CtlListHitTest(uint32_t frameId, float x, float y, uint32_t* row, uint32_t* column);
// Reads the fields named by item's mask of row item->index (NULL: the selected row) at
// item->column; item->index becomes NULL when the row does not exist.
void CtlListGetField(uint32_t frameId, CtlListItem* item);
void CtlListSetField(uint32_t frameId, const CtlListItem* item);
uint32_t CtlListGetCount(uint32_t frameId);  // header row included
uint32_t CtlListGetTopRow(uint32_t frameId);
uint32_t CtlListGetSelection(uint32_t frameId);  // CTL_LIST_INDEX_NULL for none
// Selects without notifying; NULL clears. A row that is not selectable selects none.
void CtlListSetSelection(uint32_t frameId, uint32_t row);
void CtlListSetTopRow(uint32_t frameId, uint32_t row);  // clamped to the scrollable range
void CtlListMoveRow(uint32_t frameId, uint32_t srcIndex, uint32_t dstIndex);
// The list keeps its own duplicate of the image list (null: no icons).
void CtlListSetImageList(uint32_t frameId, HFrameImageList list);
void CtlListSetScrollProc(uint32_t frameId, FrameProc proc);  // stacked on the scroll bar
// Notify the parent as a click (CTL_LIST_NOTIFY_CLICK) or a context click
// (CTL_LIST_NOTIFY_CONTEXT) on the row (NULL: the selected row) at a point of the list's
// client space; nothing when the row does not exist.
void CtlListClick(uint32_t frameId, uint32_t row, float x, float y);
void CtlListContextClick(uint32_t frameId, uint32_t row, float x, float y);

// --- Numbers -------------------------------------------------------------------------------

constexpr uint32_t CTL_LIST_INDEX_HEADER = 0;
constexpr uint32_t CTL_LIST_INDEX_NULL = 0xFFFFFFFFu;

// Styles of the list frame.
constexpr uint32_t CTL_LIST_STYLE_HEADER = 0x2000;  // row 0 is a header: fixed at the top, never scrolled, deleted or moved
constexpr uint32_t CTL_LIST_STYLE_SCROLL_LEFT = 0x4000;    // the scroll bar along the left edge
constexpr uint32_t CTL_LIST_STYLE_NO_SELECT = 0x8000;      // the selection never changes
constexpr uint32_t CTL_LIST_STYLE_ORIGIN_BOTTOM = 0x10000; // rows stack from the bottom; not with the header
constexpr uint32_t CTL_LIST_STYLE_OWNER_DRAW = 0x20000;    // the parent draws and measures the fields
constexpr uint32_t CTL_LIST_STYLE_SCROLL_ALWAYS = 0x40000; // the scroll bar shows even when every row fits

// Bits of a field's style word. A row whose first field has HEADER cannot be selected.
constexpr uint32_t CTL_LIST_ITEM_STYLE_HEADER = 0x1;
constexpr uint32_t CTL_LIST_ITEM_STYLE_TEXT_FLAG = 0x2;  // the text is laid out on one line

// The record of inserting, finding, reading and setting fields. Pointers are the caller's
// and are read (or, reading a field, written) only during the call.
struct CtlListItem {
    static constexpr uint32_t FIELD_DATA = 0x1;
    static constexpr uint32_t FIELD_STYLE = 0x2;
    static constexpr uint32_t FIELD_IMAGES = 0x4;
    static constexpr uint32_t FIELD_INDEX = 0x8;
    static constexpr uint32_t FIELD_USER = 0x10;
    static constexpr uint32_t FIELD_TEXT = 0x20;
    static constexpr uint32_t FIELD_COLOR = 0x40;  // colour and format together

    uint32_t fieldMask;
    uint32_t dataBytes;  // data's size; fixed when the field is created
    void* data;
    uint32_t style;       // CTL_LIST_ITEM_STYLE_*
    uint32_t imageCount;  // fixed when the field is created
    uint32_t* images;     // imageCount indexes into the image list
    uint32_t index;       // the row
    uint32_t column;      // taken as 0 when the list has fewer than two columns
    uint32_t user;
    uint32_t textCapacity;  // characters at textOut, for reading (terminator included)
    union {
        const char16_t* text;  // inserting, finding, setting: terminated
        char16_t* textOut;     // reading
    };
    uint32_t color;  // ARGB; with FIELD_COLOR the text is drawn in it directly
    uint32_t format; // FRAME_TEXT_* layout flags with FIELD_COLOR
};

// The creation record: columns (at least 1), columns - 1 width fractions (the last column
// gets what is left of 1.0; null with one column) and, with CTL_LIST_STYLE_HEADER, one
// header record per column.
struct CtlListCreate {
    uint32_t columns;
    const float* widths;
    CtlListItem* headerItems;
};

// What the list asks of its own class stack (CTL_LIST_MSG_METRICS, zero-filled first): a
// procedure to stack on the scroll bar or null, then borders and gaps in frame units.
struct CtlListMetrics {
    FrameProc scrollProc;
    float leftBorder;
    float bottomBorder;
    float rightBorder;
    float topBorder;
    float rowGap;
    float columnGap;
};

// p1 of CTL_LIST_MSG_HIT_TEST.
struct CtlListHit {
    float x, y;
    uint32_t row;     // out, NULL for none
    uint32_t column;  // out, NULL for none
};

// p1 of CTL_LIST_MSG_CLICK and CTL_LIST_MSG_CONTEXT.
struct CtlListPointMsg {
    uint32_t row;  // NULL: the selected row
    uint32_t word;
    float x, y;
};

// p1 of CTL_LIST_MSG_MOVE.
struct CtlListMove {
    uint32_t srcIndex;
    uint32_t dstIndex;
};

enum : uint32_t {
    CTL_LIST_MSG_INSERT = 85,          // CtlListItem[columns], -
    CTL_LIST_MSG_CLEAR = 86,           // -, -
    CTL_LIST_MSG_DELETE = 87,          // row (NULL: the selection), -
    CTL_LIST_MSG_INVALIDATE = 88,      // const CtlMsgPair* {row, column}, -
    CTL_LIST_MSG_FIND = 89,            // CtlListItem* pattern (index written), -
    CTL_LIST_MSG_HIT_TEST = 90,        // CtlListHit*, -
    CTL_LIST_MSG_GET_FIELD = 91,       // CtlListItem*, -
    CTL_LIST_MSG_GET_COUNT = 92,       // uint32_t*, -
    CTL_LIST_MSG_METRICS = 93,         // asked of itself: -, CtlListMetrics*
    CTL_LIST_MSG_GET_TOP = 94,         // uint32_t*, -
    CTL_LIST_MSG_GET_SELECTION = 95,   // uint32_t*, -
    CTL_LIST_MSG_CLICK = 96,           // const CtlListPointMsg*, -
    CTL_LIST_MSG_MOVE = 97,            // const CtlListMove*, -
    CTL_LIST_MSG_CONTEXT = 98,         // const CtlListPointMsg*, -
    CTL_LIST_MSG_SET_IMAGE_LIST = 99,  // HFrameImageList or null, -
    CTL_LIST_MSG_SET_FIELD = 100,      // const CtlListItem*, -
    CTL_LIST_MSG_SET_TOP = 101,        // row, -
    CTL_LIST_MSG_SET_SCROLL_PROC = 102,  // FrameProc, -
    CTL_LIST_MSG_SET_SELECTION = 103,  // row or NULL, - (no notification)
    // Sent to itself to lay a field's text out (const FrameTextLayoutRecord*), so that a
    // class stacked above can draw it differently: normal, header, selected row.
    CTL_LIST_MSG_DRAW_TEXT = 104,
    CTL_LIST_MSG_DRAW_HEADER_TEXT = 105,
    CTL_LIST_MSG_DRAW_SELECTED_TEXT = 106,
};

// Notifications to the parent. Points are the pointer mapped to the parent's client space.
enum : uint32_t {
    CTL_LIST_NOTIFY_DOUBLE_CLICK = 7,   // const CtlListPointNotify*
    CTL_LIST_NOTIFY_ROW_DELETED = 8,    // row (before its fields are freed)
    CTL_LIST_NOTIFY_PRESS = 9,          // const CtlListPressNotify*
    CTL_LIST_NOTIFY_DRAW_FIELD = 10,    // CtlListDrawFieldNotify* (owner-drawn)
    CTL_LIST_NOTIFY_CLICK = 11,         // const CtlListPointNotify* (column 0)
    CTL_LIST_NOTIFY_MEASURE_FIELD = 12, // CtlListMeasureFieldNotify* (owner-drawn)
    CTL_LIST_NOTIFY_DRAG_END = 13,      // const CtlListDragNotify*
    CTL_LIST_NOTIFY_DRAG_MOVE = 14,     // const CtlListDragNotify*
    CTL_LIST_NOTIFY_DROP = 15,          // const CtlListDragNotify*
    CTL_LIST_NOTIFY_DRAG_OVER = 16,     // const CtlListDragNotify* (answer through drag->resultOut)
    CTL_LIST_NOTIFY_CONTEXT = 17,       // const CtlListPointNotify* (column 0)
    CTL_LIST_NOTIFY_SELECTION = 18,     // the selected row or NULL
    CTL_LIST_NOTIFY_HOVER_ENTER = 19,   // const CtlListHoverNotify*
    CTL_LIST_NOTIFY_HOVER_LEAVE = 20,   // const CtlListHoverNotify* of the field left
};

struct CtlListPointNotify {
    uint32_t row;
    uint32_t column;
    float x, y;
};

struct CtlListPressNotify {
    uint32_t row;
    uint32_t column;
    uint32_t user;     // the field's user word
    float x, y;
    float dx, dy;      // the pointer less the field's origin
    float width;       // the column's width
    float height;      // the row's height
    uint32_t buttonState;
    uint32_t modifiers;
};

// The parent adds the field's content to the list (FrameContentAdd* on the list frame)
// inside rect and appends its references to models, which the list closes when it redraws.
// Content models carry no translation of their own, so rect is already placed at the
// field's origin: {origin, origin + {column width, row height}}.
struct CtlListDrawFieldNotify {
    uint32_t row;
    uint32_t column;
    MathRect rect;
    float originX, originY;
    Array<HGrModel>* models;
};

// The parent writes the field's size (zeroed first).
struct CtlListMeasureFieldNotify {
    uint32_t row;
    uint32_t column;
    float maxW, maxH;
    MathVec2* size;
};

// Without a row under the point, row is NULL and the words after it are 0.
struct CtlListDragNotify {
    uint32_t row;
    uint32_t user;  // of the row's first field
    float x, y;
    float dx, dy;   // the pointer less the first field's origin
    const FrameDragMsg* drag;
};

struct CtlListHoverNotify {
    uint32_t row;
    uint32_t column;
    uint32_t user;
    float x, y;
    float dx, dy;
};
