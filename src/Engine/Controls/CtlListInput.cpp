// The multi-column list's selection, scrolling, hit testing and input.

#include <algorithm>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlListInternal.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"

namespace ICtlList {

// Moves the selection and the top row, and turns pointer, key, wheel and scroll bar input into
// notifications to the parent. Select and SetTop are where input ends up changing that state; the
// handlers work out a target and leave checks and clamping to them. HitTest relies on the origins
// and m_visibleRows from the last Build, so it finds nothing between a scroll and the next build.
// A notification can destroy the list or change its rows, so code that continues after one checks
// again first.
void CList::Select(uint32_t row, bool notify) {
    if (FrameTestStyles(m_frame, CTL_LIST_STYLE_NO_SELECT)) return;
    ASSERT_TEXT(row == CTL_LIST_INDEX_NULL || IsItem(row), "index == (unsigned)-1 || IsItem(index)");
    if (row != m_selection) {
        uint32_t old = m_selection;
        // The old and the new row are drawn through different text messages once the selection
        // moves, so both lose their caches.
        DropRowCache(old);
        if (row != CTL_LIST_INDEX_NULL && !IsSelectable(row)) row = CTL_LIST_INDEX_NULL;
        m_selection = row;
        // After a scroll m_visibleRows is 0 until the next build, and without it the lower edge is
        // unknown, so the top row stays.
        if (row != CTL_LIST_INDEX_NULL && m_visibleRows) {
            // The header row takes the first visible place, so data rows start one lower.
            uint32_t header = HasHeader() ? 1 : 0;
            // With a header and top row 3, data starts at row 4; selecting row 2 sets the top to
            // 1, which puts row 2 directly under the header.
            if (row < m_topRow + header) SetTop((int64_t)row - header);
            else if (row >= m_topRow + m_visibleRows) SetTop((int64_t)row - m_visibleRows + 1);
        }
        DropRowCache(row);
        if (row != CTL_LIST_INDEX_NULL || old != CTL_LIST_INDEX_NULL) FrameInvalidate(m_frame);
    }
    // Sent even when the selection did not change, and last, since the parent may destroy the list
    // in response.
    if (notify) FrameNotifyParent(m_frame, CTL_LIST_NOTIFY_SELECTION, (void*)(uintptr_t)m_selection, nullptr);
}

void CList::SetTop(int64_t top) {
    // Signed 64-bit arithmetic lets callers pass a top below 0 and lets a short list give a
    // negative limit; both end at 0. With 20 rows, a header and a page of 5 the limit is 14, which
    // shows rows 15 to 19.
    int64_t max = (int64_t)Count() - m_pageSize - (HasHeader() ? 1 : 0);
    top = std::clamp<int64_t>(top, 0, std::max<int64_t>(0, max));
    if ((uint32_t)top == m_topRow) return;
    m_topRow = (uint32_t)top;
    // The stored origins no longer match the rows, so hit testing is switched off until Build
    // counts again.
    m_visibleRows = 0;
    FrameInvalidate(m_frame);
    UpdateScrollPos();
}

CtlListHit CList::HitTest(float x, float y) {
    CtlListHit none = {x, y, CTL_LIST_INDEX_NULL, CTL_LIST_INDEX_NULL};
    if (!Columns()) return none;
    if (Count() < m_visibleRows + m_topRow) {
        // Written before the assertion so that the crash report names the list.
        char path[256] = "";
        size_t used = 0;
        // At most 243 characters are used on entry, which leaves 13 for a comma, an int of up to
        // 11 characters and the terminator.
        for (uint32_t f = m_frame; f && used < sizeof(path) - 12; f = FrameGetParent(f))
            used += (size_t)snprintf(path + used, sizeof(path) - used, ",%d", (int)FrameGetChildCode(f));
        LogMsgA(LOG_ERROR, "Field out of bounds %s", path);
        ASSERT_TEXT(false, "Field out of bounds");
    }
    Metrics m = GetMetrics();
    auto testRow = [&](uint32_t row) -> CtlListHit {
        Row* r = m_rowArray[row];
        for (uint32_t c = 0; c < r->fields.Count(); ++c) {
            const Field* f = r->fields[c];
            // Upper edges are excluded, so touching fields never both match. The pitch gives a row
            // gap to the row below it, while a column gap hits nothing.
            if (f->origin.x <= x && x < f->origin.x + ColumnWidth(c) && f->origin.y <= y && y < f->origin.y + f->pitch)
                return {x, y, row, c};
        }
        return none;
    };
    uint32_t first = m_topRow;
    if (HasHeader()) {
        // The header is tested apart because it stays in place while the data rows start at the
        // top row.
        if (Count() && m_visibleRows) {
            CtlListHit hit = testRow(0);
            if (hit.row != CTL_LIST_INDEX_NULL) return hit;
        }
        ++first;
    }
    for (uint32_t row = first; row < m_topRow + m_visibleRows && row < Count(); ++row) {
        CtlListHit hit = testRow(row);
        if (hit.row != CTL_LIST_INDEX_NULL) return hit;
    }
    (void)m;
    return none;
}

void CList::OnKey(uint32_t key) {
    uint32_t target = m_selection;
    bool forward = key == OS_INPUT_KEY_DOWN || key == OS_INPUT_KEY_RIGHT;
    bool back = key == OS_INPUT_KEY_UP || key == OS_INPUT_KEY_LEFT;
    if (!forward && !back) return;
    if (forward) {
        // Without a selection the search starts at row 0 going forward and at the last row going
        // back. From row 4 it tries 5 first, or 3, skips rows that cannot be selected and does not
        // wrap.
        uint32_t from = m_selection == CTL_LIST_INDEX_NULL ? 0 : m_selection + 1;
        for (uint32_t r = from; r < Count(); ++r)
            if (IsSelectable(r)) {
                target = r;
                break;
            }
    } else {
        uint32_t from = m_selection == CTL_LIST_INDEX_NULL ? Count() : m_selection;
        for (uint32_t r = from; r-- > 0;)
            if (IsSelectable(r)) {
                target = r;
                break;
            }
    }
    // When no other row qualifies the target is still the old selection, and the parent is
    // notified all the same.
    Select(target, true);
}

void CList::OnMouseDown(const FrameMouseMsg* msg) {
    CtlListHit hit = HitTest(msg->x, msg->y);
    if (hit.row == CTL_LIST_INDEX_NULL || !IsSelectable(hit.row)) return;
    Select(hit.row, true);
    // The selection notice may have destroyed the list or removed rows, so the earlier hit is
    // checked before it is used.
    if (!FrameIsValid(m_frame) || hit.row >= Count()) return;
    MathVec2 point = ToParent(m_frame, msg->x, msg->y);
    // A double click replaces the press notice; the parent never gets both for one event.
    if (msg->button == FRAME_BUTTON_LEFT && (msg->source & FRAME_POINTER_DOUBLE_CLICK)) {
        CtlListPointNotify n = {hit.row, hit.column, point.x, point.y};
        FrameNotifyParent(m_frame, CTL_LIST_NOTIFY_DOUBLE_CLICK, &n, nullptr);
    } else if (msg->buttonState == 1) {
        const Field* f = At(hit.row, hit.column);
        CtlListPressNotify n = {hit.row,    hit.column, f->user,         point.x,         point.y,
                                msg->x - f->origin.x, msg->y - f->origin.y, ColumnWidth(hit.column), f->size.y,
                                msg->buttonState, msg->modifiers};
        FrameNotifyParent(m_frame, CTL_LIST_NOTIFY_PRESS, &n, nullptr);
    }
}

void CList::OnMouseUp(const FrameMouseMsg* msg) {
    if (m_selection == CTL_LIST_INDEX_NULL) return;
    // Reports the selected row without a hit test, so the pointer may have left that row before
    // the release.
    CtlListPointMsg point = {m_selection, 0, msg->x, msg->y};
    if (msg->button == FRAME_BUTTON_LEFT) FrameSendMsg(m_frame, CTL_LIST_MSG_CLICK, &point, nullptr);
    else if (msg->button == FRAME_BUTTON_RIGHT) FrameSendMsg(m_frame, CTL_LIST_MSG_CONTEXT, &point, nullptr);
}

void CList::NotifyPoint(uint32_t notifyId, const CtlListPointMsg* msg) {
    uint32_t row = msg->row == CTL_LIST_INDEX_NULL ? m_selection : msg->row;
    // Also covers a null row with no selection, since the null index is above any row count.
    if (row >= Count()) return;
    MathVec2 point = ToParent(m_frame, msg->x, msg->y);
    CtlListPointNotify n = {row, 0, point.x, point.y};
    FrameNotifyParent(m_frame, notifyId, &n, nullptr);
}

// A wheel event moves one row however many notches it carries: a fast wheel must not skip
// past rows the player wants to read.
void CList::OnWheel(float delta) {
    float amount = CtlStepAccumAdd(&m_wheel, delta);
    if (amount == 0.0f) return;
    // Only the sign of the amount counts. A positive one goes towards row 0, except when rows
    // stack from the bottom and higher rows lie further up.
    int64_t step = amount > 0.0f ? -1 : 1;
    if (OriginBottom()) step = -step;
    SetTop((int64_t)m_topRow + step);
}

void CList::OnScrollNotify(uint32_t notifyId, uintptr_t p1) {
    int64_t d = OriginBottom() ? -1 : 1;
    int64_t top = m_topRow, visible = m_visibleRows;
    switch (notifyId) {
        case CTL_SCROLL_NOTIFY_LINE_INC: SetTop(top + d); break;
        case CTL_SCROLL_NOTIFY_LINE_DEC: SetTop(top - d); break;
        case CTL_SCROLL_NOTIFY_PAGE_INC: SetTop(top + d * (visible - 1)); break;
        case CTL_SCROLL_NOTIFY_PAGE_DEC: SetTop(top - d * (visible + 1)); break;
        case CTL_SCROLL_NOTIFY_POSITION:
            // Mirrors the bar for rows stacked from the bottom: with 20 rows and 5 visible,
            // position 0 gives top row 15 and position 15 gives 0.
            if (OriginBottom()) SetTop((int64_t)Count() - visible - (int64_t)(uint32_t)p1);
            else SetTop((int64_t)(uint32_t)p1);
            break;
        default: break;
    }
}

// Forgets the hovered field without sending a leave notice.
void CList::ResetHover() { m_hoverRow = m_hoverColumn = CTL_LIST_INDEX_NULL; }

void CList::SetHover(CtlListHit hit, float x, float y) {
    if (hit.row == m_hoverRow && hit.column == m_hoverColumn) return;
    MathVec2 point = ToParent(m_frame, x, y);
    auto notify = [&](uint32_t id, uint32_t row, uint32_t column) {
        CtlListHoverNotify n = {row, column, 0, point.x, point.y, 0.0f, 0.0f};
        // The field being left may be gone by now; its notice then carries zeros for the user word
        // and offsets.
        if (row < Count() && column < m_rowArray[row]->fields.Count()) {
            const Field* f = At(row, column);
            n.user = f->user;
            n.dx = x - f->origin.x;
            n.dy = y - f->origin.y;
        }
        FrameNotifyParent(m_frame, id, &n, nullptr);
    };
    uint32_t oldRow = m_hoverRow, oldColumn = m_hoverColumn;
    // Stored before notifying, so that a nested call from the parent compares with the new field.
    m_hoverRow = hit.row;
    m_hoverColumn = hit.column;
    if (oldRow != CTL_LIST_INDEX_NULL) notify(CTL_LIST_NOTIFY_HOVER_LEAVE, oldRow, oldColumn);
    if (!FrameIsValid(m_frame)) return;
    if (hit.row != CTL_LIST_INDEX_NULL) notify(CTL_LIST_NOTIFY_HOVER_ENTER, hit.row, hit.column);
}

void CList::OnDrag(uint32_t notifyId, const FrameDragMsg* msg) {
    CtlListHit hit = HitTest(msg->x, msg->y);
    MathVec2 point = ToParent(m_frame, msg->x, msg->y);
    CtlListDragNotify n = {CTL_LIST_INDEX_NULL, 0, point.x, point.y, 0.0f, 0.0f, msg};
    // Offsets are taken from the row's first field whichever column is hit. Over empty space the
    // notice still goes out, with a null row.
    if (hit.row != CTL_LIST_INDEX_NULL && m_rowArray[hit.row]->fields.Count()) {
        const Field* f = At(hit.row, 0);
        n.row = hit.row;
        n.user = f->user;
        n.dx = msg->x - f->origin.x;
        n.dy = msg->y - f->origin.y;
    }
    FrameNotifyParent(m_frame, notifyId, &n, nullptr);
}

}  // namespace ICtlList
