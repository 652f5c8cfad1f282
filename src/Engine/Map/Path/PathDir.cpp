/*
 * Walks a straight ray over trapezoid planes and writes the points where its path bends, changes
 * plane or ends. PathDir locates the start, then alternates two phases of one Walker: Straight
 * carries the ray from trapezoid to trapezoid until the distance is spent or CrossEdge finds a
 * barrier, and Slide follows that barrier, asking NextBarrier for each following piece, until the
 * walk can leave it. Both phases draw on the same remaining distance and share position, plane and
 * trapezoid. Enter has to run before Straight resumes, because the cached edges are refreshed only
 * there. Hitting a loop cap fails the whole call.
 */
#include <bit>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Path/PathInternal.h"

// The direction walk follows a ray through the trapezoids, across top and bottom edges into
// neighbours and through portals into other planes, until its distance is used up or a
// barrier (a stretch of edge with nothing walkable behind it) stops it; in mode 0 it then slides
// along the barrier and walks on.

namespace IPath {
namespace {

// The numbers run clockwise around a trapezoid, so the opposite edge is two further on, modulo
// four. EDGE_NONE has the same value as EDGES, so a loop over the edges never equals it, and an
// entry edge of EDGE_NONE excludes nothing.
enum PathEdge : uint32_t { EDGE_TOP = 0, EDGE_RIGHT = 1, EDGE_BOTTOM = 2, EDGE_LEFT = 3, EDGE_NONE = 4, EDGES = 4 };

// These caps bound the loops whose length depends on how trapezoids link to each other. Reaching
// one ends the walk as WALK_FAILED, not as a shortened path.
constexpr uint32_t DIR_MAX_CROSSINGS = 500;
constexpr uint32_t DIR_MAX_ROUNDS = 500;
constexpr uint32_t DIR_MAX_BARRIER_STEPS = 500;
constexpr uint32_t DIR_MAX_ATTEMPTS = 20;
constexpr float DIR_EDGE_TOLERANCE = 0.001f;
// This serves as a distance when corners and edge heights are compared, but as a fraction of the
// side's length when CrossEdge matches a portal trapezoid.
constexpr float DIR_TIE = 0.01f;
constexpr float DIR_MARGIN = 1024.0f;

uint32_t Opposite(uint32_t edge) { return (edge + 2) % EDGES; }

// The next edge of the same trapezoid when a side does not continue, by the edge just looked
// at and the side flag.
uint32_t NextEdge(uint32_t edge, uint32_t flag) {
    // Rows are the edge just handled, columns the flag. For example, a slide down a right side
    // (flag 0) that crosses the bottom edge gets table[EDGE_BOTTOM][0], EDGE_RIGHT, and so goes on
    // along the right side of the trapezoid below. If that side does not touch the point,
    // table[EDGE_RIGHT][0] leads to its top edge, where an uncovered stretch may be the wall.
    static const uint32_t table[EDGES][2] = {
        {EDGE_LEFT, EDGE_RIGHT}, {EDGE_TOP, EDGE_BOTTOM}, {EDGE_RIGHT, EDGE_LEFT}, {EDGE_BOTTOM, EDGE_TOP}};
    return table[edge][flag];
}

// Points on the segment are start + u * vector with u from 0 to 1; vector is not normalised.
struct Segment {
    MathVec2 start, vector;
};

// A piece of wall, with the trapezoid on its walkable side and the plane that trapezoid belongs
// to. It keeps the direction of the edge it lies on, which gives flag its meaning: 0 slides to
// end, 1 to start.
struct Barrier {
    uint32_t flag;  // 1: sliding runs toward the start
    MathVec2 start, end, vector;
    uint32_t edge;
    uint32_t map;
    PathTrapezoid* trapezoid;
};

float Dot(const MathVec2& a, const MathVec2& b) { return a.x * b.x + a.y * b.y; }
float Cross(const MathVec2& a, const MathVec2& b) { return a.x * b.y - a.y * b.x; }

// All four edges run clockwise with y pointing up, so the interior lies to the right of each
// vector. Slide relies on this: a negative cross product of edge and walk direction means that the
// walk heads inward.
Segment EdgeOf(const PathTrapezoid& t, uint32_t edge) {
    switch (edge) {
        case EDGE_TOP:
            return {{t.topLeftX, t.topY}, {t.topRightX - t.topLeftX, 0.0f}};
        case EDGE_RIGHT:
            return {{t.topRightX, t.topY}, {t.bottomRightX - t.topRightX, t.bottomY - t.topY}};
        case EDGE_BOTTOM:
            return {{t.bottomRightX, t.bottomY}, {t.bottomLeftX - t.bottomRightX, 0.0f}};
        default:
            return {{t.bottomLeftX, t.bottomY}, {t.topLeftX - t.bottomLeftX, t.topY - t.bottomY}};
    }
}

// The x range of an edge that one neighbour covers. It is the overlap of both edges, so l comes
// out greater than r if they do not overlap.
struct Stretch {
    float l, r;
    PathTrapezoid* neighbour;
};

// Shared by all walks: only the first cap reached is logged. LogShort does not look at it.
bool s_limitLogged;

// The state of one walk. The current place is m_pos, m_trapezoid and m_map together; m_edges
// caches the edges of m_trapezoid. Slide assigns m_trapezoid directly and leaves m_edges stale
// until its next Enter.
struct Walker {
    PathState* m_path;
    Barrier m_barrier;
    // Distance still to walk, in multiples of m_dir's length; the two agree with map units when
    // m_dir has length one.
    float m_remaining;
    MathVec2 m_dir;
    Segment m_edges[EDGES];
    uint32_t m_entryEdge;
    uint32_t m_map;
    PathPosition m_start;
    MathVec2 m_pos;
    PathTrapezoid* m_trapezoid;
    PathPosition* m_first;
    PathPosition* m_next;
    PathPosition* m_end;

    // Coordinates go out as the raw bits of the floats, so a logged walk can be repeated with
    // exactly the same input.
    void LogLimit(uint32_t limit) {
        if (s_limitLogged || !PathMayLogLimits()) return;
        s_limitLogged = true;
        LogMsgA(LOG_PERF, "PathDir: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x)  value < %d", PathLogMapId(),
                std::bit_cast<uint32_t>(m_start.x), std::bit_cast<uint32_t>(m_start.y), m_start.map,
                std::bit_cast<uint32_t>(m_dir.x), std::bit_cast<uint32_t>(m_dir.y), limit);
    }
    void LogShort() {
        if (!PathMayLogLimits()) return;
        LogMsgA(LOG_PERF, "PathDir: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x)", PathLogMapId(),
                std::bit_cast<uint32_t>(m_start.x), std::bit_cast<uint32_t>(m_start.y), m_start.map,
                std::bit_cast<uint32_t>(m_dir.x), std::bit_cast<uint32_t>(m_dir.y));
    }

    // Appends the current place. Once the caller's array is full, points are dropped while the
    // walk goes on. A point at the same coordinates as the last one is not added again; if the
    // plane differs, it replaces the last one, so a portal crossing at a corner leaves one point
    // with the plane entered.
    void Emit() {
        if (m_next == m_end) return;
        if (m_next != m_first && m_next[-1].x == m_pos.x && m_next[-1].y == m_pos.y) {
            if (m_next[-1].map != m_map) m_next[-1] = {m_pos.x, m_pos.y, m_map, m_trapezoid};
            return;
        }
        *m_next++ = {m_pos.x, m_pos.y, m_map, m_trapezoid};
    }

    // Pass the edge of t that was crossed, so that Straight does not leave through it again, or
    // EDGE_NONE when the walk starts or resumes within t.
    void Enter(PathTrapezoid* t, uint32_t entryEdge) {
        m_trapezoid = t;
        m_entryEdge = entryEdge;
        for (uint32_t e = 0; e < EDGES; ++e) m_edges[e] = EdgeOf(*t, e);
    }

    // The stretches of t's top (or bottom) edge that its neighbours across it cover.
    uint32_t Stretches(const PathTrapezoid& t, bool top, Stretch out[2]) {
        uint32_t count = 0;
        for (PathTrapezoid* n : top ? t.above : t.below) {
            if (!n) continue;
            float edgeY = top ? t.topY : t.bottomY;
            float nY = top ? n->bottomY : n->topY;
            // A neighbour whose edge lies at a different height is only logged; it still counts as
            // covering the stretch.
            if (std::fabs(nY - edgeY) >= DIR_TIE) LogShort();
            float l = top ? MathMax(t.topLeftX, n->bottomLeftX) : MathMax(t.bottomLeftX, n->topLeftX);
            float r = top ? MathMin(t.topRightX, n->bottomRightX) : MathMin(t.bottomRightX, n->topRightX);
            out[count++] = {l, r, n};
        }
        return count;
    }

    // A horizontal stretch [x0, x1] of t's top or bottom edge, oriented as the edge runs.
    void SetHorizontalBarrier(Barrier* b, PathTrapezoid* t, uint32_t edge, uint32_t map, float x0, float x1) {
        float y = edge == EDGE_TOP ? t->topY : t->bottomY;
        if (edge == EDGE_TOP)
            b->start = {x0, y}, b->end = {x1, y};
        else
            b->start = {x1, y}, b->end = {x0, y};
        b->vector = {b->end.x - b->start.x, b->end.y - b->start.y};
        b->edge = edge;
        b->map = map;
        b->trapezoid = t;
    }
    void SetSideBarrier(Barrier* b, PathTrapezoid* t, uint32_t edge, uint32_t map) {
        Segment s = EdgeOf(*t, edge);
        b->start = s.start;
        b->end = {s.start.x + s.vector.x, s.start.y + s.vector.y};
        b->vector = s.vector;
        b->edge = edge;
        b->map = map;
        b->trapezoid = t;
    }
    // A walk direction of (0.6, 0.8) against a top edge with vector (100, 0) gives a dot product
    // of 0.6, so flag 0 and a slide to the right. A head-on hit gives 0 and slides toward the
    // start.
    void SetFlag(Barrier* b) {
        MathVec2 unit = b->vector;
        MathNormalize2(&unit);
        b->flag = Dot(m_dir, unit) <= 0.0f ? 1 : 0;
    }

    // The portal on side `edge` of t, when it leads into an enabled plane.
    const PathPortal* OpenPortal(const PathTrapezoid& t, uint32_t edge, uint32_t map) {
        // Portal indices count within one plane's list, so map has to be the plane that t belongs
        // to.
        uint16_t index = edge == EDGE_LEFT ? t.portalLeft : t.portalRight;
        if (index == PATH_PORTAL_NONE) return nullptr;
        const PathMap& pathMap = m_path->staticData->map[map];
        ASSERT_TEXT(index < pathMap.portals.size(), edge == EDGE_LEFT ? "m_trapezoid->portalLeft < pathMap.portalCount"
                                                                       : "m_trapezoid->portalRight < pathMap.portalCount");
        const PathPortal& portal = pathMap.portals[index];
        if (m_path->mapFlags[portal.targetMap] & PATH_MAP_DISABLED) return nullptr;
        // The pair is the portal as seen from the other side: its ownMap and trapezoids are the
        // ones the walk enters.
        return portal.pair;  // an unpaired portal is a wall
    }

    enum Result { WALK_DONE, WALK_BARRIER, WALK_FAILED };

    // Each pass handles one trapezoid: find the exit edge, then either stop inside because the
    // distance runs out, or move to the edge and cross it. The points of plain top and bottom
    // crossings are not emitted, since the direction does not change there.
    Result Straight() {
        for (uint32_t crossings = 0;; ++crossings) {
            if (crossings > DIR_MAX_CROSSINGS) {
                LogLimit(DIR_MAX_CROSSINGS);
                return WALK_FAILED;
            }
            // The exit edge: the farthest along the walk among those the ray meets.
            uint32_t exit = EDGE_NONE;
            float exitS = 0.0f;
            uint32_t nearest = EDGE_NONE;
            float nearestS = 0.0f, overshoot = INFINITY;
            float paramS[EDGES], paramU[EDGES];
            bool met[EDGES] = {};
            for (uint32_t e = 0; e < EDGES; ++e) {
                // The ray has just come in through this edge and would meet it again at distance
                // zero.
                if (e == m_entryEdge) continue;
                const Segment& edge = m_edges[e];
                if (edge.vector.x == 0.0f && edge.vector.y == 0.0f) continue;
                float s, u;
                // s is the distance along the walk, u the position on the edge. Edges behind the
                // walk give a negative s, which is why the largest s is the way out.
                if (!MathIntersectLines2(&m_pos, &m_dir, &edge.start, &edge.vector, &s, &u)) continue;
                paramS[e] = s;
                paramU[e] = u;
                if (u >= -DIR_EDGE_TOLERANCE && u <= 1.0f + DIR_EDGE_TOLERANCE) {
                    met[e] = true;
                    if (exit == EDGE_NONE || s > exitS) exit = e, exitS = s;
                } else {
                    // No edge may be met because of rounding near a corner, so the edge missed by
                    // least is remembered. With u = 1.004 the overshoot is 0.003.
                    float over = u < 0.0f ? -DIR_EDGE_TOLERANCE - u : u - 1.0f - DIR_EDGE_TOLERANCE;
                    if (over < overshoot) overshoot = over, nearest = e, nearestS = s;
                }
            }
            if (exit == EDGE_NONE) {
                if (nearest == EDGE_NONE) return WALK_FAILED;
                exit = nearest, exitS = nearestS;
            } else {
                // Leaving through a corner: the edge that runs most along the walk.
                float bestDot = -INFINITY;
                uint32_t chosen = exit;
                for (uint32_t e = 0; e < EDGES; ++e) {
                    if (!met[e] || std::fabs(paramS[e] - exitS) > DIR_TIE) continue;
                    MathVec2 v = m_edges[e].vector;
                    MathNormalize2(&v);
                    // u times the length is the distance from the edge's start to the exit point.
                    // Beyond 0.01 the corner is taken to be the edge's end and the vector is
                    // reversed, so that at a corner every candidate points away from it and the
                    // dot products can be compared. On an edge of length 200, u = 1 reverses it
                    // and u = 0.00001 does not.
                    if (paramU[e] * std::sqrt(Dot(m_edges[e].vector, m_edges[e].vector)) > DIR_TIE) v = {-v.x, -v.y};
                    float d = Dot(v, m_dir);
                    if (d > bestDot) bestDot = d, chosen = e;
                }
                exit = chosen;
                exitS = paramS[exit];
            }
            if (m_remaining < exitS) {
                m_pos = {m_pos.x + m_remaining * m_dir.x, m_pos.y + m_remaining * m_dir.y};
                m_remaining = 0.0f;
                // An end point more than DIR_MARGIN outside the map rectangle is not emitted, yet
                // the walk still counts as done, with the points written so far.
                const MathRect& r = m_path->mapRect;
                if (m_pos.x >= r.x0 - DIR_MARGIN && m_pos.x < r.x1 + DIR_MARGIN && m_pos.y >= r.y0 - DIR_MARGIN &&
                    m_pos.y < r.y1 + DIR_MARGIN)
                    Emit();
                return WALK_DONE;
            }
            // An exit at or behind the current position moves nothing; otherwise the walk would
            // step back and gain distance.
            if (exitS > 0.0f) {
                m_pos = {m_pos.x + exitS * m_dir.x, m_pos.y + exitS * m_dir.y};
                m_remaining -= exitS;
            }
            if (!CrossEdge(exit)) {
                SetFlag(&m_barrier);
                // CrossEdge has left the trapezoid and plane unchanged, so this point belongs to
                // the walkable side of the wall.
                Emit();
                return WALK_BARRIER;
            }
        }
    }

    // Crosses the exit edge into what lies behind it; false with the barrier set when
    // nothing walkable does.
    bool CrossEdge(uint32_t exit) {
        PathTrapezoid& t = *m_trapezoid;
        if (exit == EDGE_TOP || exit == EDGE_BOTTOM) {
            bool top = exit == EDGE_TOP;
            Stretch s[2];
            uint32_t count = Stretches(t, top, s);
            float x = m_pos.x;
            float from = top ? t.topLeftX : t.bottomLeftX;
            float to = top ? t.topRightX : t.bottomRightX;
            // Exactly where two neighbours meet both would match, so the walk's x direction
            // decides which one it enters.
            if (count == 2 && x == s[0].r && x == s[1].l) {
                Enter(m_dir.x > 0.0f ? s[1].neighbour : s[0].neighbour, Opposite(exit));
                return true;
            }
            for (uint32_t i = 0; i < count; ++i) {
                if (x >= s[i].l && x <= s[i].r) {
                    Enter(s[i].neighbour, Opposite(exit));
                    return true;
                }
            }
            // The uncovered stretch the exit lies in.
            float l = from, r = to;
            for (uint32_t i = 0; i < count; ++i) {
                if (s[i].r <= x && s[i].r > l) l = s[i].r;
                if (s[i].l >= x && s[i].l < r) r = s[i].l;
            }
            SetHorizontalBarrier(&m_barrier, &t, exit, m_map, l, r);
            return false;
        }
        const PathPortal* pair = OpenPortal(t, exit, m_map);
        if (pair) {
            uint32_t facing = Opposite(exit);
            for (uint32_t i = 0; i < pair->trapezoidCount; ++i) {
                PathTrapezoid* n = pair->trapezoids[i];
                Segment side = EdgeOf(*n, facing);
                float lengthSq = Dot(side.vector, side.vector);
                if (lengthSq == 0.0f) continue;
                MathVec2 rel{m_pos.x - side.start.x, m_pos.y - side.start.y};
                // Projects the point onto the facing side of each trapezoid behind the portal; the
                // first one whose side contains it, with a little slack at both ends, is entered.
                float u = Dot(rel, side.vector) / lengthSq;
                if (u < -DIR_TIE || u > 1.0f + DIR_TIE) continue;
                // Plane and trapezoid must both be switched before Emit, as the emitted point
                // carries them.
                m_map = (uint32_t)(uint16_t)pair->ownMap;
                Enter(n, facing);
                Emit();
                return true;
            }
        }
        // Reached without an open portal, or when none of the portal's trapezoids faces this
        // point. The barrier is the whole side in both cases.
        SetSideBarrier(&m_barrier, &t, exit, m_map);
        return false;
    }

    // The barrier that follows b at the point reached, looking through the edges of its
    // trapezoid and across into neighbours and through portals. False when none was found
    // within the attempts.
    bool NextBarrier(const Barrier& b, Barrier* next) {
        PathTrapezoid* t = b.trapezoid;
        uint32_t map = b.map;
        uint32_t f = b.flag;
        // A top or bottom edge of zero length matters only if it has a neighbour; otherwise the
        // trapezoid ends in a tip and the slide turns onto the other side.
        auto hasEdge = [](const PathTrapezoid& tr, bool top) {
            return top ? (tr.above[0] || tr.topRightX > tr.topLeftX) : (tr.below[0] || tr.bottomRightX > tr.bottomLeftX);
        };
        // The first edge to look at is the one that joins b at the end the slide has reached. For
        // a top edge with flag 0 that is the right side, for flag 1 the left side.
        uint32_t edge;
        switch (b.edge) {
            case EDGE_TOP:
                edge = f ? EDGE_LEFT : EDGE_RIGHT;
                break;
            case EDGE_BOTTOM:
                edge = f ? EDGE_RIGHT : EDGE_LEFT;
                break;
            case EDGE_RIGHT:
                edge = f == 0 ? (hasEdge(*t, false) ? EDGE_BOTTOM : EDGE_LEFT) : (hasEdge(*t, true) ? EDGE_TOP : EDGE_LEFT);
                break;
            default:
                edge = f ? (hasEdge(*t, false) ? EDGE_BOTTOM : EDGE_RIGHT) : (hasEdge(*t, true) ? EDGE_TOP : EDGE_RIGHT);
                break;
        }
        // The sliding sense never changes from one barrier to the next, and the Set functions
        // leave flag alone, so it is copied here.
        next->flag = f;
        for (uint32_t attempt = 0; attempt < DIR_MAX_ATTEMPTS; ++attempt) {
            if (edge == EDGE_LEFT || edge == EDGE_RIGHT) {
                Segment side = EdgeOf(*t, edge);
                MathVec2 a = side.start, z{side.start.x + side.vector.x, side.start.y + side.vector.y};
                // A side can continue the wall only if one of its ends is the point reached. After
                // a step into a wider or narrower neighbour it usually is not, and the search
                // turns to a top or bottom edge.
                bool atA = std::fabs(m_pos.x - a.x) <= DIR_TIE && std::fabs(m_pos.y - a.y) <= DIR_TIE;
                bool atZ = std::fabs(m_pos.x - z.x) <= DIR_TIE && std::fabs(m_pos.y - z.y) <= DIR_TIE;
                if (!atA && !atZ) {
                    edge = NextEdge(edge, f);
                    continue;
                }
                ASSERT_TEXT(map <= m_path->staticData->map.size(), "barrier->map <= m_path.staticData->map.Count()");
                const PathPortal* pair = OpenPortal(*t, edge, map);
                PathTrapezoid* pick = nullptr;
                if (pair) {
                    // Trapezoids that end above the point are skipped. For these two pairings the
                    // first remaining one is taken; otherwise one that reaches below the point is
                    // preferred, and one that ends exactly there is the fallback. At y = 10 with
                    // bottoms listed as 10 and 4, this picks 10 in the first case and 4 in the
                    // second.
                    bool first = (edge == EDGE_LEFT && f == 1) || (edge == EDGE_RIGHT && f == 0);
                    PathTrapezoid* equal = nullptr;
                    for (uint32_t i = 0; i < pair->trapezoidCount && !pick; ++i) {
                        PathTrapezoid* n = pair->trapezoids[i];
                        if (n->bottomY > m_pos.y) continue;
                        if (first || n->bottomY < m_pos.y)
                            pick = n;
                        else
                            equal = n;
                    }
                    if (!pick) pick = equal;
                }
                if (pick) {
                    t = pick;
                    map = (uint32_t)(uint16_t)pair->ownMap;
                    // The edge stays the same on purpose: in the trapezoid just entered it is the
                    // far side, which normally does not touch the point, so the next pass moves on
                    // to the top or bottom edge that carries the wall further.
                    continue;
                }
                SetSideBarrier(next, t, edge, map);
                return true;
            }
            bool top = edge == EDGE_TOP;
            Stretch s[2];
            uint32_t count = Stretches(*t, top, s);
            float x = m_pos.x;
            float leftEnd = top ? t->topLeftX : t->bottomLeftX;
            float rightEnd = top ? t->topRightX : t->bottomRightX;
            // A top edge runs to the right and a bottom edge to the left, so f == tie means a
            // leftward slide on either. At the exact end of a stretch this decides between the gap
            // beside it and the neighbour.
            uint32_t tie = top ? 1 : 0;  // the bottom edge exchanges the tie rules
            if (count == 0) {
                SetHorizontalBarrier(next, t, edge, map, leftEnd, rightEnd);
                return true;
            }
            if (x < s[0].l || (x == s[0].l && f == tie && leftEnd < s[0].l)) {
                SetHorizontalBarrier(next, t, edge, map, leftEnd, s[0].l);
                return true;
            }
            // Stretches are taken in order from left to right, so the last one's right end is
            // where the uncovered rest of the edge begins.
            float r = count == 2 ? s[1].r : s[0].r;
            if (x > r || (x == r && f != tie && r < rightEnd)) {
                SetHorizontalBarrier(next, t, edge, map, r, rightEnd);
                return true;
            }
            PathTrapezoid* into = s[0].neighbour;
            // Past the first neighbour, the point is either in the gap between the two, which
            // becomes the barrier, or at the second neighbour.
            if (count == 2 && !(x < s[0].r || (x == s[0].r && f == tie))) {
                if (x < s[1].l || (x == s[1].l && f == tie)) {
                    SetHorizontalBarrier(next, t, edge, map, s[0].r, s[1].l);
                    return true;
                }
                into = s[1].neighbour;
            }
            t = into;
            // Continue in the neighbour with the side that carries the slide on, such as the right
            // side after crossing a bottom edge with flag 0.
            edge = NextEdge(edge, f);
        }
        return false;
    }

    // Returns WALK_BARRIER when the walk is free to leave the wall, and the caller then runs
    // Straight again. WALK_DONE means that the distance is spent or a corner holds the walk.
    Result Slide() {
        Barrier b = m_barrier;
        MathVec2 previous = b.vector;
        for (uint32_t steps = 0;; ++steps) {
            if (steps > DIR_MAX_BARRIER_STEPS) {
                LogLimit(DIR_MAX_BARRIER_STEPS);
                return WALK_FAILED;
            }
            MathVec2 end = b.flag ? b.start : b.end;
            bool horizontal = b.edge == EDGE_TOP || b.edge == EDGE_BOTTOM;
            float toEnd = horizontal ? std::fabs(end.x - m_pos.x)
                                     : std::sqrt((end.x - m_pos.x) * (end.x - m_pos.x) +
                                                 (end.y - m_pos.y) * (end.y - m_pos.y));
            // Sliding spends distance at the full rate, however obliquely the walk meets the wall.
            // With 3 left and 10 to the end, k is 0.3 and the walk stops there.
            if (m_remaining < toEnd) {
                float k = toEnd > 0.0f ? m_remaining / toEnd : 0.0f;
                m_pos = {m_pos.x + k * (end.x - m_pos.x), m_pos.y + k * (end.y - m_pos.y)};
                m_remaining = 0.0f;
            } else {
                m_pos = end;
                m_remaining -= toEnd;
            }
            // Emit and the plane comparison further down read these, so they must follow the
            // barrier before either runs.
            m_map = b.map;
            m_trapezoid = b.trapezoid;
            if (m_remaining <= 0.0f) {
                Emit();
                return WALK_DONE;
            }
            Barrier next;
            uint32_t zero = 0;
            // Barriers of zero length have no direction to test, so they are stepped over, each
            // serving as the base for the next search. Their number is capped, since they use up
            // no distance.
            for (;;) {
                if (!NextBarrier(b, &next)) {
                    LogLimit(DIR_MAX_ATTEMPTS);
                    return WALK_FAILED;
                }
                if (next.vector.x != 0.0f || next.vector.y != 0.0f) break;
                if (!next.trapezoid) {
                    Emit();
                    m_remaining = 0.0f;
                    return WALK_DONE;
                }
                if (++zero > DIR_MAX_BARRIER_STEPS) {
                    LogLimit(DIR_MAX_BARRIER_STEPS);
                    return WALK_FAILED;
                }
                b = next;
            }
            MathVec2 unit = next.vector;
            // A very short vector stays as it is; only the signs of the products below matter, so
            // its length makes no difference.
            if (Dot(unit, unit) >= 0.0001f) MathNormalize2(&unit);
            if (Cross(unit, m_dir) < 0.0f) {  // the walk turns away from the wall
                m_map = next.map;
                Enter(next.trapezoid, EDGE_NONE);
                return WALK_BARRIER;
            }
            float along = Dot(m_dir, unit);
            // With flag 1 the slide runs against the vector, so the sign is turned to measure
            // progress in the sliding direction. A negative result means that the next wall leads
            // back against the walk, and the walk ends in this corner.
            if (next.flag) along = -along;
            if (along < 0.0f) {
                Emit();
                m_remaining = 0.0f;
                return WALK_DONE;
            }
            // A wall that continues in another plane is not followed here; Straight starts afresh
            // in that plane and meets the wall again if it still blocks.
            if (next.map != m_map) {
                m_map = next.map;
                Enter(next.trapezoid, EDGE_NONE);
                return WALK_BARRIER;
            }
            // A point is written only where the wall bends, so collinear pieces from several
            // trapezoids merge into one leg.
            if (Cross(previous, next.vector) != 0.0f) Emit();
            previous = next.vector;
            b = next;
            m_barrier = b;
        }
    }
};

}  // namespace

// Writes at most maxCount points and sets their number. False means that the walk failed; the
// count is then zero, although points may have been written. A start that lies in no trapezoid
// returns true with no points.
bool PathDir(PathState* path, const PathPosition& start, float dx, float dy, float distance, uint32_t mode,
             uint32_t maxCount, uint32_t* count, PathPosition* points) {
    *count = 0;
    PathPosition located;
    PathTrapezoid* t = PathLocate(path, start, &located);
    if (!t) return true;
    // Keeps the ray from running exactly along an axis, and so from being parallel to top and
    // bottom edges. (1, 0) becomes (0.999999, 0.001), and a zero direction walks to the right in
    // the same way.
    if (std::fabs(dy) < 0.001f) {
        dx = dx < 0.0f ? -0.999999f : 0.999999f;
        dy = 0.001f;
    } else if (std::fabs(dx) < 0.001f) {
        dx = 0.001f;
        dy = dy < 0.0f ? -0.999999f : 0.999999f;
    }
    Walker w{};
    w.m_path = path;
    w.m_remaining = distance;
    w.m_dir = {dx, dy};
    w.m_map = start.map;
    w.m_start = located;
    w.m_pos = {located.x, located.y};
    w.m_first = w.m_next = points;
    w.m_end = points + maxCount;
    w.Enter(t, EDGE_NONE);
    Walker::Result r = w.Straight();
    // In any other mode the walk ends at the first barrier, and that point is the last one
    // written.
    if (mode == 0) {
        for (uint32_t rounds = 0; r == Walker::WALK_BARRIER && w.m_remaining > 0.0f; ++rounds) {
            if (rounds >= DIR_MAX_ROUNDS) {
                w.LogLimit(DIR_MAX_ROUNDS);
                r = Walker::WALK_FAILED;
                break;
            }
            PathTrapezoid* before = w.m_trapezoid;
            r = w.Slide();
            if (r != Walker::WALK_BARRIER) break;
            r = w.Straight();
            // If the walk is back in the trapezoid where this round began, another round could
            // repeat it, so the path ends here.
            if (w.m_trapezoid == before) break;
        }
    }
    if (r == Walker::WALK_FAILED) return false;
    *count = (uint32_t)(w.m_next - w.m_first);
    return true;
}

}  // namespace IPath
