/*
 * Cuts each new segment against those already held in a binary space partition and reports the
 * split points, marking which are new. One walk from the root collects crossings, stretches
 * covered by collinear segments and the empty child slots reached; what remains of the segment is
 * then hung in every one of those slots. The working lists are members cleared at each call, and
 * the tree's shape depends on the order of insertion.
 */
#include "Engine/Map/Path/PathBsp.h"

#include <algorithm>
#include <cmath>

#include "Engine/Map/Path/PathData.h"

// Earlier segments are never cut: the trapezoid map takes a new piece that ends inside an
// older segment, so only the new segment is split.

using IPath::BspNode;
using IPath::RangeEntry;

CPathBsp* PathBspCreate(uint32_t map) { return new CPathBsp(map); }
void PathBspDestroy(CPathBsp* bsp) { delete bsp; }

BspNode* CPathBsp::NewNode(const PathSegment& s) {
    // Children and m_empty hold addresses inside nodes, so m_nodes must not move its elements when
    // it grows.
    BspNode& n = m_nodes.emplace_back();
    n.start = s.start;
    n.end = s.end;
    n.vector = s.vector;
    n.portal = s.portal != PATH_PORTAL_NONE;
    n.child[0] = n.child[1] = nullptr;
    return &n;
}

// Keeps the list sorted and disjoint: a range that touches or overlaps others absorbs them.
void CPathBsp::AddRange(double low, double high) {
    size_t i = 0;
    while (i < m_ranges.size() && m_ranges[i].high < low) ++i;
    if (i == m_ranges.size()) {
        m_ranges.push_back({low, high});
        return;
    }
    if (m_ranges[i].low > high) {
        m_ranges.insert(m_ranges.begin() + (ptrdiff_t)i, RangeEntry{low, high});
        return;
    }
    // Adding 0.1 to 0.5 to the ranges 0 to 0.2 and 0.5 to 0.6 leaves one, 0 to 0.6.
    RangeEntry& r = m_ranges[i];
    r.low = std::min(r.low, low);
    r.high = std::max(r.high, high);
    size_t j = i + 1;
    while (j < m_ranges.size() && m_ranges[j].low <= r.high) {
        r.high = std::max(r.high, m_ranges[j].high);
        ++j;
    }
    m_ranges.erase(m_ranges.begin() + (ptrdiff_t)i + 1, m_ranges.begin() + (ptrdiff_t)j);
}

void CPathBsp::SplitSegment(const PathSegment& seg, PathSegment* clipped, std::vector<PathSplit>* splits) {
    splits->clear();
    *clipped = seg;
    if (!m_root) {
        m_root = NewNode(seg);
        splits->push_back({0.0, 1});
        splits->push_back({1.0, 1});
        return;
    }
    const PathPointD P = seg.start, V = seg.vector;
    const PathPointD E = {P.x + V.x, P.y + V.y};
    m_ranges.clear();
    m_empty.clear();
    m_entries.clear();
    // Both ends stay at indices 0 and 1 until the sort, because the walk clears their isNew by
    // index.
    m_entries.push_back({0.0, 1});
    m_entries.push_back({1.0, 1});
    m_stack.clear();
    m_stack.push_back(m_root);
    auto visit = [&](BspNode* n, int side) {
        if (n->child[side])
            m_stack.push_back(n->child[side]);
        else
            m_empty.push_back(&n->child[side]);
    };
    while (!m_stack.empty()) {
        BspNode* n = m_stack.back();
        m_stack.pop_back();
        const PathPointD Q = n->start, W = n->vector;
        const double d = V.x * W.y - V.y * W.x;
        if (d != 0.0) {
            // t runs along the new segment and u along the node: (0,0) to (10,0) against (4,-5) to
            // (4,5) gives d 100, t 0.4 and u 0.5.
            const double t = (W.x * (P.y - Q.y) - W.y * (P.x - Q.x)) / d;
            const double u = (V.x * (P.y - Q.y) - V.y * (P.x - Q.x)) / d;
            const bool uEnd = u == 0.0 || u == 1.0;
            if (t == 0.0 && uEnd) m_entries[0].isNew = 0;
            if (t == 1.0 && uEnd) m_entries[1].isNew = 0;
            // The node divides by its whole line, so both sides are walked even where u lies
            // outside the node and no split is made.
            if (t > 0.0 && t < 1.0) {
                if (uEnd)
                    m_entries.push_back({t, 0});
                else if (u > 0.0 && u < 1.0)
                    m_entries.push_back({t, 1});
                visit(n, 0);
                visit(n, 1);
                continue;
            }
        } else if (V.x * (n->end.y - P.y) == V.y * (n->end.x - P.x)) {
            if (P == n->start || P == n->end) m_entries[0].isNew = 0;
            if (E == n->start || E == n->end) m_entries[1].isNew = 0;
            double a, b;
            // Dividing by the larger component avoids a zero divisor on upright or level segments.
            if (std::fabs(V.y) >= std::fabs(V.x)) {
                a = (n->start.y - P.y) / V.y;
                b = (n->end.y - P.y) / V.y;
            } else {
                a = (n->start.x - P.x) / V.x;
                b = (n->end.x - P.x) / V.x;
            }
            if (a > b) std::swap(a, b);
            if (a > 0.0 && a < 1.0) m_entries.push_back({a, 0});
            if (b > 0.0) {
                if (b < 1.0) m_entries.push_back({b, 0});
                // A segment from x 0 to 10 over a node from 4 to 12 gets the range 0.4 to 1.2,
                // which later drops its end at 1.
                if (a < 1.0) AddRange(a, b);
            }
        }
        const double s0 = (P.x - Q.x) * W.y - (P.y - Q.y) * W.x;
        const double s1 = (E.x - Q.x) * W.y - (E.y - Q.y) * W.x;
        if (s0 < 0.0 && s1 < 0.0) {
            visit(n, 0);
        } else if (s0 > 0.0 && s1 > 0.0) {
            visit(n, 1);
        } else {
            visit(n, 0);
            visit(n, 1);
        }
    }
    // Touching ranges were merged, so full cover shows as a single range; returning leaves splits
    // empty and the tree unchanged.
    for (const RangeEntry& r : m_ranges) {
        if (r.high < 0.0) continue;
        if (r.low <= 0.0 && r.high >= 1.0) return;  // covered: nothing to insert
        break;
    }
    std::sort(m_entries.begin(), m_entries.end(), [](const PathSplit& a, const PathSplit& b) { return a.t < b.t; });
    for (const PathSplit& e : m_entries) {
        bool inside = false;
        for (const RangeEntry& r : m_ranges)
            if (r.low < e.t && e.t < r.high) {
                inside = true;
                break;
            }
        if (inside) continue;
        // Points at the same t merge, and count as new only if each of them was.
        if (!splits->empty() && splits->back().t == e.t)
            splits->back().isNew &= e.isNew;
        else
            splits->push_back(e);
    }
    // Ranges that leave fewer than two points (only possible through rounding) cover it.
    if (splits->size() < 2) {
        splits->clear();
        return;
    }
    // Spans the first to the last point left; a covered stretch in the middle stays inside.
    const double t0 = splits->front().t, t1 = splits->back().t;
    clipped->start = {P.x + t0 * V.x, P.y + t0 * V.y};
    clipped->end = {P.x + t1 * V.x, P.y + t1 * V.y};
    clipped->vector = {clipped->end.x - clipped->start.x, clipped->end.y - clipped->start.y};
    for (BspNode** slot : m_empty) *slot = NewNode(*clipped);
}
