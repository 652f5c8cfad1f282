// The multi-column list's rows and fields: inserting, deleting, moving, reading, writing
// and finding, and the texts' resolution.

#include <algorithm>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlListInternal.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Frame/FrameText.h"

namespace ICtlList {

namespace {

// Keeps the rows as an ordered array of owned objects, with the fields of a row owned by that row,
// and corrects the indices that point into the array when it changes. A field's text is sent out
// under a fresh id, and OnResolved later appends the answer behind the caller's text in the same
// buffer; until then the field has nothing to display. Edits drop cached state or ask the frame
// for layout and repaint. Deletion tells the parent while the row is still in place, and since
// that call may end the list's frame, validity is checked before members are touched again.
uint32_t TextLength(const char16_t* text) {
    uint32_t n = 0;
    while (text[n]) ++n;
    return n;
}

// The caller's text, terminated; a new id, handed to the text resolution.
void SetText(uint32_t frame, Field* f, const char16_t* text) {
    // The terminator counts: "ab" makes text.Count() 3, which is also the offset where OnResolved
    // will put the display text.
    f->text.Copy(text, TextLength(text) + 1);
    f->resolved = CTL_LIST_INDEX_NULL;
    // The id is stored before the request goes out, so an answer that comes during the call
    // already finds its field.
    f->textId = NextTextId();
    FrameTextSetString(frame, f->text.Ptr(), f->textId);
}

// Copies what the record's mask names, except text, index, data and images.
void CopyWords(Field* f, const CtlListItem& item) {
    if (item.fieldMask & CtlListItem::FIELD_STYLE) f->style = item.style;
    if (item.fieldMask & CtlListItem::FIELD_USER) f->user = item.user;
    if (item.fieldMask & CtlListItem::FIELD_COLOR) {
        // Colour and format share one mask bit, so a record that sets one must carry the other as
        // well.
        f->color = item.color;
        f->format = item.format;
    }
}

}  // namespace

// items must hold one record per column. Only the first record's index is read; the final index
// and column are written back into each of them.
void CList::Insert(CtlListItem* items) {
    uint32_t count = Count();
    // Without FIELD_INDEX, or with an index past the end, the row is appended: with 5 rows, index
    // 9 gives 5.
    uint32_t insert = count;
    if ((items[0].fieldMask & CtlListItem::FIELD_INDEX) && items[0].index < count) insert = items[0].index;
    // The header can only be the first row put into an empty list; later rows may not push it
    // down.
    ASSERT_TEXT(!(HasHeader() && insert == CTL_LIST_INDEX_HEADER) || !count,
                "!(header && insert == CTL_LIST_INDEX_HEADER) || !m_rowArray.Count()");
    Row* row = new Row;
    m_rowArray.SetCount(count + 1);
    // Shifts from the end so that no pointer is overwritten before it is copied. With 4 rows and
    // insert 1, rows 3, 2 and 1 go to 4, 3 and 2.
    for (uint32_t r = count; r > insert; --r) m_rowArray[r] = m_rowArray[r - 1];
    m_rowArray[insert] = row;
    for (uint32_t c = 0; c < Columns(); ++c) {
        CtlListItem& item = items[c];
        item.index = insert;
        item.column = c;
        ASSERT_TEXT(!item.imageCount || item.images || !(item.fieldMask & CtlListItem::FIELD_IMAGES),
                    "!imageCount || images");
        ASSERT_TEXT(!item.dataBytes || item.data || !(item.fieldMask & CtlListItem::FIELD_DATA), "!dataBytes || data");
        ASSERT_TEXT(row->fields.Count() < m_widths.Count(), "m_rowArray[msg->index].Count() < m_widths.Count()");
        Field* f = new Field;
        f->mask = item.fieldMask;
        // This copy fixes the size for the field's lifetime; SetField asserts that later writes
        // fit into it.
        if ((item.fieldMask & CtlListItem::FIELD_DATA) && item.dataBytes) f->data.Copy((const uint8_t*)item.data, item.dataBytes);
        if ((item.fieldMask & CtlListItem::FIELD_IMAGES) && item.imageCount) f->images.Copy(item.images, item.imageCount);
        CopyWords(f, item);
        // The field joins its row before its text is sent off, because OnResolved finds fields by
        // walking the rows.
        row->fields.Add(f);
        if ((item.fieldMask & CtlListItem::FIELD_TEXT) && item.text) SetText(m_frame, f, item.text);
    }
    // The selection stays on the same row, not the same index: with row 3 selected, an insert at 3
    // makes it 4. A null selection must stay null and is not counted up.
    if (m_selection != CTL_LIST_INDEX_NULL && m_selection >= insert) ++m_selection;
    ResetHover();
    FrameRequestLayout(m_frame);
    FrameInvalidate(m_frame);
    // count is the number before the insert, so it equals the new last index. A header takes one
    // off: header plus 3 rows gives count 4 and a maximum of 3.
    UpdateScrollRange(HasHeader() && count ? count - 1 : count);
    if (OriginBottom()) UpdateScrollPos();
}

void CList::Delete(uint32_t index) {
    // Null means the selected row. If nothing is selected either, the index stays null and the
    // bounds check below returns.
    if (index == CTL_LIST_INDEX_NULL) index = m_selection;
    ASSERT_TEXT(!HasHeader() || index != CTL_LIST_INDEX_HEADER,
                "!FrameTestStyles(m_frame, CTL_LIST_STYLE_HEADER) || index != CTL_LIST_INDEX_HEADER");
    if (index >= Count() || !Columns()) return;
    ResetHover();
    Row* row = m_rowArray[index];
    if (row->fields.Count())
        FrameNotifyParent(m_frame, CTL_LIST_NOTIFY_ROW_DELETED, (void*)(uintptr_t)index, nullptr);
    // The parent may have destroyed the frame in its notification, and this object would be gone
    // with it.
    if (!FrameIsValid(m_frame)) return;
    for (uint32_t c = 0; c < row->fields.Count(); ++c) {
        row->fields[c]->ReleaseModels();
        delete row->fields[c];
    }
    delete row;
    for (uint32_t r = index; r + 1 < Count(); ++r) m_rowArray[r] = m_rowArray[r + 1];
    m_rowArray.SetCount(Count() - 1);
    SetTop(m_topRow);

    // Rows behind the gap moved up by one: with row 5 selected, deleting row 2 makes the selection
    // 4.
    if (m_selection != CTL_LIST_INDEX_NULL && m_selection > index) {
        --m_selection;
    } else if (m_selection == index) {
        // The nearest selectable row, looking up first: a list shown top-down keeps the
        // selection where the eye already is.
        m_selection = CTL_LIST_INDEX_NULL;
        uint32_t found = CTL_LIST_INDEX_NULL;
        if (Count()) {
            // index now names the row that followed the deleted one, or lies past the end.
            // Deleting row 4 of 5 starts at 3.
            uint32_t start = std::min(index, Count() - 1);
            // Counting from start + 1 with the decrement in the test visits start down to 0
            // without wrapping the unsigned index.
            for (uint32_t r = start + 1; r-- > 0;)
                if (IsSelectable(r)) {
                    found = r;
                    break;
                }
            for (uint32_t r = start + 1; found == CTL_LIST_INDEX_NULL && r < Count(); ++r)
                if (IsSelectable(r)) found = r;
        }
        // found may be null when no row is selectable. Select notifies here, so the frame has to
        // be checked once more.
        Select(found, true);
        if (!FrameIsValid(m_frame)) return;
    }
    m_visibleRows = 0;
    FrameRequestLayout(m_frame);
    FrameInvalidate(m_frame);
    uint32_t last = Count() ? Count() - 1 : 0;
    // The same maximum as in Insert, taken from the new count. The last > 0 test keeps a list with
    // only its header from wrapping below zero.
    UpdateScrollRange(HasHeader() && last > 0 ? last - 1 : last);
    if (OriginBottom()) UpdateScrollPos();
}

// Takes rows from the end, so nothing has to shift and the index in each notification still names
// an existing row. A header survives, and the selection is cleared without a notification of its
// own.
void CList::Clear() {
    uint32_t first = HasHeader() ? 1 : 0;
    while (Count() > first) {
        uint32_t index = Count() - 1;
        Row* row = m_rowArray[index];
        FrameNotifyParent(m_frame, CTL_LIST_NOTIFY_ROW_DELETED, (void*)(uintptr_t)index, nullptr);
        if (!FrameIsValid(m_frame)) return;
        for (uint32_t c = 0; c < row->fields.Count(); ++c) {
            row->fields[c]->ReleaseModels();
            delete row->fields[c];
        }
        delete row;
        m_rowArray.SetCount(index);
    }
    m_selection = CTL_LIST_INDEX_NULL;
    m_visibleRows = 0;
    ResetHover();
    DropAllCaches();
    FrameInvalidateLayout(m_frame);
    FrameInvalidate(m_frame);
    FrameRequestLayout(m_frame);
    UpdateScrollRange(0);
    ComputePageSize(GetMetrics());
}

// dst is the row's final index, and the rows between close up: A B C D with Move(0, 2) becomes B C
// A D.
void CList::Move(uint32_t src, uint32_t dst) {
    ASSERT_TEXT(IsItem(src), "IsItem(msg.srcIndex)");
    ASSERT_TEXT(IsItem(dst), "IsItem(msg.dstIndex)");
    if (HasHeader()) {
        ASSERT_TEXT(src != CTL_LIST_INDEX_HEADER, "msg.srcIndex != CTL_LIST_INDEX_HEADER");
        ASSERT_TEXT(dst != CTL_LIST_INDEX_HEADER, "msg.dstIndex != CTL_LIST_INDEX_HEADER");
    }
    if (src == dst) return;
    Row* moved = m_rowArray[src];
    if (dst < src) {
        for (uint32_t r = src; r > dst; --r) m_rowArray[r] = m_rowArray[r - 1];
    } else {
        for (uint32_t r = src; r < dst; ++r) m_rowArray[r] = m_rowArray[r + 1];
    }
    m_rowArray[dst] = moved;
    // The selection follows its row. After Move(1, 3), a selection of 1 becomes 3, 2 becomes 1 and
    // 3 becomes 2, while 0 and 4 stay.
    if (m_selection == src) m_selection = dst;
    else if (dst < src && m_selection >= dst && m_selection < src) ++m_selection;
    else if (dst > src && m_selection > src && m_selection <= dst && m_selection != CTL_LIST_INDEX_NULL) --m_selection;
    ResetHover();
    FrameInvalidate(m_frame);
}

// Changes one existing field in place; what the mask does not name is kept, apart from two style
// bits that new text clears.
void CList::SetField(const CtlListItem* item) {
    if (!item->fieldMask) return;
    ASSERT_TEXT(item->index < Count(), "msg.index < m_rowArray.Count()");
    uint32_t column = ColumnOf(item->column);
    ASSERT_TEXT(column < m_rowArray[item->index]->fields.Count(), "msg.column < m_widths.Count()");
    Field* f = At(item->index, column);
    uint32_t mask = item->fieldMask;
    // Images and data may be shorter than at creation but not longer. A field made with 4 images
    // accepts 2, which replace the first two and leave the rest.
    ASSERT_TEXT(!(mask & CtlListItem::FIELD_IMAGES) || item->imageCount <= f->images.Count(),
                "!(msg.fieldMask & CtlListItem::FIELD_IMAGES) || msg.imageCount <= ptr->imageCount");
    ASSERT_TEXT(!(mask & CtlListItem::FIELD_DATA) || item->dataBytes <= f->data.Count(),
                "!(msg.fieldMask & CtlListItem::FIELD_DATA) || msg.dataBytes <= ptr->dataBytes");
    ASSERT_TEXT(!(mask & CtlListItem::FIELD_IMAGES) || !item->imageCount || item->images, "msg.images");
    ASSERT_TEXT(!(mask & CtlListItem::FIELD_DATA) || !item->dataBytes || item->data, "msg.data");
    ASSERT_TEXT(!(mask & CtlListItem::FIELD_TEXT) || item->text, "msg.text");
    f->mask = mask;
    bool newText = mask & CtlListItem::FIELD_TEXT;
    if (newText) {
        f->text.Copy(item->text, TextLength(item->text) + 1);
        f->resolved = CTL_LIST_INDEX_NULL;
        f->textId = NextTextId();
        // Cleared before CopyWords, so that a style in the same record can set these bits again.
        f->style &= ~(CTL_LIST_ITEM_STYLE_HEADER | CTL_LIST_ITEM_STYLE_TEXT_FLAG);
    }
    CopyWords(f, *item);
    if (mask & CtlListItem::FIELD_IMAGES) memcpy(f->images.Ptr(), item->images, item->imageCount * sizeof(uint32_t));
    if (mask & CtlListItem::FIELD_DATA) memcpy(f->data.Ptr(), item->data, item->dataBytes);
    if (newText) FrameRequestLayout(m_frame);
    f->DropCache();
    FrameInvalidate(m_frame);
    // Sent last, when the cache is dropped and the other members are written, so an answer during
    // the call meets a finished field.
    if (newText) FrameTextSetString(m_frame, f->text.Ptr(), f->textId);
}

// A null index reads the selected row and is replaced by its real index. If the row or column does
// not exist, index comes back null and nothing else is written.
void CList::GetField(CtlListItem* item) const {
    if (!item->fieldMask) return;
    if (item->index == CTL_LIST_INDEX_NULL) item->index = m_selection;
    uint32_t column = ColumnOf(item->column);
    if (item->index >= Count() || column >= m_rowArray[item->index]->fields.Count()) {
        item->index = CTL_LIST_INDEX_NULL;
        return;
    }
    const Field* f = At(item->index, column);
    uint32_t mask = item->fieldMask;
    // The capacity includes the terminator: "Hello" into 4 units gives "Hel". A capacity of 0 is
    // skipped, as subtracting 1 would wrap. An unresolved field reads as an empty string.
    if ((mask & CtlListItem::FIELD_TEXT) && item->textOut && item->textCapacity) {
        const char16_t* display = f->Display();
        uint32_t n = std::min(TextLength(display), item->textCapacity - 1);
        memcpy(item->textOut, display, n * sizeof(char16_t));
        item->textOut[n] = 0;
    }
    if (mask & CtlListItem::FIELD_STYLE) item->style = f->style;
    if (mask & CtlListItem::FIELD_USER) item->user = f->user;
    if (mask & CtlListItem::FIELD_COLOR) {
        item->color = f->color;
        item->format = f->format;
    }
    if (mask & CtlListItem::FIELD_IMAGES) {
        // imageCount is the caller's capacity on the way in and the number copied on the way out.
        uint32_t n = std::min(item->imageCount, f->images.Count());
        if (n) memcpy(item->images, f->images.Ptr(), n * sizeof(uint32_t));
        item->imageCount = n;
    }
    if (mask & CtlListItem::FIELD_DATA) {
        uint32_t n = std::min(item->dataBytes, f->data.Count());
        if (n) memcpy(item->data, f->data.Ptr(), n);
    }
}

// Returns the first row below the header that meets all the criteria in the mask; an empty mask
// accepts the first row that has the column.
uint32_t CList::Find(const CtlListItem* p) const {
    uint32_t column = ColumnOf(p->column);
    uint32_t mask = p->fieldMask;
    for (uint32_t r = HasHeader() ? 1 : 0; r < Count(); ++r) {
        if (column >= m_rowArray[r]->fields.Count()) continue;
        const Field* f = At(r, column);
        if (mask & CtlListItem::FIELD_TEXT) {
            // resolved equals the length of the caller's text plus its terminator, so "abc" can
            // only match where it is 4. The comparison uses the caller's text, not the display
            // text, and unresolved fields do not match.
            if (!f->IsResolved() || !p->text || TextLength(p->text) + 1 != f->resolved) continue;
            if (memcmp(f->text.Ptr(), p->text, f->resolved * sizeof(char16_t))) continue;
        }
        if ((mask & CtlListItem::FIELD_STYLE) && f->style != p->style) continue;
        if (mask & CtlListItem::FIELD_IMAGES) {
            // Images and data match as a prefix: a pattern with 2 images fits a field with 5 if
            // the first two agree.
            if (p->imageCount > f->images.Count()) continue;
            if (p->imageCount && memcmp(f->images.Ptr(), p->images, p->imageCount * sizeof(uint32_t))) continue;
        }
        if (mask & CtlListItem::FIELD_DATA) {
            if (p->dataBytes > f->data.Count()) continue;
            if (p->dataBytes && memcmp(f->data.Ptr(), p->data, p->dataBytes)) continue;
        }
        if ((mask & CtlListItem::FIELD_USER) && f->user != p->user) continue;
        if ((mask & CtlListItem::FIELD_COLOR) && (f->color != p->color || f->format != p->format)) continue;
        return r;
    }
    return CTL_LIST_INDEX_NULL;
}

// An id that no field carries any more, because its text was replaced or its row deleted, falls
// through without effect.
void CList::OnResolved(uint32_t textId, const char16_t* text) {
    for (uint32_t r = 0; r < Count(); ++r) {
        Row* row = m_rowArray[r];
        for (uint32_t c = 0; c < row->fields.Count(); ++c) {
            Field* f = row->fields[c];
            // Fields that never had text keep the initial id 0; the HasText test leaves them out.
            if (f->textId != textId || !f->HasText()) continue;
            ASSERT_TEXT(!f->IsResolved(), "item->offsetResolved == (unsigned)-1");
            // Read before the append: "Hi" fills units 0 to 2, so the display text starts at 3.
            f->resolved = f->text.Count();
            f->text.AddN(text, TextLength(text) + 1);
            f->DropCache();
            FrameRequestLayout(m_frame);
            FrameInvalidate(m_frame);
            return;
        }
    }
}

void CList::OnUiScale() {
    for (uint32_t r = 0; r < Count(); ++r) {
        Row* row = m_rowArray[r];
        for (uint32_t c = 0; c < row->fields.Count(); ++c) {
            Field* f = row->fields[c];
            if (!f->HasText()) continue;
            // Cuts off the old display text and keeps the caller's text with its terminator, ready
            // to be resolved again.
            if (f->IsResolved()) f->text.SetCount(f->resolved);
            f->resolved = CTL_LIST_INDEX_NULL;
            // A new id makes an answer still under way for the old one match nothing in
            // OnResolved.
            f->textId = NextTextId();
            f->DropCache();
            FrameTextSetString(m_frame, f->text.Ptr(), f->textId);
        }
    }
}

void CList::SetImageList(HFrameImageList list) {
    if (m_imageList) HandleClose(HandleOf(m_imageList));
    // The list holds a duplicate of its own and closes that one, so the caller's handle stays the
    // caller's to close.
    m_imageList = list ? (HFrameImageList)HandleDup(HandleOf(list)) : nullptr;
    DropAllCaches();
    FrameInvalidate(m_frame);
}

void CList::UpdateScrollRange(uint32_t max) {
    if (uint32_t bar = ScrollBar()) CtlScrollSetRange(bar, 0, max);
}

void CList::UpdateScrollPos() {
    uint32_t bar = ScrollBar();
    if (!bar) return;
    if (OriginBottom()) {
        // Bottom origin counts from the other end: 20 rows, page size 5 and top row 4 give 11. The
        // signed type lets a short list go negative, as 3 rows with page size 10 give -7, before
        // it is clamped to 0.
        int64_t pos = (int64_t)Count() - m_pageSize - m_topRow;
        CtlScrollSetPos(bar, (uint32_t)std::max<int64_t>(0, pos));
    } else {
        CtlScrollSetPos(bar, m_topRow);
    }
}

}  // namespace ICtlList
