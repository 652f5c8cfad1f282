// The multi-column list's geometry and drawing: row heights, the page size, layout,
// measuring and the content update.

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlListInternal.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Gr/GrMat.h"

namespace ICtlList {

namespace {

// Turns rows of fields into heights, a page size and placed drawing content. Layout stores the
// space inside the borders in m_dims, counts the page and clamps the top row; Build then walks
// down from m_topRow, sets m_visibleRows and gives each shown field its origin and models. Both
// rely on RowHeight, which keeps measured sizes in the fields until a cache is dropped. Hit
// testing and scrolling read the origins and row count that Build leaves behind. Y grows upwards
// from the bottom edge.
constexpr float PAGE_SLACK = 0.00001f;
constexpr float SHOW_SLACK = 0.25f;
constexpr uint32_t PLACEHOLDER_COLOR = 0xFF000000;

uint32_t TextFlags(const Field* f) { return (f->style & CTL_LIST_ITEM_STYLE_TEXT_FLAG) ? FRAME_TEXT_SINGLE_LINE : 0; }

}  // namespace

// Measures only the fields without a cached size, against the current m_dims, then gives every
// field the height of the tallest. A size cached at an old column width stays in use until its
// cache is dropped.
float CList::RowHeight(uint32_t row, const Metrics& metrics) {
    Row* r = m_rowArray[row];
    float height = 0.0f;
    for (uint32_t c = 0; c < r->fields.Count(); ++c) {
        Field* f = r->fields[c];
        if (!(f->state & FIELD_STATE_MEASURED)) {
            f->size = MeasureField(row, c, ColumnWidth(c), m_dims.y);
            f->state |= FIELD_STATE_MEASURED;
        }
        height = std::max(height, f->size.y);
    }
    for (uint32_t c = 0; c < r->fields.Count(); ++c) {
        r->fields[c]->size.y = height;
        // The pitch is the height that takes hits: it includes the gap above the row. A height of
        // 12 with a gap of 2 gives 14, but row 0 has no gap and keeps 12.
        r->fields[c]->pitch = row ? height + metrics.rowGap : height;
    }
    return height;
}

void CList::ComputePageSize(const Metrics& metrics) {
    float avail = m_dims.y + PAGE_SLACK, sum = 0.0f;
    uint32_t first = 0, rows = 0;
    if (HasHeader() && Count()) {
        sum = RowHeight(0, metrics);
        first = 1;
    }
    // Counts upwards from the last row, because SetTop uses the page size to find the furthest top
    // row, where the last page must fit. With 60 units, a header of 12, rows of 12 and a gap of 2,
    // the sum runs 12, 26, 40, 54; 68 is too much, so the page is 3 rows.
    for (uint32_t r = Count(); r-- > first;) {
        float h = RowHeight(r, metrics) + metrics.rowGap;
        if (sum + h > avail) break;
        sum += h;
        ++rows;
    }
    // An empty list, or one whose last row is too tall to fit, still has a page of one row.
    rows = std::max(rows, 1u);
    m_pageSize = rows;
    // Also when unchanged: the bar starts with a page size of its own.
    uint32_t bar = ScrollBar();
    if (bar && CtlScrollGetSize(bar) != rows) CtlScrollSetSize(bar, rows);
}

void CList::Layout(float clientW, float clientH) {
    bool changed = false;
    if (clientW != m_lastClient.x || clientH != m_lastClient.y) {
        // Cached sizes depend on column widths and the available height, so a new client size
        // makes them stale.
        DropAllCaches();
        m_lastClient = {clientW, clientH};
        changed = true;
    }
    Metrics m = GetMetrics();
    MathVec2 dims = {clientW - m.left - m.right - m.columnGap * (float)Columns(), clientH - m.top - m.bottom};
    if (dims.x != m_dims.x || dims.y != m_dims.y) {
        m_dims = dims;
        DropAllCaches();
        changed = true;
    }
    // Must come before the visibility test below, which reads the page size this call stores in
    // the bar.
    ComputePageSize(m);
    uint32_t bar = ScrollBar();
    float column = 0.0f;
    if (bar) {
        CtlScrollRange range = CtlScrollGetRange(bar);
        // The range is inclusive: 0 to 9 is 10 rows, so a page of 9 shows the bar and a page of 10
        // hides it.
        bool show = FrameTestStyles(m_frame, CTL_LIST_STYLE_SCROLL_ALWAYS) ||
                    CtlScrollGetSize(bar) < range.max - range.min + 1;
        FrameShow(bar, show);
        if (show) {
            MathVec2 desired, unbounded = {0.0f, 0.0f};
            FrameGetDesiredSize(&desired, bar, &unbounded);
            column = desired.x + FrameGetFontHeight(m_frame) * 0.25f;
            // The bar narrows the columns, and wrapped text may then need taller rows, so
            // everything is measured and the page counted again.
            m_dims.x -= column;
            DropAllCaches();
            ComputePageSize(m);
        }
    }
    if (column != m_scrollColumn) changed = true;
    m_scrollColumn = column;
    uint32_t top = m_topRow;
    // Clamps the old top row to the new page size. SetTop returns early when the row is unchanged,
    // hence the separate scroll position update.
    SetTop(m_topRow);
    UpdateScrollPos();
    if (changed || top != m_topRow) FrameInvalidate(m_frame);
}

// Adds up rows from row 0 until one no longer fits the offered height. It measures with the
// offered width and leaves the cached sizes alone, since Layout may settle on another width.
void CList::Measure(const FrameMeasureMsg* msg) {
    Metrics m = GetMetrics();
    float gaps = m.columnGap * (float)(Columns() ? Columns() - 1 : 0);
    float availW = msg->availW - m.left - m.right - gaps, availH = msg->availH - m.top - m.bottom;
    float width = 0.0f, height = 0.0f;
    uint32_t topShown = m_topRow + (HasHeader() ? 1 : 0);
    for (uint32_t r = 0; r < Count(); ++r) {
        Row* row = m_rowArray[r];
        float w = 0.0f, h = 0.0f;
        for (uint32_t c = 0; c < row->fields.Count(); ++c) {
            MathVec2 size = MeasureField(r, c, m_widths[c] * availW, availH);
            w += size.x;
            h = std::max(h, size.y);
        }
        if (r != topShown) h += m.rowGap;
        if (height + h > availH + PAGE_SLACK) break;
        height += h;
        width = std::max(width, w);
    }
    *msg->result = {width + gaps + m.left + m.right, height + m.top + m.bottom};
}

MathVec2 CList::StdMeasure(uint32_t row, uint32_t column, float maxW, float maxH) {
    const Field* f = At(row, column);
    // Three units leave room for the placeholder line that StdDraw puts between 1 and 2 above the
    // origin.
    if (!f->IsResolved()) return {0.0f, 3.0f};
    float fontH = FrameGetFontHeight(m_frame);
    float indent = fontH * (float)f->images.Count();
    // Each icon takes a square of the font height in front of the text: two icons at height 12
    // leave 76 of 100 units for the text.
    MathRect rect = {0.0f, 0.0f, std::max(0.0f, maxW - indent), maxH};
    MathVec2 size;
    FrameMeasureText(&size, m_frame, f->Display(), -1, &rect, TextFlags(f), FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    return {size.x + indent, std::max(size.y, fontH)};
}

void CList::StdDraw(uint32_t row, uint32_t column, const Metrics&) {
    Field* f = At(row, column);
    float width = ColumnWidth(column), height = f->size.y;
    MathVec2 o = f->origin;
    if (!f->IsResolved()) {
        // A thin line where the text will come, so the row is seen to exist.
        uint32_t color = PLACEHOLDER_COLOR;
        HGrMaterial material = GrMaterialCreateColorSimple(&color);
        MathRect rect = {o.x, o.y + 1.0f, o.x + width, o.y + 2.0f};
        HGrModel model = nullptr;
        FrameContentAddMaterial(m_frame, &rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, LAYER_TEXT, &model);
        // Only the local material handle is closed here; the model is kept in the field until
        // ReleaseModels.
        HandleClose(HandleOf(material));
        if (model) f->models.Add(model);
        return;
    }
    float fontH = FrameGetFontHeight(m_frame);
    float indent = fontH * (float)f->images.Count();
    MathRect rect = {o.x + indent, o.y, o.x + width, o.y + height};
    // A field with its own colour bypasses the text messages, so it looks the same when its row is
    // selected.
    if (f->mask & CtlListItem::FIELD_COLOR) {
        FrameContentAddText(m_frame, f->Display(), -1, &rect, f->format, FRAME_TEXT_STYLE_DEFAULT, 0, f->color, nullptr,
                            &f->models, LAYER_TEXT);
    } else {
        // Selection is tested first, so it wins over the header style.
        uint32_t msg = row == m_selection                    ? CTL_LIST_MSG_DRAW_SELECTED_TEXT
                       : (f->style & CTL_LIST_ITEM_STYLE_HEADER) ? CTL_LIST_MSG_DRAW_HEADER_TEXT
                                                                 : CTL_LIST_MSG_DRAW_TEXT;
        FrameSendTextMsg(m_frame, msg, f->Display(), -1, &rect, TextFlags(f), FRAME_TEXT_STYLE_DEFAULT, 0, 0, nullptr,
                         &f->models);
        // A class handling the text message may destroy the list, after which no member may be
        // touched.
        if (!FrameIsValid(m_frame)) return;
    }
    if (!m_imageList) return;
    // Icons that would cross the column's edge are left out: a width of 30 at font height 12 takes
    // two, as a third would need 36.
    for (uint32_t i = 0; i < f->images.Count() && (float)(i + 1) * fontH <= width; ++i) {
        MathRect icon = {o.x + (float)i * fontH, o.y + height - fontH, o.x + (float)(i + 1) * fontH, o.y + height};
        HGrModel model = nullptr;
        FrameContentAddImage(m_frame, &icon, m_imageList, f->images[i], LAYER_ICONS, &model);
        if (model) f->models.Add(model);
    }
}

void CList::Build(const FrameContentBuildMsg* msg) {
    Metrics m = GetMetrics();
    // Layout must have run for this client height, or row heights and the page would belong to
    // another size.
    ASSERT_TEXT(std::fabs(msg->clientH - m_dims.y - m.bottom - m.top) < 0.001f,
                "fabs(msg.dims.y - m_dims.y - metrics.bottomBorder - metrics.topBorder) < 0.001f");
    // The rows that fit, header first.
    uint32_t header = HasHeader() ? 1 : 0;
    uint32_t visible = 0;
    float used = 0.0f, limit = m_dims.y + SHOW_SLACK;
    bool shown = true;
    if (header && Count()) {
        float h = RowHeight(0, m);
        if (h <= limit) {
            visible = 1;
            used = h;
        } else {
            shown = false;
        }
    }
    uint32_t first = m_topRow + header;
    for (uint32_t r = first; shown && r < Count(); ++r) {
        float h = RowHeight(r, m) + (visible ? m.rowGap : 0.0f);
        if (used + h > limit) break;
        used += h;
        ++visible;
    }
    m_visibleRows = visible;
    // m_visibleRows includes the header, so it is taken off here. With a header, top row 4 and 6
    // visible rows, the data rows drawn are 5 to 9.
    uint32_t last = first + (visible > header ? visible - header : 0);
    for (uint32_t r = header; r < Count(); ++r) {
        // Rows out of view give up their models, or their old content would stay on the frame.
        if (r >= first && r < last) continue;
        Row* row = m_rowArray[r];
        for (uint32_t c = 0; c < row->fields.Count(); ++c) row->fields[c]->ReleaseModels();
    }
    if (!(msg->layers & (1u << LAYER_TEXT | 1u << LAYER_ICONS))) return;

    bool textLayers = (msg->layers & (1u << LAYER_TEXT)) && (msg->layers & (1u << LAYER_ICONS));
    float offset = 0.0f;
    float x0 = m.left + (FrameTestStyles(m_frame, CTL_LIST_STYLE_SCROLL_LEFT) ? m_scrollColumn : 0.0f);
    auto place = [&](uint32_t r) {
        Row* row = m_rowArray[r];
        float h = row->fields.Count() ? row->fields[0]->size.y : 0.0f;
        if (offset > 0.0f) offset += m.rowGap;
        // From the top, a first row of 12 in 100 units with a bottom border of 4 lands at 92, and
        // the next, after a gap of 2, at 78. From the bottom the offset is used as it is.
        float y = (OriginBottom() ? offset : m_dims.y - offset - h) + m.bottom;
        float x = x0;
        for (uint32_t c = 0; c < row->fields.Count(); ++c) {
            Field* f = row->fields[c];
            MathVec2 point = {x, y};
            // The rounded origin must be stored before drawing, because StdDraw places everything
            // from it and HitTest compares against it later.
            FrameRoundPoint(&f->origin, &point);
            f->ReleaseModels();
            if (textLayers) DrawField(r, c, m);
            // Drawing can run code outside the list that destroys it, so validity is checked after
            // each field and again between rows.
            if (!FrameIsValid(m_frame)) return;
            x += ColumnWidth(c) + m.columnGap;
        }
        offset += h;
    };
    if (visible && header) place(0);
    for (uint32_t r = first; r < last && FrameIsValid(m_frame); ++r) place(r);
    if (!FrameIsValid(m_frame)) return;

    if (m_selection != CTL_LIST_INDEX_NULL && m_selection >= first && m_selection < last &&
        (msg->layers & (1u << LAYER_HIGHLIGHT)) && m_rowArray[m_selection]->fields.Count()) {
        const Field* f = At(m_selection, 0);
        MathRect rect = {f->origin.x, f->origin.y, f->origin.x + m_dims.x, f->origin.y + f->size.y};
        FrameContentRequest(m_frame, 1, 0, &rect, LAYER_HIGHLIGHT, nullptr);
    }
}

}  // namespace ICtlList
