// The partition trees, geometry objects and the occlusion query.
#include "Mixer/MixGeometry.h"

#include <cmath>
#include <cstring>

#include "Mixer/MixMem.h"

namespace IMixer {

namespace {
constexpr float GEO_BLOCKED = 0.05f;             // a query stops once both transmissions are below it
// Tree coordinates run from 0 to 2^31 - 1 with this value in the middle, so positions on both
// sides of the origin fit an unsigned integer.
constexpr double GEO_HALF_SPACE = 1073741824.0;  // 2^30
constexpr uint32_t GEO_MAX_COORD = 0x7FFFFFFF;

bool GeoIsItem(const GeoItem* n) { return (n->m_flags & GEO_ITEM) != 0; }
uint32_t GeoAxis(const GeoItem* n) { return n->m_flags & GEO_AXIS_MASK; }

// Keeps only the highest set bit: 49152 gives 32768. Zero is answered apart because __builtin_clz
// is undefined for it.
uint32_t GeoHighBit(uint32_t v) { return v ? 1u << (31 - __builtin_clz(v)) : 0; }

// While first is set, box is overwritten whole, so its old contents never count as something to
// enclose.
void GeoJoin(float* box, const float* other, bool* first) {
    if (*first) {
        memcpy(box, other, 6 * sizeof(float));
        *first = false;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (other[2 * k] < box[2 * k]) box[2 * k] = other[2 * k];
        if (other[2 * k + 1] > box[2 * k + 1]) box[2 * k + 1] = other[2 * k + 1];
    }
}

float GeoAxisOf(const MixVector& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }
MixVector GeoSub(const MixVector& a, const MixVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MixVector GeoCross(const MixVector& a, const MixVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float GeoDot(const MixVector& a, const MixVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
MixVector GeoAlong(const MixVector& s, const MixVector& e, float t) {
    return {s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t, s.z + (e.z - s.z) * t};
}
MixVector GeoApply(const float m[3][3], const MixVector& v) {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

struct GeoLineTest {
    MixVector m_start, m_end;
    float m_direct = 1.0f, m_reverb = 1.0f;
    GeometryI* m_geometry = nullptr;
};

// Visitor for an object's own tree; true means go on. The polygon counts only if s and e lie
// strictly on opposite sides of its plane and the crossing falls inside its outline.
bool GeoPolygonTest(GeoItem* item, const MixVector& s, const MixVector& e, void* context) {
    GeoLineTest* test = (GeoLineTest*)context;
    const GeoPolygon* p = (const GeoPolygon*)item->m_owner;
    float ds = GeoDot(p->m_normal, s) - p->m_d, de = GeoDot(p->m_normal, e) - p->m_d;
    if (ds >= 0 && de >= 0) return true;
    // A single-sided polygon lets through a segment that starts on the side its normal points to.
    if (ds > 0 && !p->m_doubleSided) return true;
    if (ds <= 0 && de <= 0) return true;
    // The signs of ds and de are strictly opposite by now, so the divisor is not zero. With ds =
    // -1 and de = 3 the crossing lies at -1 / -4 = 0.25 of the way.
    MixVector at = GeoAlong(s, e, ds / (ds - de));
    for (uint16_t i = 0; i < p->m_count; ++i) {
        const MixVector& a = p->m_vertices[i == 0 ? p->m_count - 1 : i - 1];
        const MixVector& b = p->m_vertices[i];
        // An edge crossed with the normal points out of the polygon, because Refresh derives the
        // normal from the same winding. A positive product is therefore outside, and a point
        // exactly on an edge is a hit. Testing against whole edge lines suits convex outlines.
        if (GeoDot(GeoSub(at, a), GeoCross(GeoSub(b, a), p->m_normal)) > 0) return true;
    }
    // Two polygons with occlusions of 0.8 leave 0.2 and then 0.04 of the sound; the walk ends only
    // when both figures are that low.
    test->m_direct *= 1.0f - p->m_direct;
    test->m_reverb *= 1.0f - p->m_reverb;
    return !(test->m_direct < GEO_BLOCKED && test->m_reverb < GEO_BLOCKED);
}

// Visitor for the world tree: walks the object's polygons with the segment taken into its space.
// Passing on the inner walk's false ends the world walk as well.
bool GeoGeometryTest(GeoItem* item, const MixVector& s, const MixVector& e, void* context) {
    GeoLineTest* test = (GeoLineTest*)context;
    GeometryI* g = (GeometryI*)item->m_owner;
    // Refresh places a point as matrix times point plus position, so the position comes off before
    // the inverse is applied.
    MixVector ls = GeoApply(g->m_inverse, GeoSub(s, g->m_position));
    MixVector le = GeoApply(g->m_inverse, GeoSub(e, g->m_position));
    GeometryI* outer = test->m_geometry;
    test->m_geometry = g;
    bool ran = g->m_tree.Walk(ls, le, GeoPolygonTest, test);
    test->m_geometry = outer;
    return ran;
}
}  // namespace

// --- The tree ------------------------------------------------------------------------------

void GeoTree::AddFreeNode(GeoItem* node) {
    // The node must already be out of the tree: its links are wiped and m_next is reused to thread
    // the free list.
    memset(node->m_box, 0, sizeof node->m_box);
    node->m_flags = GEO_FREE;
    node->m_size = 0;
    node->m_parent = node->m_child[0] = node->m_child[1] = nullptr;
    node->m_list = nullptr;
    node->m_next = m_free;
    m_free = node;
}

GeoItem* GeoTree::TakeNode() {
    GeoItem* n = m_free;
    if (n) {
        m_free = n->m_next;
        n->m_next = nullptr;
        n->m_flags = 0;
    }
    return n;
}

// Turns the box into a centre and a size in tree units. At a scale of 1/65536 one world unit is
// 16384 of them, so an extent of 3 gives 49152 and a size of 32768. The sums are in double because
// a float cannot hold 31 significant bits.
void GeoTree::Compute(GeoItem* item) const {
    float extent = 0;
    for (int k = 0; k < 3; ++k) {
        double mid = ((double)item->m_box[2 * k] + item->m_box[2 * k + 1]) / 2 - m_origin[k];
        double c = std::round(mid * m_scale * GEO_HALF_SPACE + GEO_HALF_SPACE);
        // Clamped before the cast, since converting an out-of-range double to an integer is
        // undefined.
        item->m_centre[k] = c < 0 ? 0 : c > GEO_MAX_COORD ? GEO_MAX_COORD : (uint32_t)c;
        float e = item->m_box[2 * k + 1] - item->m_box[2 * k];
        if (e > extent) extent = e;
    }
    double units = std::round((double)m_scale * extent * GEO_HALF_SPACE);
    item->m_size = units < 1 ? 0 : units >= 2147483648.0 ? 0x80000000u : GeoHighBit((uint32_t)units);
    item->m_flags |= GEO_BOX_DONE;
}

// Rebuilds the boxes from node up to the root; null does nothing. Items on the way are passed
// over: an item's box describes itself alone, and its chain is counted by the internal node above.
void GeoTree::Recompute(GeoItem* node) {
    for (GeoItem* n = node; n; n = n->m_parent) {
        if (GeoIsItem(n)) continue;
        bool first = true;
        // An item below keeps a chain of items at its place: they are inside this node too.
        for (GeoItem* c : n->m_child) {
            if (!c) continue;
            GeoJoin(n->m_box, c->m_box, &first);
            if (GeoIsItem(c))
                for (GeoItem* i = c->m_list; i; i = i->m_next) GeoJoin(n->m_box, i->m_box, &first);
        }
        for (GeoItem* i = n->m_list; i; i = i->m_next) GeoJoin(n->m_box, i->m_box, &first);
        n->m_flags |= GEO_BOX_DONE;
    }
}

void GeoTree::ReinsertList(GeoItem* first) {
    while (first) {
        // Read first, because Insert clears the link.
        GeoItem* next = first->m_next;
        first->m_next = nullptr;
        first->m_parent = nullptr;
        first->m_flags &= ~(GEO_IN_LIST | GEO_INSERTED);
        Insert(first);
        first = next;
    }
}

// Expects m_box to be filled and the item to be out of the tree. A first item becomes the root by
// itself, so internal nodes appear only where two things are split.
void GeoTree::Insert(GeoItem* item) {
    Compute(item);
    item->m_flags |= GEO_ITEM | GEO_INSERTED;
    item->m_flags &= ~GEO_IN_LIST;
    item->m_parent = item->m_child[0] = item->m_child[1] = nullptr;
    item->m_next = nullptr;
    if (!m_root) {
        m_root = item;
        return;
    }
    Descend(item, m_root);
}

// Moves down from n until x either gets a new internal node above n or joins n's list. Splits at
// the same bit are ordered x, y, z from the top down, and the choice of axis keeps to that order.
void GeoTree::Descend(GeoItem* x, GeoItem* n) {
    for (;;) {
        bool internal = !GeoIsItem(n);
        int32_t axis = -1;
        uint32_t best = 0;
        for (int k = 0; k < 3; ++k) {
            uint32_t diff = n->m_centre[k] ^ x->m_centre[k];
            // An internal node's centre says nothing about its contents below the split bit, so
            // lower differences are masked off.
            if (internal) diff &= ~(n->m_size - 1);
            uint32_t b = GeoHighBit(diff);
            // With n split on z at bit 4096, a difference at 4096 on x still belongs above it.
            bool above = b > n->m_size || (internal && b == n->m_size && (uint32_t)k < GeoAxis(n));
            // The bit must also exceed x's size, or the halves would be no larger than the item.
            // The strict comparison with best leaves ties to the lowest axis.
            if (b > x->m_size && above && b > best) {
                best = b;
                axis = k;
            }
        }
        if (axis >= 0) {
            GeoItem* m = TakeNode();
            if (m) {
                m->m_flags = (uint32_t)axis;
                m->m_size = best;
                bool xHigh = (x->m_centre[axis] & best) != 0;
                m->m_child[0] = xHigh ? x : n;
                m->m_child[1] = xHigh ? n : x;
                GeoItem* parent = n->m_parent;
                if (!parent) m_root = m;
                else parent->m_child[parent->m_child[0] == n ? 0 : 1] = m;
                m->m_parent = parent;
                n->m_parent = m;
                x->m_parent = m;
                // The centre of the new cell. Axes before the split axis count as already cut at
                // this bit, so the cell is best wide there and twice that elsewhere. On the split
                // axis, best 8 and coordinate 21 give 21 / 16 * 16 + 8 = 24, the plane the descent
                // compares with.
                for (int k = 0; k < 3; ++k) {
                    uint64_t c = x->m_centre[k];
                    uint64_t unit = (uint32_t)k >= (uint32_t)axis ? 2ull * best : best;
                    m->m_centre[k] = (uint32_t)(c / unit * unit + unit / 2);
                }
                // Items hanging at n were placed before this split existed: they may be too large
                // for its halves or lie on the other side. They come off before the boxes are
                // rebuilt and start again from the root once m is linked.
                GeoItem* hung = n->m_list;
                n->m_list = nullptr;
                Recompute(m);
                ReinsertList(hung);
                return;
            }
            // Every item brings a node, so this is not reached; hanging the item here
            // still keeps it found.
        }
        // x stays here if n is an item it cannot be split from, or a node whose split is no
        // coarser than x's size.
        if (!internal || n->m_size <= x->m_size || axis >= 0) {
            // Into n's list, smallest first.
            x->m_flags |= GEO_IN_LIST;
            x->m_parent = n;
            GeoItem** at = &n->m_list;
            while (*at && (*at)->m_size < x->m_size) at = &(*at)->m_next;
            x->m_next = *at;
            *at = x;
            Recompute(n);
            return;
        }
        uint32_t k = GeoAxis(n);
        // The centre alone picks the side, so x may reach across the plane. The walk goes by the
        // boxes, which Recompute widens to cover it.
        n = x->m_centre[k] < n->m_centre[k] ? n->m_child[1] : n->m_child[0];
    }
}

// An item that is not in the tree is ignored. Whatever hangs on x is detached first and reinserted
// last, when x can no longer be met on the way down.
void GeoTree::Remove(GeoItem* x) {
    if (!(x->m_flags & GEO_INSERTED)) return;
    GeoItem* chain = x->m_list;
    x->m_list = nullptr;
    if (x->m_flags & GEO_IN_LIST) {
        GeoItem* owner = x->m_parent;
        GeoItem** at = &owner->m_list;
        while (*at && *at != x) at = &(*at)->m_next;
        if (*at) *at = x->m_next;
        Recompute(owner);
    } else if (x == m_root) {
        m_root = nullptr;
    } else {
        // With one child gone the internal node splits nothing, so the sibling takes its place and
        // the node becomes free again. Its list is saved first because AddFreeNode wipes it.
        GeoItem* p = x->m_parent;
        GeoItem* other = p->m_child[0] == x ? p->m_child[1] : p->m_child[0];
        GeoItem* g = p->m_parent;
        if (!g) m_root = other;
        else g->m_child[g->m_child[0] == p ? 0 : 1] = other;
        other->m_parent = g;
        GeoItem* hung = p->m_list;
        p->m_list = nullptr;
        AddFreeNode(p);
        Recompute(g);
        ReinsertList(hung);
    }
    x->m_parent = nullptr;
    x->m_next = nullptr;
    x->m_flags &= ~(GEO_IN_LIST | GEO_INSERTED);
    ReinsertList(chain);
}

// To be called after m_box changes. An item that keeps its size and cell only needs the boxes
// above it rebuilt.
void GeoTree::Update(GeoItem* x) {
    if (!(x->m_flags & GEO_INSERTED)) {
        Insert(x);
        return;
    }
    uint32_t size = x->m_size, centre[3] = {x->m_centre[0], x->m_centre[1], x->m_centre[2]};
    Compute(x);
    bool same = x->m_size == size;
    // Splits that separate x use bits above its size, so lower changes cannot move it. With size 8
    // the low four bits are dropped: a centre going from 37 to 46 stays, one going to 48 moves.
    // For size 0 the formula would give an empty mask and miss every move.
    uint64_t mask = size ? ~(2ull * size - 1) : ~0ull;
    for (int k = 0; k < 3 && same; ++k) same = ((centre[k] ^ x->m_centre[k]) & mask) == 0;
    if (same) {
        Recompute(x->m_parent);
        return;
    }
    Remove(x);
    Insert(x);
}

bool GeoTree::Walk(const MixVector& start, const MixVector& end, Visit visit, void* context) {
    return !m_root || WalkNode(m_root, start, end, visit, context);
}

// s and e are copies, so clipping here does not touch the sibling's segment. The high side goes
// first whichever way the segment runs, so visitors cannot expect hits in order from the start.
bool GeoTree::WalkNode(GeoItem* n, MixVector s, MixVector e, Visit visit, void* context) {
    // Comes before the box test because an item's box does not cover what hangs on it. The boxes
    // of these items are not tested, so the visitor has to be exact by itself.
    for (GeoItem* i = n->m_list; i; i = i->m_next)
        if (!visit(i, s, e, context)) return false;
    for (int plane = 0; plane < 6; ++plane) {
        int k = plane / 2;
        float bound = n->m_box[plane];
        // Distances are negative outside the plane. For a minimum of 10, s at 4 and e at 16 give
        // -6 and 6, so s moves by -6 / -12, half way, to 10.
        float ds = plane & 1 ? bound - GeoAxisOf(s, k) : GeoAxisOf(s, k) - bound;
        float de = plane & 1 ? bound - GeoAxisOf(e, k) : GeoAxisOf(e, k) - bound;
        // Missing this box is no reason to end the walk, hence true.
        if (ds < 0 && de < 0) return true;
        if (ds < 0) s = GeoAlong(s, e, ds / (ds - de));
        else if (de < 0) e = GeoAlong(s, e, ds / (ds - de));
    }
    if (GeoIsItem(n)) return visit(n, s, e, context);
    if (!WalkNode(n->m_child[0], s, e, visit, context)) return false;
    return WalkNode(n->m_child[1], s, e, visit, context);
}

// --- Geometry objects ----------------------------------------------------------------------

MIX_RESULT GeometryI::AddPolygon(float direct, float reverb, bool doubleSided, int32_t count, const MixVector* vertices,
                                 int32_t* index) {
    // The upper limit is the most the 16-bit m_count can hold.
    if (count < 3 || count > 65535 || !vertices) return MIX_ERR_BAD_PARAM;
    // The array holds pointers, so growing it moves no polygon; the tree links straight to the
    // m_item and m_spare inside each one.
    if (m_polygonCount == m_polygonCapacity) {
        int32_t capacity = m_polygonCapacity ? m_polygonCapacity * 2 : 16;
        GeoPolygon** grown = (GeoPolygon**)MIX_ALLOC(sizeof(GeoPolygon*) * (size_t)capacity);
        if (!grown) return MIX_ERR_NO_MEMORY;
        if (m_polygons) memcpy(grown, m_polygons, sizeof(GeoPolygon*) * (size_t)m_polygonCount);
        MIX_FREE(m_polygons);
        m_polygons = grown;
        m_polygonCapacity = capacity;
    }
    GeoPolygon* p = MIX_NEW(GeoPolygon);
    if (!p) return MIX_ERR_NO_MEMORY;
    p->m_vertices = (MixVector*)MIX_ALLOC(sizeof(MixVector) * (size_t)count);
    if (!p->m_vertices) {
        MIX_DELETE(p);
        return MIX_ERR_NO_MEMORY;
    }
    memcpy(p->m_vertices, vertices, sizeof(MixVector) * (size_t)count);
    p->m_count = (uint16_t)count;
    p->m_direct = direct < 0 ? 0 : direct > 1 ? 1 : direct;
    p->m_reverb = reverb < 0 ? 0 : reverb > 1 ? 1 : reverb;
    p->m_doubleSided = doubleSided;
    p->m_item.m_owner = p;
    // The plane, box and place in the tree are worked out by Refresh at the next Query.
    p->m_waiting = true;
    p->m_nextWaiting = m_waiting;
    m_waiting = p;
    if (index) *index = m_polygonCount;
    m_polygons[m_polygonCount++] = p;
    m_manager->MarkDirty(this);
    return MIX_OK;
}

MIX_RESULT GeometryI::SetPosition(const MixVector& position) {
    m_position = position;
    m_manager->MarkDirty(this);
    return MIX_OK;
}

MIX_RESULT GeometryI::SetMatrix(const float m[3][3]) {
    float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    // Written so that a NaN determinant is refused too. A uniform scale of 0.001 gives 1e-9 and
    // passes, 0.00001 gives 1e-15 and fails. Nothing is stored yet, so a refused call leaves the
    // old matrix and inverse matching.
    if (!(std::fabs(det) > 1e-12f)) return MIX_ERR_BAD_PARAM;
    float inv = 1.0f / det;
    m_inverse[0][0] = c00 * inv;
    m_inverse[1][0] = c01 * inv;
    m_inverse[2][0] = c02 * inv;
    m_inverse[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    m_inverse[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    m_inverse[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    m_inverse[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    m_inverse[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    m_inverse[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    memcpy(m_matrix, m, sizeof m_matrix);
    m_manager->MarkDirty(this);
    return MIX_OK;
}

MIX_RESULT GeometryI::SetActive(bool active) {
    // The world tree follows at the next Query; the object's own tree is kept while it is
    // inactive.
    m_active = active;
    m_manager->MarkDirty(this);
    return MIX_OK;
}

// First the waiting polygons enter the object's tree, then the bounds of that tree are placed in
// the world, so the second half depends on the first.
void GeometryI::Refresh() {
    for (GeoPolygon* p = m_waiting; p; p = p->m_nextWaiting) {
        p->m_waiting = false;
        const MixVector& v0 = p->m_vertices[0];
        MixVector normal = {0, 0, 0};
        // Sums the cross products of a triangle fan from vertex 0. The direction follows the
        // winding, and the length is twice the area, zero when all vertices lie on a line.
        for (uint16_t i = 1; i + 1 < p->m_count; ++i) {
            MixVector c = GeoCross(GeoSub(p->m_vertices[i], v0), GeoSub(p->m_vertices[i + 1], v0));
            normal = {normal.x + c.x, normal.y + c.y, normal.z + c.z};
        }
        float length = std::sqrt(GeoDot(normal, normal));
        p->m_degenerate = !(length > 0);
        if (!p->m_degenerate) normal = {normal.x / length, normal.y / length, normal.z / length};
        p->m_normal = normal;
        p->m_d = GeoDot(normal, v0);
        // Giving the spare twice could put a node that is in use back on the free list.
        if (!(p->m_item.m_flags & GEO_SPARE_GIVEN)) {
            m_tree.AddFreeNode(&p->m_spare);
            p->m_item.m_flags |= GEO_SPARE_GIVEN;
        }
        float* box = p->m_item.m_box;
        for (int k = 0; k < 3; ++k) box[2 * k] = box[2 * k + 1] = GeoAxisOf(v0, k);
        for (uint16_t i = 1; i < p->m_count; ++i)
            for (int k = 0; k < 3; ++k) {
                float v = GeoAxisOf(p->m_vertices[i], k);
                if (v < box[2 * k]) box[2 * k] = v;
                if (v > box[2 * k + 1]) box[2 * k + 1] = v;
            }
        // A wall flat along an axis has a box without thickness; clipping to it would put both
        // ends on the plane, which GeoPolygonTest takes as no crossing. The margin prevents that:
        // a 10-unit wall at x = 5 gets 4.9 to 5.1.
        float largest = 0;
        for (int k = 0; k < 3; ++k) largest = std::fmax(largest, box[2 * k + 1] - box[2 * k]);
        for (int k = 0; k < 3; ++k) {
            box[2 * k] -= largest * 0.01f;
            box[2 * k + 1] += largest * 0.01f;
        }
        // A polygon without area has no plane to test, so it keeps its index but stays out of the
        // tree.
        if (p->m_degenerate) m_tree.Remove(&p->m_item);
        else m_tree.Update(&p->m_item);
    }
    m_waiting = nullptr;
    bool first = true;
    memset(m_localBox, 0, sizeof m_localBox);
    if (GeoItem* root = m_tree.m_root) {
        GeoJoin(m_localBox, root->m_box, &first);
        // Needed when the root is an item, whose box leaves out its chain.
        for (GeoItem* i = root->m_list; i; i = i->m_next) GeoJoin(m_localBox, i->m_box, &first);
    }
    float centre[3], half[3];
    for (int k = 0; k < 3; ++k) {
        centre[k] = (m_localBox[2 * k] + m_localBox[2 * k + 1]) / 2;
        half[k] = (m_localBox[2 * k + 1] - m_localBox[2 * k]) / 2;
    }
    MixVector world = GeoApply(m_matrix, {centre[0], centre[1], centre[2]});
    float position[3] = {world.x + m_position.x, world.y + m_position.y, world.z + m_position.z};
    // Absolute values give the reach of the farthest corner. Turned 45 degrees about z, halves of
    // 1 in x and y reach 0.707 + 0.707 = 1.414.
    for (int r = 0; r < 3; ++r) {
        float extent = 0;
        for (int j = 0; j < 3; ++j) extent += std::fabs(m_matrix[r][j]) * half[j];
        m_worldItem.m_box[2 * r] = position[r] - extent;
        m_worldItem.m_box[2 * r + 1] = position[r] + extent;
    }
    if (m_active && m_tree.m_root) m_manager->m_world.Update(&m_worldItem);
    else m_manager->m_world.Remove(&m_worldItem);
}

MIX_RESULT GeometryI::Release() {
    OcclusionManager* manager = m_manager;
    // The object leaves the world tree and both manager lists before its memory goes; left on the
    // dirty list, it would be refreshed by the next Query. Its own tree needs no dismantling, as
    // the items and nodes live inside the polygons freed below.
    manager->m_world.Remove(&m_worldItem);
    manager->m_changed = true;
    for (GeometryI** at = &manager->m_geometries; *at; at = &(*at)->m_nextAll)
        if (*at == this) {
            *at = m_nextAll;
            break;
        }
    for (GeometryI** at = &manager->m_dirty; *at; at = &(*at)->m_nextDirty)
        if (*at == this) {
            *at = m_nextDirty;
            break;
        }
    for (int32_t i = 0; i < m_polygonCount; ++i) {
        MIX_FREE(m_polygons[i]->m_vertices);
        MIX_DELETE(m_polygons[i]);
    }
    MIX_FREE(m_polygons);
    MIX_DELETE(this);
    return MIX_OK;
}

// --- The manager ---------------------------------------------------------------------------

OcclusionManager::OcclusionManager(float worldSize) : m_worldSize(worldSize > 0 ? worldSize : 65536.0f) {
    // A coordinate equal to the world size lands 2^30 units from the middle, at the edge of the
    // tree's range.
    m_world.m_scale = 1.0f / m_worldSize;
}

OcclusionManager::~OcclusionManager() {
    while (m_geometries) m_geometries->Release();
    // The nodes go last because each Release above still works on the world tree built from them.
    while (GeoWorldNode* n = m_nodes) {
        m_nodes = n->m_nextNode;
        MIX_DELETE(n);
    }
}

MIX_RESULT OcclusionManager::CreateGeometry(GeometryI** out) {
    if (!out) return MIX_ERR_BAD_PARAM;
    GeometryI* g = MIX_NEW(GeometryI);
    if (!g) return MIX_ERR_NO_MEMORY;
    g->m_manager = this;
    g->m_tree.m_scale = m_world.m_scale;
    g->m_worldItem.m_owner = g;
    // Each object brings the world tree one internal node. Nodes are interchangeable and
    // may serve anywhere in the tree, so the manager keeps them until it goes.
    GeoWorldNode* node = MIX_NEW(GeoWorldNode);
    if (!node) {
        MIX_DELETE(g);
        return MIX_ERR_NO_MEMORY;
    }
    node->m_nextNode = m_nodes;
    m_nodes = node;
    m_world.AddFreeNode(&node->m_node);
    // The object enters the world tree only through Refresh, once it is active and its own tree
    // holds a polygon.
    g->m_nextAll = m_geometries;
    m_geometries = g;
    *out = g;
    return MIX_OK;
}

void OcclusionManager::MarkDirty(GeometryI* g) {
    m_changed = true;
    // One place on the list is enough, and linking the object twice would break the chain.
    if (g->m_dirty) return;
    g->m_dirty = true;
    g->m_nextDirty = m_dirty;
    m_dirty = g;
}

MIX_RESULT OcclusionManager::Query(const MixVector& start, const MixVector& end, float* direct, float* reverb) {
    // Changes gathered since the last query are settled here, once per object however many there
    // were.
    while (GeometryI* g = m_dirty) {
        m_dirty = g->m_nextDirty;
        g->m_nextDirty = nullptr;
        g->m_dirty = false;
        g->Refresh();
    }
    GeoLineTest test;
    test.m_start = start;
    test.m_end = end;
    // The walk's answer is not needed: stopped early or not, test holds the transmissions. Two
    // polygons of 0.5 leave 0.25, reported as 0.75.
    m_world.Walk(start, end, GeoGeometryTest, &test);
    if (direct) *direct = 1.0f - test.m_direct;
    if (reverb) *reverb = 1.0f - test.m_reverb;
    return MIX_OK;
}

}  // namespace IMixer
