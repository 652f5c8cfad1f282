/*
 * Turns a chain of trapezoid nodes linked by next into at most maxCount path points. PathFind
 * steps along the chain, works out the gate between each trapezoid and its successor, and keeps
 * the apex, both sides and the output cursor in a Funnel. Moving the apex writes points and can
 * send the walk back to the corner's node. The crossing list lives in the PathState and is emptied
 * at the start and at every emit, so two searches must not share one PathState at the same time.
 */
#include <bit>
#include <limits>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Path/PathInternal.h"
#include "Engine/Map/Path/PathSearch.h"

// The string pulled tight through the gates of the found chain: a funnel from the apex to
// the left and right gate points narrows gate by gate; where it closes, the binding side's
// point becomes a corner of the path and the new apex. Portal crossings met on the way are
// kept so that a corner's segment can be cut where it changes plane.

namespace IPath {

namespace {

// The tolerant cross product of small vectors, by their directions.
[[gnu::noinline]] float CrossOfDirections(const MathVec2& a, const MathVec2& b, float c) {
    MathVec2 ua = a, ub = b;
    MathNormalize2(&ua);
    MathNormalize2(&ub);
    float unit = ua.x * ub.y - ua.y * ub.x;
    // The cross product of unit vectors is the sine of their angle, so directions less than about
    // 0.57 degrees apart, or that near to opposite, count as parallel; otherwise the unscaled c is
    // returned.
    return unit > -0.01f && unit < 0.01f ? 0.0f : c;
}

// PathCrossTolerant, inline for the funnel, which takes it several times a gate.
inline float Cross(const MathVec2& a, const MathVec2& b) {
    // A fresh apex has zero side vectors; the 0 returned here passes both narrowing tests in
    // PathFind, so the first gate after it is taken.
    if ((a.x == 0.0f && a.y == 0.0f) || (b.x == 0.0f && b.y == 0.0f)) return 0.0f;
    float c = a.x * b.y - a.y * b.x;
    float magnitude = c < 0.0f ? -c : c;
    // (10, 0) and (10, 0.05) give 0.5, which is neither tiny nor at least 1; their directions
    // differ by a sine of 0.005, so the result is 0.
    if (magnitude < 0.01f) return 0.0f;
    if (magnitude >= 1.0f) return c;
    return CrossOfDirections(a, b, c);
}

// Counts every pass, restarts from a corner included, so a walk that keeps jumping back still
// ends.
constexpr uint32_t FUNNEL_MAX_STEPS = 3000;

struct FunnelPoint {
    float x, y;
    uint32_t map;
    PathTrapezoid* trapezoid;
    uint32_t crossings;  // the crossing list's length when it was set
};

struct Funnel {
    PathState* m_path;
    FunnelPoint m_left, m_right;
    MathVec2 m_leftVector, m_rightVector;
    FunnelPoint m_apex;
    uint32_t m_map;
    float m_lastX, m_lastY;
    uint32_t m_lastMap;
    PathPosition* m_first;
    PathPosition* m_next;
    PathPosition* m_end;

    // Nothing is written once the buffer is full, and an exact repeat of the last point is
    // skipped.
    void Write(float x, float y, uint32_t map, PathTrapezoid* trapezoid) {
        if (m_next == m_end) return;
        if (x == m_lastX && y == m_lastY && map == m_lastMap) return;
        m_lastX = x, m_lastY = y, m_lastMap = map;
        // Same spot on another plane: the entry is replaced, so the path holds no two neighbouring
        // points at one place.
        if (m_next != m_first && m_next[-1].x == x && m_next[-1].y == y) {
            m_next[-1] = {x, y, map, trapezoid};
            return;
        }
        *m_next++ = {x, y, map, trapezoid};
    }

    // The crossings on the way from the apex to q first, cut where the segment meets them.
    void Emit(float x, float y, uint32_t map, PathTrapezoid* trapezoid) {
        MathVec2 a{m_apex.x, m_apex.y};
        MathVec2 toward{x - a.x, y - a.y};
        for (const PathCrossing& c : m_path->crossings) {
            if (m_next == m_end) break;
            MathVec2 start{c.x, c.y}, along{c.dx, c.dy};
            float s, t;
            MathVec2 at = start;
            if ((along.x != 0.0f || along.y != 0.0f) && MathIntersectLines2(&a, &toward, &start, &along, &s, &t)) {
                // t runs along the crossing: a stretch from (50, 100) down to (50, 0) met at t =
                // 0.25 gives (50, 75). Outside the stretch the nearer end is taken, and start also
                // serves parallel lines.
                if (t > 1.01f)
                    at = {start.x + along.x, start.y + along.y};
                else if (t >= -0.01f)
                    at = {start.x + t * along.x, start.y + t * along.y};
            }
            Write(at.x, at.y, c.map, c.trapezoid);
        }
        m_path->crossings.clear();
        Write(x, y, map, trapezoid);
    }

    // Crossings recorded after the corner was set belong to gates beyond it; they are dropped
    // before Emit, and the walk records them anew from the corner's node.
    void MoveApex(const FunnelPoint& p) {
        if (p.crossings < m_path->crossings.size()) m_path->crossings.resize(p.crossings);
        Emit(p.x, p.y, p.map, p.trapezoid);
        m_apex = p;
        m_left = m_right = p;
        m_leftVector = m_rightVector = {0.0f, 0.0f};
        m_map = p.map;
    }

    // A portal of plane m_map on c's side `index` whose pair lists d.
    const PathPortal* PortalTo(uint16_t index, const PathTrapezoid* d) const {
        if (index == PATH_PORTAL_NONE) return nullptr;
        const std::vector<PathMap>& maps = m_path->staticData->map;
        ASSERT_TEXT(m_map < maps.size(), "m_map < m_path.staticData->map.Count()");
        ASSERT_TEXT(index < maps[m_map].portals.size(), "index < pathMap.portalCount");
        const PathPortal& portal = maps[m_map].portals[index];
        if (!portal.pair) return nullptr;
        for (uint32_t i = 0; i < portal.pair->trapezoidCount; ++i)
            if (portal.pair->trapezoids[i] == d) return &portal;
        return nullptr;
    }
};

}  // namespace

float PathCrossTolerant(const MathVec2& a, const MathVec2& b) { return Cross(a, b); }

uint32_t PathFind(PathState* path, PathNode* startNode, PathNode* goalNode, const PathPosition& target,
                  const PathPosition& start, const PathPosition& goal, uint32_t maxCount, PathPosition* points) {
    const float inf = std::numeric_limits<float>::infinity();
    FunnelPoint origin{start.x, start.y, start.map, start.trapezoid, 0};
    // Filled by position in field order; the infinities make sure the first point is never taken
    // for a repeat.
    Funnel f{path, origin, origin, {0, 0}, {0, 0}, origin, start.map, inf, inf, 0xFFFFFFFF,
             points, points, points + maxCount};
    path->crossings.clear();
    PathNode* node = startNode;
    uint32_t steps = 0;
    for (;; ++steps) {
        if (steps >= FUNNEL_MAX_STEPS) {
            if (PathMayLogLimits())
                LogMsgA(LOG_PERF, "PathFind: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x,%d)", PathLogMapId(),
                        std::bit_cast<uint32_t>(start.x), std::bit_cast<uint32_t>(start.y), start.map,
                        std::bit_cast<uint32_t>(goal.x), std::bit_cast<uint32_t>(goal.y), goal.map);
            break;
        }
        if (node == goalNode || !node->next) {
            // At the chain's end the target takes the place of a gate. If it lies outside a side,
            // that side's point becomes the apex and the walk resumes from its trapezoid;
            // otherwise the target closes the path.
            MathVec2 v{target.x - f.m_apex.x, target.y - f.m_apex.y};
            const FunnelPoint* corner = nullptr;
            if (Cross(v, f.m_leftVector) < 0.0f)
                corner = &f.m_left;
            else if (Cross(v, f.m_rightVector) > 0.0f)
                corner = &f.m_right;
            if (!corner) {
                f.Emit(target.x, target.y, target.map, target.trapezoid);
                break;
            }
            FunnelPoint p = *corner;
            f.MoveApex(p);
            node = path->nodeOfTrapezoid[p.trapezoid->serial];
            if (!node) break;
            continue;
        }
        PathTrapezoid& c = *node->entry.trapezoid;
        PathTrapezoid* d = node->next->entry.trapezoid;
        MathVec2 l, r;
        // Left and right are as seen when walking the chain, so going down swaps the ends. A top
        // edge from 0 to 100 under a bottom edge from 40 to 160 gives the gate 40 to 100.
        if (d == c.above[0] || d == c.above[1]) {
            l = {PathMax(c.topLeftX, d->bottomLeftX), c.topY};
            r = {PathMin(c.topRightX, d->bottomRightX), c.topY};
        } else if (d == c.below[0] || d == c.below[1]) {
            l = {PathMin(c.bottomRightX, d->topRightX), c.bottomY};
            r = {PathMax(c.bottomLeftX, d->topLeftX), c.bottomY};
        } else {
            bool leftSide = false;
            const PathPortal* portal = f.PortalTo(c.portalRight, d);
            if (!portal) {
                portal = f.PortalTo(c.portalLeft, d);
                leftSide = true;
            }
            if (!portal) {
                if (PathMayLogLimits()) LogMsgA(LOG_PERF, "Next pathing trapezoid not found");
                break;
            }
            // Set before the points are recorded, so the crossing and both gate points carry the
            // plane being entered.
            f.m_map = portal->targetMap;
            MathVec2 top, bottom;
            PathPortalStretch(c, *d, leftSide, &top, &bottom);
            path->crossings.push_back({top.x, top.y, bottom.x - top.x, bottom.y - top.y, f.m_map, d});
            l = leftSide ? bottom : top;
            r = leftSide ? top : bottom;
        }
        // Taken after the push, so a corner on this gate keeps the crossing that leads through it.
        uint32_t crossings = (uint32_t)path->crossings.size();
        MathVec2 vl{l.x - f.m_apex.x, l.y - f.m_apex.y};
        MathVec2 vr{r.x - f.m_apex.x, r.y - f.m_apex.y};
        FunnelPoint candLeft = f.m_left, candRight = f.m_right;
        MathVec2 candLeftVector = f.m_leftVector, candRightVector = f.m_rightVector;
        // A side moves only inwards: a positive product means the new left point lies clockwise of
        // the old one. A point that would widen the funnel leaves the side as it was.
        if (Cross(vl, f.m_leftVector) >= 0.0f) {
            candLeft = {l.x, l.y, f.m_map, d, crossings};
            candLeftVector = vl;
        }
        if (Cross(vr, f.m_rightVector) <= 0.0f) {
            candRight = {r.x, r.y, f.m_map, d, crossings};
            candRightVector = vr;
        }
        bool leftSet = f.m_leftVector.x != 0.0f || f.m_leftVector.y != 0.0f;
        if (!(leftSet && Cross(candLeftVector, candRightVector) > 0.0f)) {
            f.m_left = candLeft;
            f.m_right = candRight;
            f.m_leftVector = candLeftVector;
            f.m_rightVector = candRightVector;
            node = node->next;
            continue;
        }
        // The funnel closed: the side that did not move is the corner.
        FunnelPoint corner;
        if (f.m_left.x == candLeft.x && f.m_left.y == candLeft.y) {
            corner = f.m_left;
            node = path->nodeOfTrapezoid[corner.trapezoid->serial];
        } else if (f.m_right.x == candRight.x && f.m_right.y == candRight.y) {
            corner = f.m_right;
            node = path->nodeOfTrapezoid[corner.trapezoid->serial];
        } else {
            // Both sides moved at this gate: the nearer point wins, the right one on a tie, and
            // node stays, so the same gate is taken again from the new apex.
            float dl = candLeftVector.x * candLeftVector.x + candLeftVector.y * candLeftVector.y;
            float dr = candRightVector.x * candRightVector.x + candRightVector.y * candRightVector.y;
            corner = dr <= dl ? candRight : candLeft;
        }
        f.MoveApex(corner);
        if (!node) break;
    }
    return (uint32_t)(f.m_next - f.m_first);
}

}  // namespace IPath
