/*
 * Follows the flood's live boundary edges into closed loops and turns the loops into path
 * segments. Trace takes a live edge, turns about each edge's end to find the next, and uses up the
 * edges as it goes. Each loop is shortened in place by PathFloodSimplify and appended with a
 * FLOOD_LOOP_END vertex after it, which keeps PathFloodAddSegments from joining two loops. The
 * edge list, edge table and live count must agree when Trace starts; it leaves all three empty, on
 * failure too.
 */
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Path/PathData.h"
#include "Engine/Map/Path/PathFlood.h"

// The outline of the flooded ground: loops of triangle sides, clockwise around the reached
// area, simplified by chords that only ever give up reached ground, and turned into the
// ground's segments.

namespace {

constexpr float CELL = 96.0f;
constexpr float MERGE_DIST_SQ = 18496.0f;  // 136 units
constexpr float MERGE_DIST_SUM = 300.0f;
constexpr uint32_t MERGE_MISSES = 7;

// For one kind of edge, the six triangles around its end vertex in turning order, its own first.
// Entry n of kind and step gives the edge that follows when triangle n is the last reached one.
struct TraceStep {
    int32_t offset[6];  // o0 = 0, then o1 ... o5 as offset + rows x R
    int32_t rows[6];
    uint32_t kind[5];
    int32_t step[5][2];
};

// Kind 0 runs one column to the right. If the triangle at offset 1 is not reached, the next edge
// lies on the same triangle, is of kind 5 and runs by (-1, 1).
const TraceStep TRACE[6] = {
    {{0, 1, 2, 3, 2, 1}, {0, 0, 0, -1, -1, -1}, {5, 3, 0, 4, 2}, {{-1, 1}, {0, 1}, {1, 0}, {1, -1}, {0, -1}}},
    {{0, -1, -2, -3, -2, -1}, {0, 0, 0, 1, 1, 1}, {4, 2, 1, 5, 3}, {{1, -1}, {0, -1}, {-1, 0}, {-1, 1}, {0, 1}}},
    {{0, 1, 0, -1, -2, -1}, {0, -1, -1, -1, 0, 0}, {0, 4, 2, 1, 5}, {{1, 0}, {1, -1}, {0, -1}, {-1, 0}, {-1, 1}}},
    {{0, -1, 0, 1, 2, 1}, {0, 1, 1, 1, 0, 0}, {1, 5, 3, 0, 4}, {{-1, 0}, {-1, 1}, {0, 1}, {1, 0}, {1, -1}}},
    {{0, 1, 2, 1, 0, -1}, {0, 0, -1, -1, -1, 0}, {3, 0, 4, 2, 1}, {{0, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, 0}}},
    {{0, -1, -2, -1, 0, 1}, {0, 0, 1, 1, 1, 0}, {2, 1, 5, 3, 0}, {{0, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 0}}},
};

bool SamePos(const PathTraceVertex& a, const PathTraceVertex& b) { return a.x == b.x && a.y == b.y; }

// Halves away from zero.
float RoundHalfAway(float v) { return std::round(v); }

}  // namespace

bool CPathFlood::Trace(std::vector<PathTraceVertex>* outline) {
    const int64_t R = PerRow();
    std::vector<PathTraceVertex> loop;
    auto vertex = [&](int32_t c, int32_t r, uint32_t triangle) {
        return PathTraceVertex{m_left + CELL * (float)c, m_top - CELL * (float)r, m_triangles[triangle].flags};
    };
    bool ok = true;
    // The cursor never goes back, since a used edge is not made live again. The live count ends
    // the search, so it must match the live flags.
    size_t cursor = 0;
    while (m_edgesLive) {
        while (!m_edges[cursor].live) ++cursor;
        IPath::TraceEdge first = m_edges[cursor];
        m_edges[cursor].live = false;
        m_edgeTable.erase(EdgeKey(first.x0, first.y0, first.x1, first.y1));
        --m_edgesLive;
        loop.clear();
        loop.push_back(vertex(first.x0, first.y0, first.triangle));
        loop.push_back(vertex(first.x1, first.y1, first.triangle));
        IPath::TraceEdge cur = first;
        for (;;) {
            const TraceStep& step = TRACE[cur.kind];
            int i = 1;
            for (; i <= 5; ++i) {
                const int64_t cand = (int64_t)cur.triangle + step.offset[i] + step.rows[i] * R;
                if (cand < 0 || cand >= (int64_t)m_triangles.size() || !(m_triangles[cand].flags & FLOOD_REACHED))
                    break;
            }
            if (i > 5) {
                ok = false;  // a vertex wholly inside the reached area cannot end an edge
                break;
            }
            const uint32_t triangle =
                (uint32_t)((int64_t)cur.triangle + step.offset[i - 1] + step.rows[i - 1] * R);
            const int32_t x1 = cur.x1 + step.step[i - 1][0], y1 = cur.y1 + step.step[i - 1][1];
            // Both ends are compared because a loop can pass its first vertex again where the area
            // touches itself at a corner. The first edge has already left the table, so this test
            // must precede the lookup.
            if (cur.x1 == first.x0 && cur.y1 == first.y0 && x1 == first.x1 && y1 == first.y1) break;
            auto found = m_edgeTable.find(EdgeKey(cur.x1, cur.y1, x1, y1));
            if (found == m_edgeTable.end()) {
                ok = false;
                break;
            }
            IPath::TraceEdge& next = m_edges[found->second];
            if (next.triangle != triangle || next.kind != step.kind[i - 1]) {
                ok = false;
                break;
            }
            next.live = false;
            m_edgeTable.erase(found);
            --m_edgesLive;
            loop.push_back(vertex(next.x1, next.y1, next.triangle));
            cur = next;
        }
        if (!ok) break;
        const uint32_t kept = PathFloodSimplify(*this, (uint32_t)loop.size(), loop.data());
        if (kept >= 4) {
            outline->insert(outline->end(), loop.begin(), loop.begin() + kept);
            outline->push_back({0.0f, 0.0f, FLOOD_LOOP_END});
        }
    }
    m_edges.clear();
    m_edgeTable.clear();
    m_edgesLive = 0;
    if (!ok) LogMsgA(LOG_ERROR, "Failure: the terrain's outline does not close");
    return ok;
}

// Works in place: kept never passes the index being read, so writes at the front do not spoil
// vertices still to be tested. The last vertex is expected to repeat the first.
uint32_t PathFloodSimplify(const CPathFlood& grid, uint32_t count, PathTraceVertex* v) {
    if (count < 3) return 0;
    // 1. Greedy chords from each kept vertex.
    uint32_t kept = 1;  // v[0] stays
    uint32_t a = 0;
    while (a + 1 < count) {
        uint32_t best = a + 1;
        uint32_t misses = 0;
        // A failed chord does not end the search, since a longer one may pass; only a run of
        // MERGE_MISSES failures does.
        for (uint32_t b = a + 2; b < count; ++b) {
            const PathTraceVertex &A = v[a], &B = v[b];
            const float cx = B.x - A.x, cy = B.y - A.y;
            const float len2 = cx * cx + cy * cy;
            bool ok = true;
            bool walked = false, meets = false;
            float sum = 0.0f;
            for (uint32_t p = a + 1; p < b && ok; ++p) {
                const float ex = v[p].x - A.x, ey = v[p].y - A.y;
                // The reached area lies right of the outline, so this chord would take in
                // unreached ground. From (0, 0) to (192, 0), a vertex at (96, -96) gives -18432
                // and fails, while (96, 96) passes at distance 96.
                if (ey * cx - ex * cy < 0.0f) {
                    ok = false;  // right of the chord: inside the reached area
                    break;
                }
                // A chord back to its own start has len2 0 and measures from that point. A lone
                // triangle with legs of 96 and no detail sums to 192, so its loop shrinks to one
                // vertex and is dropped.
                float t = len2 > 0.0f ? (ex * cx + ey * cy) / len2 : 0.0f;
                t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
                const float dx = ex - t * cx, dy = ey - t * cy;
                const float d2 = dx * dx + dy * dy;
                sum += std::sqrt(d2);
                if (d2 > MERGE_DIST_SQ || sum > MERGE_DIST_SUM) ok = false;
                // The grid is walked at most once per chord, and only for a detail vertex within
                // the distance limits.
                if (ok && (v[p].flags & FLOOD_DETAIL)) {
                    if (!walked) {
                        meets = grid.WalkMeetsProtected(A.x, A.y, B.x, B.y);
                        walked = true;
                    }
                    if (meets) ok = false;
                }
            }
            if (ok) {
                best = b;
                misses = 0;
            } else if (++misses == MERGE_MISSES) {
                break;
            }
        }
        const PathTraceVertex chosen = v[best];
        if (!SamePos(chosen, v[kept - 1])) {
            if (kept >= 2) {
                const PathTraceVertex &p0 = v[kept - 2], &p1 = v[kept - 1];
                const float cross = (p1.x - p0.x) * (chosen.y - p0.y) - (p1.y - p0.y) * (chosen.x - p0.x);
                if (cross == 0.0f) {
                    // Collinear: the chosen end replaces the last kept vertex; a chord that
                    // runs straight back drops the spike instead.
                    if (SamePos(chosen, p0))
                        --kept;
                    else
                        v[kept - 1] = chosen;
                } else {
                    v[kept++] = chosen;
                }
            } else {
                v[kept++] = chosen;
            }
        }
        a = best;
    }
    count = kept;
    if (count < 4) return 0;
    // 3. Acute corners widened to right angles.
    for (uint32_t q = 1; q + 1 < count; ++q) {
        const PathTraceVertex& prev = v[q - 1];
        const PathTraceVertex& next = q + 2 == count ? v[0] : v[q + 1];
        const float d1x = prev.x - v[q].x, d1y = prev.y - v[q].y;
        const float d2x = next.x - v[q].x, d2y = next.y - v[q].y;
        const float dot = d1x * d2x + d1y * d2y;
        if (!(dot > 0.0f)) continue;
        const float l1 = d1x * d1x + d1y * d1y, l2 = d2x * d2x + d2y * d2y;
        const float cos2 = dot * dot / (l1 * l2);
        // Corners under 30 degrees are widened whatever their sides; those up to and including 45
        // degrees only when one side is at most 136 units long.
        if (cos2 > 0.75f || (cos2 > 0.4999999701976776f && (l1 <= MERGE_DIST_SQ || l2 <= MERGE_DIST_SQ))) {
            const bool firstLonger = l1 >= l2;
            const float lx = firstLonger ? d1x : d2x, ly = firstLonger ? d1y : d2y;
            const float ll = firstLonger ? l1 : l2;
            // The corner moves to the foot of the perpendicular from the shorter side's end onto
            // the longer side. For sides (96, 0) and (96, 96) the factor is 9216 / 18432 = 0.5, a
            // move by (48, 48).
            v[q].x = RoundHalfAway(v[q].x + lx * dot / ll);
            v[q].y = RoundHalfAway(v[q].y + ly * dot / ll);
        }
    }
    // 4. Consecutive duplicates go.
    uint32_t out = 1;
    // Widening can move a corner onto its neighbour, and PathFloodAddSegments asserts that no
    // segment has zero length.
    for (uint32_t i = 1; i < count; ++i)
        if (!SamePos(v[i], v[out - 1])) v[out++] = v[i];
    return out < 4 ? 0 : out;
}

void PathFloodAddSegments(uint32_t count, const PathTraceVertex* outline, std::vector<PathSegment>* segments) {
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const PathTraceVertex &a = outline[i], &b = outline[i + 1];
        if ((a.flags & FLOOD_LOOP_END) || (b.flags & FLOOD_LOOP_END)) continue;
        // The start is the higher end, or at equal height the one with the greater x. An edge from
        // (0, 96) to (96, 96) is stored from (96, 96) with vector (-96, 0).
        const bool aFirst = a.y > b.y || (a.y == b.y && a.x >= b.x);
        const PathTraceVertex& s = aFirst ? a : b;
        const PathTraceVertex& e = aFirst ? b : a;
        PathSegment seg;
        seg.start = {s.x, s.y};
        seg.end = {e.x, e.y};
        seg.vector = {seg.end.x - seg.start.x, seg.end.y - seg.start.y};
        seg.map = 0;
        seg.portal = PATH_PORTAL_NONE;
        ASSERT_TEXT(seg.vector.x != 0.0 || seg.vector.y != 0.0, "segment->vector.x || segment->vector.y");
        segments->push_back(seg);
    }
}
