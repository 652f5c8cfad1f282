#include "Engine/Controls/CtlList.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "support/CallLog.h"
#include "support/fakes/FakeTextDecode.h"

using namespace FrameKit;

namespace {

constexpr int PARENT = 0;

// A coded text of one id, shown by the fake text service as "<id>{}".
std::u16string Coded(uint32_t id) { return {(char16_t)(WORD_VALUE_BASE + id), TERM_FINAL}; }

void Send(uint32_t frameId, uint32_t msgId, void* p1) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), msgId, p1, nullptr);
}

// A list under a recording parent that writes the list's notifications as "id:p1 " (the
// row for notifications that carry a record). Frames are placed through the layout pass.
struct ListFixture {
    std::string heard;  // outlives the harness: the list notifies as it is destroyed
    std::u16string texts[64];
    CFrameDriverHarness h;
    uint32_t parent = 0;
    uint32_t list = 0;
    float height = 0.0f;

    ListFixture() {
        h.Frames().On(PARENT, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->frameId != list || n->notifyId < FRAME_NOTIFY_EX) return;
            uint32_t value = (uint32_t)(uintptr_t)n->p1;
            if (n->notifyId != CTL_LIST_NOTIFY_SELECTION && n->notifyId != CTL_LIST_NOTIFY_ROW_DELETED)
                value = *(const uint32_t*)n->p1;  // every record starts with the row
            heard += std::to_string(n->notifyId) + ":" + std::to_string((int32_t)value) + " ";
        });
        parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(PARENT), nullptr, nullptr);
        MathVec2 at = {0, 0}, size = {400, 300};
        FrameSetRect(parent, &at, &size);
    }

    uint32_t Make(uint32_t style, const CtlListCreate* create, float rowsHigh, float width = 200.0f) {
        list = FrameCreate(parent, style, 0, CtlListProc, (void*)create, nullptr);
        height = rowsHigh * FrameGetFontHeight(list);
        MathVec2 at = {0, 0}, size = {width, height};
        FrameSetRect(list, &at, &size);
        return list;
    }
    // Appends a row of `columns` fields with the texts id, id + 1, ...
    void Add(uint32_t id, uint32_t columns = 1, uint32_t style = 0) {
        CtlListItem items[4] = {};
        for (uint32_t c = 0; c < columns; ++c) {
            texts[id + c] = Coded(id + c);
            items[c].fieldMask = CtlListItem::FIELD_TEXT | CtlListItem::FIELD_STYLE | CtlListItem::FIELD_USER;
            items[c].text = texts[id + c].c_str();
            items[c].style = style;
            items[c].user = id + c;
        }
        CtlListInsertRow(list, items);
    }
    void InsertAt(uint32_t row, uint32_t id) {
        texts[id] = Coded(id);
        CtlListItem item = {};
        item.fieldMask = CtlListItem::FIELD_TEXT | CtlListItem::FIELD_INDEX;
        item.text = texts[id].c_str();
        item.index = row;
        CtlListInsertRow(list, &item);
    }
    // Resolves the texts and runs a frame: layout, then drawing.
    void Settle() {
        FakeTextDeliverAll();
        h.Run(16);
        h.Run(16);
    }
    std::string Text(uint32_t row, uint32_t column = 0) {
        char16_t buffer[32];
        CtlListItem item = {};
        item.fieldMask = CtlListItem::FIELD_TEXT;
        item.index = row;
        item.column = column;
        item.textCapacity = 32;
        item.textOut = buffer;
        CtlListGetField(list, &item);
        if (item.index == CTL_LIST_INDEX_NULL) return "-";
        return CallLogUtf8(buffer);
    }
    // The rows' texts in order.
    std::string Rows() {
        std::string out;
        for (uint32_t r = 0; r < CtlListGetCount(list); ++r) out += Text(r) + " ";
        return out;
    }
    std::string Take() {
        std::string out = heard;
        heard.clear();
        return out;
    }
};

}  // namespace

// Inserting, deleting and moving rows carries the selection along without notifying; only
// losing the selected row picks a new one and says so.
TEST(CtlList, RowEditsKeepTheSelectionOnItsRow) {
    ListFixture t;
    t.Make(0, nullptr, 10);
    for (uint32_t id = 1; id <= 5; ++id) t.Add(id);
    t.Settle();
    EXPECT_EQ(t.Rows(), "1{} 2{} 3{} 4{} 5{} ");
    CtlListSetSelection(t.list, 2);
    t.InsertAt(1, 9);
    t.Settle();
    EXPECT_EQ(t.Rows(), "1{} 9{} 2{} 3{} 4{} 5{} ");
    EXPECT_EQ(CtlListGetSelection(t.list), 3u) << "still on 3{}";
    CtlListDeleteRow(t.list, 0);
    EXPECT_EQ(CtlListGetSelection(t.list), 2u);
    EXPECT_EQ(t.Take(), "8:0 ") << "a row above the selection goes quietly";

    CtlListMoveRow(t.list, 2, 4);  // down: 9 2 [3] 4 5 -> 9 2 4 5 3
    EXPECT_EQ(t.Rows(), "9{} 2{} 4{} 5{} 3{} ");
    EXPECT_EQ(CtlListGetSelection(t.list), 4u);
    CtlListMoveRow(t.list, 0, 2);  // the selection is not between: it stays
    EXPECT_EQ(CtlListGetSelection(t.list), 4u);
    CtlListMoveRow(t.list, 3, 1);  // up past nothing selected
    EXPECT_EQ(CtlListGetSelection(t.list), 4u);
    CtlListMoveRow(t.list, 4, 0);
    EXPECT_EQ(CtlListGetSelection(t.list), 0u);
    CtlListMoveRow(t.list, 1, 0);  // another row moved above it pushes it down
    EXPECT_EQ(CtlListGetSelection(t.list), 1u);
    EXPECT_EQ(t.Take(), "");
}

// Deleting the selected row picks the nearest selectable row, looking up first and then
// down, and notifies it (or none).
TEST(CtlList, DeletingTheSelectedRowSelectsTheNearestSelectableOne) {
    ListFixture t;
    t.Make(0, nullptr, 10);
    t.Add(1);
    t.Add(2, 1, CTL_LIST_ITEM_STYLE_HEADER);  // cannot be selected
    t.Add(3);
    t.Add(4);
    t.Settle();
    CtlListSetSelection(t.list, 3);
    CtlListDeleteRow(t.list, CTL_LIST_INDEX_NULL);  // the last row: the one above it
    EXPECT_EQ(CtlListGetSelection(t.list), 2u);
    EXPECT_EQ(t.Take(), "8:3 18:2 ");
    CtlListDeleteRow(t.list, 2);  // row 1 is not selectable: row 0
    EXPECT_EQ(CtlListGetSelection(t.list), 0u);
    EXPECT_EQ(t.Take(), "8:2 18:0 ");
    CtlListSetSelection(t.list, 1);
    EXPECT_EQ(CtlListGetSelection(t.list), CTL_LIST_INDEX_NULL) << "a row that cannot be chosen selects none";
    CtlListSetSelection(t.list, 0);
    CtlListDeleteRow(t.list, 0);  // only the unselectable row is left
    EXPECT_EQ(CtlListGetSelection(t.list), CTL_LIST_INDEX_NULL);
    EXPECT_EQ(t.Take(), "8:0 18:-1 ");
}

// The arrow keys walk the selectable rows and always notify, also when nothing moved.
TEST(CtlList, ArrowKeysSkipRowsThatCannotBeChosen) {
    ListFixture t;
    t.Make(0, nullptr, 10);
    t.Add(1);
    t.Add(2, 1, CTL_LIST_ITEM_STYLE_HEADER);
    t.Add(3);
    t.Settle();
    FrameKeyMsg key = {OS_INPUT_KEY_DOWN, 0, 0};
    for (int i = 0; i < 3; ++i) Send(t.list, FRAME_MSG_KEY_DOWN, &key);
    EXPECT_EQ(t.Take(), "18:0 18:2 18:2 ");
    key.key = OS_INPUT_KEY_UP;
    Send(t.list, FRAME_MSG_KEY_DOWN, &key);
    EXPECT_EQ(t.Take(), "18:0 ");
}

// Rows stack down from the top edge; a point finds its row and column, after scrolling
// too, and nothing outside the fields.
TEST(CtlList, HitTestFindsRowAndColumn) {
    ListFixture t;
    const float widths[2] = {0.25f, 0.25f};
    CtlListCreate create = {3, widths, nullptr};
    t.Make(0, &create, 4.5f);
    for (uint32_t id = 1; id <= 30; id += 3) t.Add(id, 3);
    t.Settle();
    float fh = FrameGetFontHeight(t.list);
    float top = t.height;
    struct HitCase {
        float x, y;
        uint32_t row, column;
    };
    const HitCase cases[] = {
        {5, top - fh * 0.5f, 0, 0},
        {5, top - fh * 1.5f, 1, 0},
        {60, top - fh * 2.5f, 2, 1},
        {120, top - fh * 3.5f, 3, 2},
        {5, top + 1.0f, CTL_LIST_INDEX_NULL, CTL_LIST_INDEX_NULL},   // above the list
        {5, top - fh * 4.2f, CTL_LIST_INDEX_NULL, CTL_LIST_INDEX_NULL},  // below the last whole row
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.y);
        uint32_t row = 0, column = 0;
        CtlListHitTest(t.list, c.x, c.y, &row, &column);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
    }
    CtlListSetTopRow(t.list, 3);
    t.Settle();
    uint32_t row = 0, column = 0;
    CtlListHitTest(t.list, 5, top - fh * 0.5f, &row, &column);
    EXPECT_EQ(row, 3u);
}

// The page size counts the whole rows that fit; the scroll bar learns it, the top row is
// clamped to the last page, and the page steps differ as they do for the scroll bar.
TEST(CtlList, PageSizeBoundsScrolling) {
    ListFixture t;
    t.Make(0, nullptr, 4.5f);
    for (uint32_t id = 1; id <= 10; ++id) t.Add(id);
    t.Settle();
    uint32_t bar = FrameGetChild(t.list, 0);
    EXPECT_EQ(CtlScrollGetSize(bar), 4u);
    EXPECT_TRUE(FrameIsShown(bar));
    CtlListSetTopRow(t.list, 9);
    EXPECT_EQ(CtlListGetTopRow(t.list), 6u) << "10 rows less a page of 4";
    EXPECT_EQ(CtlScrollGetPos(bar), 6u);

    CtlListSetTopRow(t.list, 0);
    t.Settle();
    FrameNotifyMsg n = {bar, 0, CTL_SCROLL_NOTIFY_PAGE_INC, nullptr, nullptr};
    Send(t.list, FRAME_MSG_NOTIFY, &n);
    EXPECT_EQ(CtlListGetTopRow(t.list), 3u) << "forward by visible rows - 1";
    t.Settle();
    n.notifyId = CTL_SCROLL_NOTIFY_PAGE_DEC;
    CtlListSetTopRow(t.list, 6);
    t.Settle();
    Send(t.list, FRAME_MSG_NOTIFY, &n);
    EXPECT_EQ(CtlListGetTopRow(t.list), 1u) << "back by visible rows + 1";

    // Every row fits: one page, no bar.
    CtlListClear(t.list);
    t.Add(1);
    t.Settle();
    EXPECT_FALSE(FrameIsShown(bar));
    EXPECT_EQ(CtlListGetTopRow(t.list), 0u);
}

// A wheel event of several notches still scrolls one row, either way.
TEST(CtlList, OneRowPerWheelEvent) {
    ListFixture t;
    t.Make(0, nullptr, 4.5f);
    for (uint32_t id = 1; id <= 10; ++id) t.Add(id);
    t.Settle();
    FrameMouseMsg wheel = {};
    wheel.delta = -360.0f;
    Send(t.list, FRAME_MSG_MOUSE_WHEEL, &wheel);
    EXPECT_EQ(CtlListGetTopRow(t.list), 1u);
    Send(t.list, FRAME_MSG_MOUSE_WHEEL, &wheel);
    EXPECT_EQ(CtlListGetTopRow(t.list), 2u);
    wheel.delta = 240.0f;
    Send(t.list, FRAME_MSG_MOUSE_WHEEL, &wheel);
    EXPECT_EQ(CtlListGetTopRow(t.list), 1u);
}

// A field reads empty until its text is resolved; find matches the given text.
TEST(CtlList, TextsReadEmptyUntilResolved) {
    ListFixture t;
    t.Make(0, nullptr, 4);
    t.Add(7);
    EXPECT_EQ(t.Text(0), "");
    EXPECT_EQ(t.Text(3), "-") << "a missing row answers -1";
    CtlListItem pattern = {};
    pattern.fieldMask = CtlListItem::FIELD_TEXT;
    pattern.text = t.texts[7].c_str();
    EXPECT_EQ(CtlListFindRow(t.list, &pattern), CTL_LIST_INDEX_NULL) << "not resolved yet";
    t.Settle();
    EXPECT_EQ(t.Text(0), "7{}");
    EXPECT_EQ(CtlListFindRow(t.list, &pattern), 0u);
}

// A header row stays at the top: selection and clearing leave it alone.
TEST(CtlList, HeaderRowStaysFirst) {
    ListFixture t;
    std::u16string head = Coded(40);
    CtlListItem header = {};
    header.fieldMask = CtlListItem::FIELD_TEXT;
    header.text = head.c_str();
    CtlListCreate create = {1, nullptr, &header};
    t.Make(CTL_LIST_STYLE_HEADER, &create, 4.5f);
    t.Add(1);  // no index: appended after the header
    t.Add(2);
    t.Settle();
    EXPECT_EQ(t.Rows(), "40{} 1{} 2{} ");
    FrameKeyMsg key = {OS_INPUT_KEY_UP, 0, 0};
    Send(t.list, FRAME_MSG_KEY_DOWN, &key);
    Send(t.list, FRAME_MSG_KEY_DOWN, &key);
    Send(t.list, FRAME_MSG_KEY_DOWN, &key);
    EXPECT_EQ(t.Take(), "18:2 18:1 18:1 ");
    CtlListClear(t.list);
    EXPECT_EQ(t.Rows(), "40{} ");
    EXPECT_EQ(t.Take(), "8:2 8:1 ");
}

// Bringing a selection above the shown rows into view puts it right under the header, not
// behind it.
TEST(CtlList, SelectionAboveTheTopShowsUnderTheHeader) {
    ListFixture t;
    std::u16string head = Coded(40);
    CtlListItem header = {};
    header.fieldMask = CtlListItem::FIELD_TEXT;
    header.text = head.c_str();
    CtlListCreate create = {1, nullptr, &header};
    t.Make(CTL_LIST_STYLE_HEADER, &create, 4.5f);
    for (uint32_t id = 1; id <= 10; ++id) t.Add(id);
    t.Settle();
    CtlListSetTopRow(t.list, 5);  // data rows 6 to 8 under the header
    t.Settle();
    CtlListSetSelection(t.list, 3);
    EXPECT_EQ(CtlListGetTopRow(t.list), 2u) << "row 3 is the first data row shown";
    t.Settle();
    uint32_t row = 0;
    CtlListHitTest(t.list, 5, t.height - FrameGetFontHeight(t.list) * 1.5f, &row, nullptr);
    EXPECT_EQ(row, 3u);
}

// An owner-drawn list asks its parent for each field's size and drawing; the rect to draw
// in is already at the field's place in the list.
TEST(CtlList, OwnerDrawAsksTheParent) {
    ListFixture t;
    std::string drawn;
    t.h.Frames().On(PARENT, FRAME_MSG_NOTIFY, [&](const FrameMsgHdr*, void* p1, void*) {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->notifyId == CTL_LIST_NOTIFY_MEASURE_FIELD) {
            const CtlListMeasureFieldNotify* m = (const CtlListMeasureFieldNotify*)n->p1;
            *m->size = {10.0f, 20.0f};
        } else if (n->notifyId == CTL_LIST_NOTIFY_DRAW_FIELD) {
            const CtlListDrawFieldNotify* d = (const CtlListDrawFieldNotify*)n->p1;
            drawn += std::to_string(d->row) + "@" + std::to_string((int)d->rect.y0) + "-" +
                     std::to_string((int)d->rect.y1) + " ";
        }
    });
    uint32_t list = FrameCreate(t.parent, CTL_LIST_STYLE_OWNER_DRAW, 0, CtlListProc, nullptr, nullptr);
    t.list = list;
    MathVec2 at = {0, 0}, size = {200, 50};
    FrameSetRect(list, &at, &size);
    for (uint32_t id = 1; id <= 3; ++id) t.Add(id);
    t.Settle();
    EXPECT_EQ(drawn, "0@30-50 1@10-30 ") << "rows of 20 from the top; the third does not fit";
    EXPECT_EQ(CtlScrollGetSize(FrameGetChild(list, 0)), 2u);
    uint32_t row = 0;
    CtlListHitTest(list, 5, 25, &row, nullptr);
    EXPECT_EQ(row, 1u);
}
