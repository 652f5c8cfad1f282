// A uniform grid over the rectangles already stacked, so that a climbing text finds the ones
// it may touch without walking every lower text.
#include "Game/Ui/Game/AgentText/AtStack.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"

namespace {

constexpr uint32_t NONE = UINT32_MAX;
constexpr uint32_t GRID_SIDE_MAX = 256;
// Rows are added as texts climb; past this many cells the top row takes whatever lies higher.
constexpr uint32_t GRID_CELLS_MAX = 1u << 16;

bool Overlaps(const MathRect& a, const MathRect& b) {
    const float x0 = a.x0 > b.x0 ? a.x0 : b.x0, x1 = a.x1 < b.x1 ? a.x1 : b.x1;
    const float y0 = a.y0 > b.y0 ? a.y0 : b.y0, y1 = a.y1 < b.y1 ? a.y1 : b.y1;
    return x1 > x0 && y1 > y0;
}

// Cells are about one average text in size; whatever lies outside the grid falls into its
// border cells, so two rectangles that overlap always share a cell (the cell of a coordinate
// never decreases as the coordinate grows). The grid starts as high as the crowd and gains
// rows as texts climb above it: a tower that outgrew a fixed top row made every climb near
// its top walk that whole row.
class StackGrid {
public:
    StackGrid(const AtStackItem* items, uint32_t count, AtStackScratch& scratch) : m_items(items), m_scratch(scratch) {
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY, w = 0.0f, h = 0.0f;
        uint32_t finite = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const MathRect& r = items[i].rect;
            if (!std::isfinite(r.x0) || !std::isfinite(r.x1) || !std::isfinite(r.y0) || !std::isfinite(r.y1)) continue;
            x0 = std::min(x0, r.x0), x1 = std::max(x1, r.x1), y0 = std::min(y0, r.y0), y1 = std::max(y1, r.y1);
            w += r.x1 - r.x0, h += r.y1 - r.y0;
            ++finite;
        }
        if (finite && x1 > x0 && y1 > y0) {
            m_columns = Side(x1 - x0, w / (float)finite);
            const uint32_t rows = Side(y1 - y0, h / (float)finite);
            m_x0 = x0, m_y0 = y0;
            m_xScale = (float)m_columns / (x1 - x0), m_yScale = (float)rows / (y1 - y0);
            m_rowsMax = std::max(rows, GRID_CELLS_MAX / m_columns);
        }
        scratch.cellHead.assign(m_columns, NONE);
        scratch.entries.clear();
        m_rows = 1;
    }

    void Add(uint32_t index, const MathRect& r) {
        const uint32_t cx0 = Column(r.x0), cx1 = Column(r.x1), cy0 = Row(r.y0), cy1 = Row(r.y1);
        if (cy1 >= m_rows) {
            m_rows = cy1 + 1;
            m_scratch.cellHead.resize((size_t)m_rows * m_columns, NONE);
        }
        for (uint32_t cy = cy0; cy <= cy1; ++cy) {
            for (uint32_t cx = cx0; cx <= cx1; ++cx) {
                uint32_t& head = m_scratch.cellHead[(size_t)cy * m_columns + cx];
                m_scratch.entries.push_back({index, head});
                head = (uint32_t)m_scratch.entries.size() - 1;
            }
        }
    }

    // The latest stacked rectangle that overlaps r, or NONE: the one a walk down the sorted
    // list from r's text meets first.
    uint32_t Latest(const MathRect& r) const {
        const uint32_t cy0 = Row(r.y0);
        if (cy0 >= m_rows) return NONE;  // above every stacked rectangle's cells
        const uint32_t cx0 = Column(r.x0), cx1 = Column(r.x1), cy1 = std::min(Row(r.y1), m_rows - 1);
        uint32_t best = NONE;
        for (uint32_t cy = cy0; cy <= cy1; ++cy) {
            for (uint32_t cx = cx0; cx <= cx1; ++cx) {
                // A cell's entries run from the latest down.
                for (uint32_t e = m_scratch.cellHead[(size_t)cy * m_columns + cx]; e != NONE;) {
                    const AtStackScratch::Entry& entry = m_scratch.entries[e];
                    if (best != NONE && entry.index <= best) break;
                    if (Overlaps(m_items[entry.index].rect, r)) {
                        best = entry.index;
                        break;
                    }
                    e = entry.next;
                }
            }
        }
        return best;
    }

private:
    static uint32_t Side(float extent, float average) {
        const float cells = average > 0.0f ? extent / average : 1.0f;
        return cells >= (float)GRID_SIDE_MAX ? GRID_SIDE_MAX : cells >= 1.0f ? (uint32_t)cells : 1;
    }
    static uint32_t Cell(float v, float origin, float scale, uint32_t cells) {
        // NaN lands in cell 0; such a rectangle overlaps nothing anyway.
        const float at = (v - origin) * scale;
        if (!(at >= 1.0f)) return 0;
        return at < (float)cells ? (uint32_t)at : cells - 1;
    }
    uint32_t Column(float x) const { return Cell(x, m_x0, m_xScale, m_columns); }
    uint32_t Row(float y) const { return Cell(y, m_y0, m_yScale, m_rowsMax); }

    const AtStackItem* m_items;
    AtStackScratch& m_scratch;
    uint32_t m_columns = 1, m_rows = 1, m_rowsMax = 1;
    float m_x0 = 0.0f, m_y0 = 0.0f, m_xScale = 0.0f, m_yScale = 0.0f;
};

}  // namespace

uint32_t AtStackSweep(AtStackItem* items, uint32_t count, AtStackScratch* scratch) {
    ASSERT_TEXT(scratch && (items || !count), "scratch");
    StackGrid grid(items, count, *scratch);
    uint32_t climbs = 0;
    for (uint32_t i = 0; i < count; ++i) {
        AtStackItem& t = items[i];
        // Only items before i are in the grid, so an overlap found is always a lower text.
        for (uint32_t j = grid.Latest(t.rect); j != NONE; j = grid.Latest(t.rect)) {
            const float rise = items[j].rect.y1 - t.rect.y0;
            t.rect.y0 += rise;
            t.rect.y1 += rise;
            t.posY += rise;
            ++climbs;
        }
        grid.Add(i, t.rect);
    }
    return climbs;
}
