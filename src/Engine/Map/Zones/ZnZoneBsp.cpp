// Each zone's polygon as a binary space partition of its edges: point-in-zone, the
// clearance from the zone's edges and the segment classification of the coverage grid all
// walk it. The interior lies on the positive side of every edge. Nodes of every zone share
// one array; the walks reuse the zone set's stacks and allocate nothing once they are grown.

#include "Base/Rtl/Err.h"
#include "Engine/Map/Zones/ZnInternal.h"

namespace IZones {

namespace {

// Builds a tree from a polygon's edges and answers inside and distance questions by walking it. A
// missing child carries the answer: no front child means inside, no back child means outside. The
// side test is positive to the right of an edge when y points up, so polygons run clockwise in
// that view. Insertion and segment classification share the set's workStack and clearance uses
// nodeStack, and each walk empties its stack first, so walks on the same stack can't be nested.
float ZnSide(const BspNode& node, float x, float y) { return (x - node.x) * node.dy - (y - node.y) * node.dx; }

// Returns an index, not a pointer, because adding can move the node array. For the same reason the
// loops that add nodes work on a copy of the current node.
int32_t ZnBspAddNode(ZoneSet* set, const Segment& s) {
    return (int32_t)set->nodes.Add(BspNode{s.x, s.y, s.dx, s.dy, -1, -1});
}

// Cuts the segment where parameter t meets the node's line; the piece that starts on the
// node's back side is the back piece.
void ZnSegmentSplit(const Segment& s, const BspNode& node, float t, Segment* front, Segment* back) {
    // With a segment from (0, 0) along (10, 0) and t = 0.3, the first piece is (0, 0) along (3, 0)
    // and the rest starts at (3, 0) along (7, 0). The direction is kept, so both pieces have the
    // interior on the same side as the whole edge.
    Segment first{s.x, s.y, s.dx * t, s.dy * t};
    Segment rest{s.x + first.dx, s.y + first.dy, s.dx - first.dx, s.dy - first.dy};
    if (ZnSide(node, s.x, s.y) < 0) {
        *back = first;
        *front = rest;
    } else {
        *front = first;
        *back = rest;
    }
}

// A piece goes under the child; a missing child becomes the piece's node.
void ZnBspPlace(ZoneSet* set, int32_t node, bool front, const Segment& piece) {
    const int32_t child = front ? set->nodes[node].front : set->nodes[node].back;
    if (child >= 0) {
        set->workStack.Add(BspWork{child, piece});
        return;
    }
    // The node is added first and its parent looked up again afterwards, since a reference taken
    // earlier could point into the old storage.
    const int32_t made = ZnBspAddNode(set, piece);
    (front ? set->nodes[node].front : set->nodes[node].back) = made;
}

void ZnBspInsertSegment(ZoneSet* set, int32_t root, const Segment& segment) {
    set->workStack.SetCount(0);
    set->workStack.Add(BspWork{root, segment});
    while (set->workStack.Count()) {
        const BspWork item = *set->workStack.Top();
        set->workStack.SetCount(set->workStack.Count() - 1);
        int32_t node = item.node;
        const Segment& s = item.segment;
        for (;;) {
            const BspNode n = set->nodes[node];
            const MathVec2 p0{s.x, s.y}, d0{s.dx, s.dy}, p1{n.x, n.y}, d1{n.dx, n.dy};
            float t = 0, u = 0;
            // The node counts as an endless line, so u is ignored. Neighbouring edges meet at t
            // near 0 or 1; the margins keep them whole instead of cutting off slivers of almost no
            // length.
            if (MathIntersectLines2(&p0, &d0, &p1, &d1, &t, &u) && t > 0.0001f && t < 0.9999f) {
                Segment front, back;
                ZnSegmentSplit(s, n, t, &front, &back);
                ZnBspPlace(set, node, true, front);
                ZnBspPlace(set, node, false, back);
                break;
            }
            // The midpoint decides, as an end may lie on the node's line and say nothing about the
            // side. An edge lying along the line gives 0 and goes to the back.
            const bool goFront = ZnSide(n, s.x + s.dx * 0.5f, s.y + s.dy * 0.5f) > 0;
            const int32_t child = goFront ? n.front : n.back;
            if (child < 0) {
                const int32_t made = ZnBspAddNode(set, s);
                (goFront ? set->nodes[node].front : set->nodes[node].back) = made;
                break;
            }
            node = child;
        }
    }
}

}  // namespace

void ZnZoneBspBuild(ZoneSet* set, Zone* zone) {
    ASSERT_TEXT(zone->vertexCount > 2, "zone->vertexCount > 2");
    const uint32_t n = zone->vertexCount;
    // This pointer holds throughout the build, because only the node array and the work stack
    // grow, not the vertices.
    const MathVec2* v = set->vertices.Ptr() + zone->firstVertex;
    Array<Segment> edgeArray;
    edgeArray.SetCount(n - 1);
    Segment* edges = edgeArray.Ptr();
    for (uint32_t i = 0; i + 1 < n; ++i) edges[i] = {v[i].x, v[i].y, v[i + 1].x - v[i].x, v[i + 1].y - v[i].y};
    CRandom random;
    // A fixed seed gives the same polygon the same tree on every build. The shuffle is there
    // because edges inserted in outline order can make a deep, much divided tree.
    random.Seed(0);
    for (uint32_t j = 0; j + 1 < n; ++j) {
        const uint32_t r = random.Next() % (n - 1);
        const Segment swap = edges[r];
        edges[r] = edges[j];
        edges[j] = swap;
    }
    zone->bspRoot = ZnBspAddNode(set, edges[0]);
    for (uint32_t i = 1; i + 1 < n; ++i) ZnBspInsertSegment(set, zone->bspRoot, edges[i]);
    // The closing edge, from the last vertex back to the first, is not part of the shuffle and
    // goes in last.
    ZnBspInsertSegment(set, zone->bspRoot, Segment{v[n - 1].x, v[n - 1].y, v[0].x - v[n - 1].x, v[0].y - v[n - 1].y});
    set->workStack.Free();
}

// A point on an edge's line counts as behind it. In the square (0, 0), (0, 10), (10, 10), (10, 0)
// the first edge gives (5, 5) a side of 50, in front, but gives (0, 5) exactly 0, so that point is
// outside.
uint32_t ZnZoneContainsPoint(const ZoneSet* set, const Zone* zone, const MathVec2& point) {
    int32_t node = zone->bspRoot;
    for (;;) {
        const BspNode& n = set->nodes[node];
        if (ZnSide(n, point.x, point.y) <= 0) {
            if (n.back < 0) return 0;
            node = n.back;
        } else {
            if (n.front < 0) return 1;
            node = n.front;
        }
    }
}

// Returns 1 when the point is inside and the radius stays clear of the lines met on the way down.
// It measures to endless lines rather than to the edges themselves, so it may refuse a point that
// has room. A radius of 0 leaves a plain inside test.
uint32_t ZnZoneClearance(ZoneSet* set, const Zone* zone, const MathVec2& point, float radius) {
    set->nodeStack.SetCount(0);
    set->nodeStack.Add(zone->bspRoot);
    const float r2 = radius * radius;
    uint32_t answer = 1;
    while (set->nodeStack.Count() && answer) {
        int32_t node = *set->nodeStack.Top();
        set->nodeStack.SetCount(set->nodeStack.Count() - 1);
        for (;;) {
            const BspNode& n = set->nodes[node];
            const float wx = point.x - n.x, wy = point.y - n.y;
            float inv = n.dx * n.dx + n.dy * n.dy;
            MathFastRecip(&inv);
            const float u = (wx * n.dx + wy * n.dy) * inv;
            const float px = wx - u * n.dx, py = wy - u * n.dy;
            // The circle reaches over this line, so both sides must accept it. If either child is
            // missing, there is nothing further to ask and the answer is no. In the 10-unit square
            // above, (2, 5) with radius 3 fails at the left edge, as 4 < 9.
            if (px * px + py * py < r2) {
                if (n.front < 0 || n.back < 0) {
                    answer = 0;
                } else {
                    set->nodeStack.Add(n.front);
                    set->nodeStack.Add(n.back);
                }
                break;
            }
            if (ZnSide(n, point.x, point.y) <= 0) {
                if (n.back < 0) {
                    answer = 0;
                    break;
                }
                node = n.back;
            } else {
                if (n.front < 0) break;
                node = n.front;
            }
        }
    }
    // A refusal can leave nodes on the stack; they are dropped and the storage is kept for the
    // next call.
    set->nodeStack.SetCount(0);
    return answer;
}

// Returns whether some piece ends inside, and sets allInside to whether no piece ends outside. A
// segment that crosses the boundary gives 1 and 0, which ZnZoneRasterize reads as a boundary cell.
uint32_t ZnZoneClassifySegment(ZoneSet* set, const Zone* zone, const Segment& segment, uint32_t* allInside) {
    uint32_t anyInside = 0;
    *allInside = 1;
    set->workStack.SetCount(0);
    set->workStack.Add(BspWork{zone->bspRoot, segment});
    while (set->workStack.Count()) {
        const BspWork item = *set->workStack.Top();
        set->workStack.SetCount(set->workStack.Count() - 1);
        int32_t node = item.node;
        Segment s = item.segment;
        for (;;) {
            const BspNode n = set->nodes[node];
            const float sa = ZnSide(n, s.x, s.y), sb = ZnSide(n, s.x + s.dx, s.y + s.dy);
            if ((sa < 0 && sb > 0) || (sa > 0 && sb < 0)) {
                const MathVec2 p0{s.x, s.y}, d0{s.dx, s.dy}, p1{n.x, n.y}, d1{n.dx, n.dy};
                // The result of the intersection isn't tested, so t starts at 0.5 to have a cut
                // within the segment in any case.
                float t = 0.5f, u = 0;
                MathIntersectLines2(&p0, &d0, &p1, &d1, &t, &u);
                Segment front, back;
                ZnSegmentSplit(s, n, t, &front, &back);
                if (n.front < 0) anyInside = 1;
                else set->workStack.Add(BspWork{n.front, front});
                if (n.back < 0) *allInside = 0;
                else set->workStack.Add(BspWork{n.back, back});
                break;
            }
            if (sa <= 0) {
                if (n.back < 0) {
                    *allInside = 0;
                    break;
                }
                node = n.back;
            } else {
                if (n.front < 0) {
                    anyInside = 1;
                    break;
                }
                node = n.front;
            }
        }
    }
    return anyInside;
}

}  // namespace IZones
