/*
 * Finds a route between two positions by searching from trapezoid to trapezoid, over shared
 * horizontal edges and through portals to other planes. PathFindSearch locates both ends, then
 * repeatedly closes the queued node of smallest f and lets Search open or improve its neighbours.
 * The found chain of parents is turned round and handed to PathFind, which writes the points;
 * without a chain PathDir walks straight toward the goal. Nodes, heap and the trapezoid-to-node
 * table live in PathState, and Cleanup has to empty them before the next search.
 */
#include "Engine/Map/Path/PathSearch.h"

#include <limits>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Event/Event.h"
#include "Engine/Map/Path/PathInternal.h"

// A* over trapezoids: a node's entry point is where the search crossed into its trapezoid,
// g the length walked to it, h the distance from the goal to the trapezoid's nearer
// horizontal edge.

namespace IPath {
namespace {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

float Dist(float ax, float ay, float bx, float by) {
    float d = (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
    MathSqrt(&d);
    return d;
}

// --- The queue: greatest priority on top ---------------------------------------------------

void HeapSet(std::vector<PathQueued>& heap, uint32_t i, const PathQueued& entry) {
    heap[i] = entry;
    // QueueRemove finds a node through this index, so each move within the heap has to go through
    // here.
    entry.node->heapIndex = i;
}

// The entry is held aside while smaller parents move down, and is written once at its final slot.
void SiftUp(std::vector<PathQueued>& heap, uint32_t i) {
    PathQueued entry = heap[i];
    while (i > 0) {
        uint32_t parent = (i - 1) / 2;
        if (!(entry.priority > heap[parent].priority)) break;
        HeapSet(heap, i, heap[parent]);
        i = parent;
    }
    HeapSet(heap, i, entry);
}

void SiftDown(std::vector<PathQueued>& heap, uint32_t i) {
    PathQueued entry = heap[i];
    uint32_t count = (uint32_t)heap.size();
    for (;;) {
        uint32_t child = 2 * i + 1;
        if (child >= count) break;
        if (child + 1 < count && heap[child + 1].priority > heap[child].priority) ++child;
        // Only a strictly smaller child stops the descent, so an entry sinks below children of
        // equal priority.
        if (heap[child].priority < entry.priority) break;
        HeapSet(heap, i, heap[child]);
        i = child;
    }
    HeapSet(heap, i, entry);
}

// The heap copies the priority, so it has to be set before this call and must not change while the
// node is queued.
void QueueInsert(PathSearch& s, PathNode* node) {
    node->queued = true;
    s.heap.push_back({node->priority, node});
    SiftUp(s.heap, (uint32_t)s.heap.size() - 1);
}

// Removes a queued node from any slot, not only the top, by putting the last entry in its place.
void QueueRemove(PathSearch& s, PathNode* node) {
    uint32_t i = node->heapIndex;
    node->queued = false;
    PathQueued last = s.heap.back();
    s.heap.pop_back();
    // The node was itself the last entry, so popping it was enough and slot i may no longer exist.
    if (last.node == node) return;
    HeapSet(s.heap, i, last);
    SiftUp(s.heap, i);
    // The replacement may belong higher or lower than the hole. SiftUp may have moved it, so its
    // own heapIndex is where the descent starts.
    SiftDown(s.heap, last.node->heapIndex);
}

// --- Opening and scoring ------------------------------------------------------------------

void NodeOpen(PathState* path, PathNode* parent, const PathPosition& entry, float g, float f) {
    PathSearch& s = *path->search;
    // A reference into the table, so that a new node can be stored through it below.
    PathNode*& slot = path->nodeOfTrapezoid[entry.trapezoid->serial];
    PathNode* node = slot;
    if (node) {
        // With an old f of 100 and a new one of 120, -120 < -100 and the node stays as it is. An
        // equal f goes on and replaces the entry and parent.
        if (-f < node->priority) return;  // it was reached more cheaply
        // Its priority is about to change, which would break the heap order if it stayed queued.
        if (node->queued) QueueRemove(s, node);
    } else {
        if (s.free.empty()) {
            s.pool.emplace_back();
            s.free.push_back(&s.pool.back());
        }
        node = s.free.back();
        s.free.pop_back();
        *node = {};
        slot = node;
        s.taken.push_back(node);
    }
    node->closed = 0;
    node->g = g;
    node->priority = -f;
    node->parent = parent;
    node->entry = entry;
    QueueInsert(s, node);
}

// The fixed inputs of one search, with the steps that open neighbours of a closed node.
struct Search {
    PathState* path;
    PathPosition goal;
    float limit;

    // True for a trapezoid not reached yet or still queued; a closed one is never entered again.
    bool Open(const PathTrapezoid* t) const {
        const PathNode* node = path->nodeOfTrapezoid[t->serial];
        return !node || !node->closed;
    }

    // g grows by the straight line between the two entry points. For a goal at (0, 0) and a
    // trapezoid whose nearer edge runs at y = 30 from x = 40 to 90, the nearest edge point is (40,
    // 30) and h is 50.
    void Score(PathNode* current, const PathPosition& entry) const {
        const PathPosition& p = current->entry;
        float g = current->g + Dist(p.x, p.y, entry.x, entry.y);
        const PathTrapezoid& n = *entry.trapezoid;
        // The root is monotonic, so the nearer edge's root is the smaller of the two roots.
        float bx = Clamp(goal.x, n.bottomLeftX, n.bottomRightX) - goal.x, by = n.bottomY - goal.y;
        float tx = Clamp(goal.x, n.topLeftX, n.topRightX) - goal.x, ty = n.topY - goal.y;
        float hBottomSq = bx * bx + by * by, hTopSq = tx * tx + ty * ty;
        float h = hBottomSq < hTopSq ? hBottomSq : hTopSq;
        MathSqrt(&h);
        // A trapezoid level with the goal gets a slightly smaller h, so it comes before one that
        // would otherwise tie.
        if (n.bottomY <= goal.y && goal.y <= n.topY) h -= 0.01f;
        // The limit applies to the length walked, not to the estimate; a g equal to the limit is
        // already refused.
        if (limit > g) NodeOpen(path, current, entry, g, g + h);
    }

    // Across a horizontal gate [x0, x1] at gateY.
    void ExpandEdge(PathNode* current, PathTrapezoid* n, float gateY, float x0, float x1) const {
        const PathPosition& p = current->entry;
        float t = -1.0f;
        if (p.y != goal.y) {
            float recip = goal.y - p.y;
            MathFastRecip(&recip);
            // How far along the line from p to the goal the gate lies. From (0, 0) to (100, 200),
            // a gate at y = 50 gives t = 0.25 and x = 25, which a gate from 40 to 80 clamps to 40.
            // A negative t means the gate lies away from the goal; then x stays mostly near p.
            t = (gateY - p.y) * recip;
        }
        float x;
        if (t >= 0.0f)
            x = Clamp(p.x + t * (goal.x - p.x), x0, x1);
        else
            x = 0.9f * Clamp(p.x, x0, x1) + 0.1f * Clamp(goal.x, x0, x1);
        Score(current, {x, gateY, p.map, n});
    }

    void ExpandPortal(PathNode* current, uint16_t index, bool leftSide) const {
        const PathTrapezoid& c = *current->entry.trapezoid;
        const PathPortal& portal = path->staticData->map[current->entry.map].portals[index];
        if ((portal.flags & PATH_PORTAL_NO_SEARCH) || (path->mapFlags[portal.targetMap] & PATH_MAP_DISABLED)) return;
        const PathPortal* pair = portal.pair;
        if (!pair) return;
        const PathPosition& p = current->entry;
        // A portal leads only to the trapezoids listed by its pair, and each that overlaps c in
        // height gets its own entry point.
        for (uint32_t i = 0; i < pair->trapezoidCount; ++i) {
            PathTrapezoid* t = pair->trapezoids[i];
            if (!Open(t)) continue;
            MathVec2 top, bottom;
            if (!PathPortalStretch(c, *t, leftSide, &top, &bottom)) continue;
            MathVec2 from{p.x, p.y};
            MathVec2 toward{goal.x - p.x, goal.y - p.y};
            MathVec2 along{bottom.x - top.x, bottom.y - top.y};
            float s, u;
            MathVec2 at;
            if (MathIntersectLines2(&from, &toward, &top, &along, &s, &u) && u >= 0.0f) {
                // A crossing below the stretch is pulled up to its bottom point.
                if (u > 1.0f) u = 1.0f;
                at = {top.x + u * along.x, top.y + u * along.y};
            } else {
                // Parallel, or meeting the stretch behind its top: between where the
                // current point and the goal lie along it, mostly the current point.
                float lengthSq = along.x * along.x + along.y * along.y;
                // A stretch of zero length leaves both at 0, so the entry point is its top.
                float up = 0.0f, ug = 0.0f;
                if (lengthSq > 0.0f) {
                    up = Clamp(((p.x - top.x) * along.x + (p.y - top.y) * along.y) / lengthSq, 0.0f, 1.0f);
                    ug = Clamp(((goal.x - top.x) * along.x + (goal.y - top.y) * along.y) / lengthSq, 0.0f, 1.0f);
                }
                float w = 0.9f * up + 0.1f * ug;
                at = {top.x + w * along.x, top.y + w * along.y};
            }
            // The entry takes the pair's map, so the next expansion looks up portals on the plane
            // just entered.
            Score(current, {at.x, at.y, (uint32_t)(uint16_t)pair->ownMap, t});
        }
    }

    void Expand(PathNode* current) const {
        PathTrapezoid& c = *current->entry.trapezoid;
        // Neighbour slots may be null. The gate is the overlap of the two edges: a top edge from 0
        // to 100 under a bottom edge from 60 to 200 gives 60 to 100.
        for (PathTrapezoid* n : c.above)
            if (n && Open(n))
                ExpandEdge(current, n, n->bottomY, PathMax(c.topLeftX, n->bottomLeftX),
                           PathMin(c.topRightX, n->bottomRightX));
        for (PathTrapezoid* n : c.below)
            if (n && Open(n))
                ExpandEdge(current, n, n->topY, PathMax(c.bottomLeftX, n->topLeftX),
                           PathMin(c.bottomRightX, n->topRightX));
        if (c.portalLeft != PATH_PORTAL_NONE) ExpandPortal(current, c.portalLeft, true);
        if (c.portalRight != PATH_PORTAL_NONE) ExpandPortal(current, c.portalRight, false);
    }
};

// Hands the nodes back to the free list. The table is cleared through each node's entry, so this
// has to happen before the node is reused; a slot left set would look already reached to the next
// search.
void Cleanup(PathState* path) {
    PathSearch& s = *path->search;
    for (const PathQueued& entry : s.heap) entry.node->queued = false;
    s.heap.clear();
    s.closed.clear();
    for (PathNode* node : s.taken) {
        path->nodeOfTrapezoid[node->entry.trapezoid->serial] = nullptr;
        s.free.push_back(node);
    }
    s.taken.clear();
}

}  // namespace

bool PathPortalStretch(const PathTrapezoid& c, const PathTrapezoid& t, bool leftSide, MathVec2* top,
                       MathVec2* bottom) {
    if (leftSide) {
        *top = c.topY < t.topY ? MathVec2{c.topLeftX, c.topY} : MathVec2{t.topRightX, t.topY};
        *bottom = c.bottomY > t.bottomY ? MathVec2{c.bottomLeftX, c.bottomY} : MathVec2{t.bottomRightX, t.bottomY};
    } else {
        *top = c.topY < t.topY ? MathVec2{c.topRightX, c.topY} : MathVec2{t.topLeftX, t.topY};
        *bottom = c.bottomY > t.bottomY ? MathVec2{c.bottomRightX, c.bottomY} : MathVec2{t.bottomLeftX, t.bottomY};
    }
    // The stretch runs from the lower top to the higher bottom: for c from 0 to 100 and t from 40
    // to 160, from 100 down to 40. Touching at a single height still counts.
    return !(bottom->y > top->y);
}

bool PathMayLogLimits() { return !EventIsPlayback(); }

void PathFindSearch(PathState* path, const PathPosition& start, const PathPosition& goal, float limit,
                    uint32_t maxCount, uint32_t* count, PathPosition* points) {
    ASSERT_TEXT(maxCount, "maxCount");
    *count = 0;
    // The start keeps its own coordinates even when it lies outside the trapezoid found, while the
    // goal may be snapped by PathLocate.
    PathTrapezoid* startTrapezoid = FindBufferTrapezoid(path, start);
    if (!startTrapezoid) return;
    PathPosition from{start.x, start.y, start.map, startTrapezoid};
    PathPosition to;
    PathLocate(path, goal, &to);
    if (startTrapezoid == to.trapezoid) {
        points[0] = to;
        *count = 1;
        return;
    }
    if (!path->search) path->search = new PathSearch{};
    PathSearch& s = *path->search;
    Search search{path, to, limit};
    NodeOpen(path, nullptr, from, 0.0f, 0.0f);
    // The heap was empty before, so its only entry is the start node.
    PathNode* startNode = s.heap[0].node;

    PathNode* reached = nullptr;
    PathPosition target = to;
    while (!s.heap.empty()) {
        PathNode* node = s.heap[0].node;
        QueueRemove(s, node);
        node->closed = 1;
        // The search ends when the goal's trapezoid is taken from the queue, not when it is first
        // opened, since a cheaper entry may still replace the first. Without a goal trapezoid it
        // runs until the queue is empty.
        if (to.trapezoid && node->entry.trapezoid == to.trapezoid) {
            reached = node;
            break;
        }
        s.closed.push_back(node);
        search.Expand(node);
    }
    // Short of the goal: the first closed trapezoid nearest to it stands in for it. Only a
    // failed search needs the distances, so they are taken afterwards, in closing order.
    float best = std::numeric_limits<float>::infinity();
    PathTrapezoid* bestTrapezoid = nullptr;
    uint32_t bestMap = 0;
    if (!reached)
        for (const PathNode* node : s.closed) {
            float d = PathTrapezoidDistanceSq({to.x, to.y}, *node->entry.trapezoid);
            if (best > d) {
                best = d;
                bestTrapezoid = node->entry.trapezoid;
                bestMap = node->entry.map;
            }
        }
    if (!reached && bestTrapezoid && PathPointInTrapezoid({to.x, to.y}, *bestTrapezoid)) {
        reached = path->nodeOfTrapezoid[bestTrapezoid->serial];
        ASSERT_TEXT(reached, "ptr");
        target = {to.x, to.y, bestMap, bestTrapezoid};
    }
    if (reached) {
        // Parents lead from goal to start; this writes the next links the other way, for PathFind
        // to follow from the start.
        for (PathNode* node = reached; node->parent; node = node->parent) node->parent->next = node;
        reached->next = nullptr;
        *count = PathFind(path, startNode, reached, target, from, to, maxCount, points);
    }
    // Comes after PathFind, which still needs the nodes of the chain.
    Cleanup(path);
    if (!reached) {
        float dx = to.x - start.x;
        float dy = to.y - start.y;
        float r = dx * dx + dy * dy;
        MathFastRecipSqrt(&r);
        // No chain was found: one straight walk toward the goal, with the search limit as its
        // distance.
        PathDir(path, from, dx * r, dy * r, limit, 1, maxCount, count, points);
    }
}

}  // namespace IPath
