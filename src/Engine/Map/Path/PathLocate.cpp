/*
 * Turns a 2D position on one plane into the trapezoid that holds it, or failing that the nearest
 * one less than 50 units away. Both graph walks keep their pending nodes on the one stack in
 * PathState, so they must not run nested; the buffered walk also marks visited nodes in the shared
 * node cache. PathLocate tries the exact walk first, then the buffered one, and only in the second
 * case moves the point onto the boundary of the trapezoid found.
 */
#include <limits>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Path/PathInternal.h"

// Point location descends a plane's query graph. A graph that came broken from a chunk may
// hold cycles or diamonds: the pop limit ends the exact walk and the node cache keeps the
// buffered walk from visiting a node twice.

namespace IPath {
namespace {

constexpr uint32_t LOCATE_MAX_POPS = 49999;
constexpr float LOCATE_BUFFER = 50.0f;
// The square of LOCATE_BUFFER, so that squared distances compare without a root; the two change
// together.
constexpr float LOCATE_BUFFER_SQ = 2500.0f;
constexpr float SNAP_SHRINK = 0.01f;

float DistSq(float ax, float ay, float bx, float by) {
    float dx = ax - bx;
    float dy = ay - by;
    return dx * dx + dy * dy;
}

// The point of a horizontal edge nearest to p: the projection clamped to the edge.
MathVec2 NearestOnHorizontal(const MathVec2& p, const MathVec2& left, const MathVec2& right) {
    ASSERT_TEXT(left.y == right.y, "left.y == right.y");
    ASSERT_TEXT(right.x >= left.x, "right.x >= left.x");
    float x = p.x < left.x ? left.x : p.x > right.x ? right.x : p.x;
    return {x, left.y};
}

// The point of segment a-b nearest to p; a for a zero-length segment.
MathVec2 NearestOnSegment(const MathVec2& p, const MathVec2& a, const MathVec2& b) {
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    float lengthSq = dx * dx + dy * dy;
    // Without this, 0 / 0 would make t a NaN, which passes through both clamps below.
    if (lengthSq == 0.0f) return a;
    float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSq;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    return {a.x + t * dx, a.y + t * dy};
}

// Only a strictly nearer candidate replaces the best, so on a tie the earlier one stays.
void Consider(const MathVec2& p, const MathVec2& candidate, float* best, MathVec2* out) {
    float d = DistSq(p.x, p.y, candidate.x, candidate.y);
    if (d < *best) {
        *best = d;
        *out = candidate;
    }
}

// Onto the trapezoid's boundary: the top and bottom edges as they are, the sides between
// corners drawn 0.01 in, so that a snapped point is never exactly a corner.
MathVec2 Snap(const MathVec2& p, const PathTrapezoid& t) {
    float best = std::numeric_limits<float>::infinity();
    MathVec2 out = p;
    MathVec2 tl{t.topLeftX, t.topY}, tr{t.topRightX, t.topY};
    MathVec2 bl{t.bottomLeftX, t.bottomY}, br{t.bottomRightX, t.bottomY};
    Consider(p, NearestOnHorizontal(p, tl, tr), &best, &out);
    Consider(p, NearestOnHorizontal(p, bl, br), &best, &out);
    // An edge narrower than 0.02 keeps its corners, because drawing both in would make them cross.
    if (tr.x - tl.x >= 2 * SNAP_SHRINK) tl.x += SNAP_SHRINK, tr.x -= SNAP_SHRINK;
    if (br.x - bl.x >= 2 * SNAP_SHRINK) bl.x += SNAP_SHRINK, br.x -= SNAP_SHRINK;
    // For a vertical left side at x = 0 from y 0 to 100, the point (-5, 50) ends at (0.01, 50).
    Consider(p, NearestOnSegment(p, tr, br), &best, &out);
    Consider(p, NearestOnSegment(p, tl, bl), &best, &out);
    return out;
}

// The same projection as NearestOnSegment, but answering the squared distance and multiplying by a
// reciprocal, so the two need not agree to the last bit.
float EdgeDistSq(const MathVec2& p, float ax, float ay, float bx, float by) {
    float dx = bx - ax;
    float dy = by - ay;
    float lengthSq = dx * dx + dy * dy;
    if (lengthSq == 0.0f) return DistSq(p.x, p.y, ax, ay);
    float recip = lengthSq;
    MathFastRecip(&recip);
    float t = ((p.x - ax) * dx + (p.y - ay) * dy) * recip;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    return DistSq(p.x, p.y, ax + t * dx, ay + t * dy);
}

}  // namespace

// Each side is tested by the sign of a cross product, with no division. With top 10, bottom 0 and
// vertical sides at x = 0 and x = 8, the point (3, 5) gives left = 30 and right = -50, so it is
// inside. A trapezoid of zero height contains no point.
bool PathPointInTrapezoid(const MathVec2& p, const PathTrapezoid& t) {
    if (!(t.bottomY < p.y && p.y < t.topY)) return false;
    float left = (p.y - t.topY) * (t.bottomLeftX - t.topLeftX) - (t.bottomY - t.topY) * (p.x - t.topLeftX);
    if (left < 0.0f) return false;
    float right = (p.y - t.topY) * (t.bottomRightX - t.topRightX) - (t.bottomY - t.topY) * (p.x - t.topRightX);
    return !(right > 0.0f);
}

// A point on the top or bottom line fails the inside test and gets its near-zero distance from
// that edge instead.
float PathTrapezoidDistanceSq(const MathVec2& p, const PathTrapezoid& t) {
    if (PathPointInTrapezoid(p, t)) return 0.0f;
    float d = EdgeDistSq(p, t.topLeftX, t.topY, t.topRightX, t.topY);
    float e = EdgeDistSq(p, t.topRightX, t.topY, t.bottomRightX, t.bottomY);
    if (e < d) d = e;
    e = EdgeDistSq(p, t.bottomRightX, t.bottomY, t.bottomLeftX, t.bottomY);
    if (e < d) d = e;
    e = EdgeDistSq(p, t.bottomLeftX, t.bottomY, t.topLeftX, t.topY);
    if (e < d) d = e;
    return d;
}

// Depth first, answering the first sink reached. Only x, y and map of the position are read; a map
// index past the table answers null.
PathTrapezoid* FindTrapezoid(PathState* path, const PathPosition& position) {
    const std::vector<PathMap>& maps = path->staticData->map;
    if (position.map >= maps.size()) return nullptr;
    std::vector<const PathQueryNode*>& stack = path->stack;
    stack.clear();
    stack.push_back(maps[position.map].root);
    for (uint32_t pops = 1; !stack.empty(); ++pops) {
        if (pops > LOCATE_MAX_POPS) {
            LogMsgA(LOG_PERF, "Path: FindTrapezoid loop count exceeded");
            stack.clear();
            return nullptr;
        }
        const PathQueryNode* node = stack.back();
        stack.pop_back();
        // A null child is a region without a trapezoid; the walk goes on with whatever is still
        // stacked.
        if (!node) continue;
        if (node->kind == SINK_NODE) {
            stack.clear();
            return node->trapezoid;
        }
        if (node->kind == Y_NODE) {
            float d = position.y - node->y;
            // Points level with the vertex are ordered by x, so one to its right counts as above.
            if (d == 0.0f) d = position.x - node->x;
            if (d > 0.0f) {
                stack.push_back(node->child[0]);
            } else if (d < 0.0f) {
                stack.push_back(node->child[1]);
            } else {  // on the vertex: above first, then below
                // The last push is popped first, so child[1] is tried only if child[0] leads to no
                // sink.
                stack.push_back(node->child[1]);
                stack.push_back(node->child[0]);
            }
            continue;
        }
        ASSERT_TEXT(node->kind == X_NODE, "curr->type == X_NODE");
        // The sign tells the side of the segment's line. For a node at (0, 0) with dx 0 and dy -1,
        // the point (5, 0) gives c = 5 and goes to child[1].
        float c = (position.y - node->y) * node->dx - (position.x - node->x) * node->dy;
        if (c > 0.0f) {
            stack.push_back(node->child[1]);
        } else if (c < 0.0f) {
            stack.push_back(node->child[0]);
        } else {  // on the segment: right first, then left
            stack.push_back(node->child[0]);
            stack.push_back(node->child[1]);
        }
    }
    return nullptr;
}

// Follows both children wherever the point is within 50 units of the dividing line, and keeps the
// nearest sink trapezoid.
PathTrapezoid* FindBufferTrapezoid(PathState* path, const PathPosition& position) {
    const std::vector<PathMap>& maps = path->staticData->map;
    if (position.map >= maps.size()) return nullptr;
    // An id left over from an earlier walk would make this one skip that node and everything below
    // it.
    ASSERT_TEXT(path->nodeCache.count == 0, "nodeCache.IsEmpty()");
    std::vector<const PathQueryNode*>& stack = path->stack;
    stack.clear();
    stack.push_back(maps[position.map].root);
    MathVec2 p{position.x, position.y};
    float best = std::numeric_limits<float>::infinity();
    PathTrapezoid* result = nullptr;
    for (uint32_t pops = 1; !stack.empty(); ++pops) {
        if (pops > LOCATE_MAX_POPS) {
            LogMsgA(LOG_PERF, "Path: FindBufferTrapezoid loop count exceeded");
            stack.clear();
            IdCacheClear(&path->nodeCache);
            return nullptr;
        }
        const PathQueryNode* node = stack.back();
        stack.pop_back();
        if (!node || IdCacheContains(&path->nodeCache, node->id)) continue;
        IdCacheAdd(&path->nodeCache, 1, &node->id);
        if (node->kind == Y_NODE) {
            // With d = 60 only child[0] can matter, with d = 30 both are visited, child[0] first,
            // and with d = -60 only child[1].
            float d = position.y - node->y;
            if (d > LOCATE_BUFFER) {
                stack.push_back(node->child[0]);
            } else {
                stack.push_back(node->child[1]);
                if (d >= -LOCATE_BUFFER) stack.push_back(node->child[0]);
            }
        } else if (node->kind == X_NODE) {
            // Scaling by the reciprocal length turns the cross product into a distance in map
            // units, comparable with the buffer. For direction (0, -200) and a point 30 to the
            // right, 6000 becomes about 30, so both children are pushed.
            float r = node->dx * node->dx + node->dy * node->dy;
            MathFastRecipSqrt(&r);
            float c = ((position.y - node->y) * node->dx - (position.x - node->x) * node->dy) * r;
            if (c > LOCATE_BUFFER) {
                stack.push_back(node->child[1]);
            } else {
                stack.push_back(node->child[0]);
                if (c >= -LOCATE_BUFFER) stack.push_back(node->child[1]);
            }
        } else {
            ASSERT_TEXT(node->kind == SINK_NODE, "curr->type == SINK_NODE");
            float d = PathTrapezoidDistanceSq(p, *node->trapezoid);
            if (d == 0.0f) {
                result = node->trapezoid;
                break;
            }
            // The descent only measures distances to dividing lines, so a sink reached may still
            // be far away; its true distance has to be under 50 units as well.
            if (d < best && d < LOCATE_BUFFER_SQ) {
                best = d;
                result = node->trapezoid;
            }
        }
    }
    // The loop may have ended early with nodes still stacked, and the next buffered walk asserts
    // an empty cache.
    stack.clear();
    IdCacheClear(&path->nodeCache);
    return result;
}

PathTrapezoid* PathLocate(PathState* path, const PathPosition& position, PathPosition* out) {
    *out = {position.x, position.y, position.map, nullptr};
    if (PathTrapezoid* t = FindTrapezoid(path, position)) {
        out->trapezoid = t;
        return t;
    }
    // The result's trapezoid is still null here and its x and y are the input's, which is what the
    // caller gets on failure.
    PathTrapezoid* t = FindBufferTrapezoid(path, position);
    if (!t) return nullptr;
    MathVec2 snapped = Snap({position.x, position.y}, *t);
    *out = {snapped.x, snapped.y, position.map, t};
    return t;
}

}  // namespace IPath
