/*
 * Inserts segments one at a time into two structures that must stay in step: the trapezoids with
 * their above and below links, and the query graph whose sinks point at them. InsertSegment cuts a
 * segment into pieces at its crossings, and InsertPiece splits the trapezoids at both ends of a
 * piece so that it runs exactly from a top vertex to a bottom vertex. CollectCrossed, SplitAlong
 * and ReplaceCrossed then work in that order on m_crossed, which lists the crossed trapezoids from
 * bottom to top. Failures set m_failed, which ends the insertion.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Path/PathBuild.h"
#include "Engine/Map/Path/PathData.h"
#include "Engine/Map/Services/MsProgress.h"

// The incremental trapezoidal map: each piece of a segment splits the trapezoids it
// crosses into a left and a right part, merging parts bounded by the same two segments.
// Nearly equal coordinates (within 0.01) are judged as equal where a piece meets the top
// or bottom of a trapezoid, so rounding in the input does not leave slivers.

using namespace IPath::IBuild;
using Trapezoid = CPathBuild::Trapezoid;
using QueryNode = CPathBuild::QueryNode;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

bool Horizontal(const PathSegment& s) { return PathBuildNearlyEqual(s.start.y, s.end.y); }

// The end points are returned as stored, without arithmetic, so trapezoids that meet at a vertex
// get the identical x. Callers keep horizontal segments away, as these have no single x for a y.
double XAtY(const PathSegment& s, double y) {
    if (y == s.start.y) return s.start.x;
    if (y == s.end.y) return s.end.x;
    ASSERT_TEXT(s.vector.y != 0.0, "segment.vector.y");
    return s.start.x + (y - s.start.y) / s.vector.y * s.vector.x;
}

// Negative on the left, positive on the right, zero on the line. For a segment from (0, 10) down
// to (0, 0), the point (-3, 5) gives -30 and (3, 5) gives 30. A horizontal segment runs towards
// smaller x, so points above it count as left.
double Side(const PathSegment& s, const PathPointD& p) {
    return (p.y - s.start.y) * s.vector.x - (p.x - s.start.x) * s.vector.y;
}

// Sets the walls and derives the four corner x values from them. A missing wall gives an infinite
// x; a horizontal wall takes the x of the top and bottom vertices, because XAtY would divide by a
// height near zero.
void SetTrapezoid(Trapezoid* t, const PathSegment* left, const PathSegment* right, const PathPointD& top,
                  const PathPointD& bottom) {
    t->left = left;
    t->right = right;
    t->top = top;
    t->bottom = bottom;
    if (!left) {
        t->topLeftX = t->bottomLeftX = -INF;
    } else if (Horizontal(*left)) {
        t->topLeftX = top.x;
        t->bottomLeftX = bottom.x;
    } else {
        t->topLeftX = XAtY(*left, top.y);
        t->bottomLeftX = XAtY(*left, bottom.y);
    }
    if (!right) {
        t->topRightX = t->bottomRightX = INF;
    } else if (Horizontal(*right)) {
        t->topRightX = top.x;
        t->bottomRightX = bottom.x;
    } else {
        t->topRightX = XAtY(*right, top.y);
        t->bottomRightX = XAtY(*right, bottom.y);
    }
}

// True when the piece passes through the bottom edge of t. The bottom vertex must come after the
// start and before the end of the piece; where the heights are within 0.01, x decides the order
// instead of y. The x of the piece at that height must then fall within the edge, with the same
// slack.
bool CrossesBottom(const PathSegment& s, const Trapezoid* t) {
    if (Horizontal(s)) return false;
    const PathPointD& w = t->bottom;
    if (PathBuildNearlyEqual(w.y, s.start.y) ? !(w.x < s.start.x) : !(w.y < s.start.y)) return false;
    if (PathBuildNearlyEqual(w.y, s.end.y) ? !(w.x > s.end.x) : !(w.y >= s.end.y)) return false;
    const double x = XAtY(s, w.y);
    return (x <= t->bottomRightX || PathBuildNearlyEqual(x, t->bottomRightX)) &&
           (x >= t->bottomLeftX || PathBuildNearlyEqual(x, t->bottomLeftX));
}

bool CrossesTop(const PathSegment& s, const Trapezoid* t) {
    if (Horizontal(s)) return false;
    const PathPointD& v = t->top;
    if (PathBuildNearlyEqual(v.y, s.end.y) ? !(v.x > s.end.x) : !(v.y <= s.start.y)) return false;
    if (PathBuildNearlyEqual(v.y, s.start.y) ? !(v.x < s.end.x) : !(v.y >= s.end.y)) return false;
    const double x = XAtY(s, v.y);
    return x >= t->topLeftX - PATH_BUILD_NEAR && x <= t->topRightX + PATH_BUILD_NEAR;
}

// The start must lie strictly below the top, so a start level with it belongs to a trapezoid
// higher up. A start exactly on a wall counts as inside.
bool ContainsStart(const Trapezoid* t, const PathSegment& s) {
    if (!(s.start.y < t->top.y)) return false;
    if (PathBuildNearlyEqual(t->bottom.y, s.start.y) ? !(t->bottom.x <= s.start.x) : !(t->bottom.y <= s.start.y))
        return false;
    if (t->left && Side(*t->left, s.start) < 0.0) return false;
    if (t->right && Side(*t->right, s.start) > 0.0) return false;
    return true;
}

// The neighbour of a climb (up) or descent (down) along the piece, or null.
Trapezoid* NextAlong(const PathSegment& s, Trapezoid* const n[2], bool up) {
    // Relies on slot 0 being filled whenever slot 1 is. A sole neighbour is accepted on whichever
    // test holds.
    if (!n[1]) {
        Trapezoid* a = n[0];
        return a && (CrossesTop(s, a) || CrossesBottom(s, a) || ContainsStart(a, s)) ? a : nullptr;
    }
    // The edge shared with the current trapezoid is tried first on both neighbours: the bottom
    // when climbing, the top when descending. Then comes the far edge, and last whether the
    // neighbour holds the start.
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < 2; ++i) {
            bool hit = pass == 2   ? ContainsStart(n[i], s)
                       : (pass == 0) == up ? CrossesBottom(s, n[i])
                                           : CrossesTop(s, n[i]);
            if (hit) return n[i];
        }
    return nullptr;
}

void Replace(Trapezoid* n[2], const Trapezoid* from, Trapezoid* to) {
    for (int i = 0; i < 2; ++i)
        if (n[i] == from) n[i] = to;
}

void Set2(Trapezoid* n[2], Trapezoid* a, Trapezoid* b) {
    n[0] = a;
    n[1] = b;
}

bool Degenerate(double a, double b) { return std::fabs(a - b) <= PATH_BUILD_NEAR; }

}  // namespace

namespace IPath::IBuild {

VertexKey PathBuildVertexKey(const PathPointD& p) {
    // Truncates towards zero onto a 0.01 grid, so 1.237 becomes cell 123. Going through an integer
    // also turns a negative zero into plain zero, which keeps equal keys equal byte for byte, as
    // the hash over raw bytes needs.
    return {(double)(int64_t)(p.x / PATH_BUILD_NEAR) * PATH_BUILD_NEAR,
            (double)(int64_t)(p.y / PATH_BUILD_NEAR) * PATH_BUILD_NEAR};
}

size_t VertexKeyHash::operator()(const VertexKey& k) const {
    uint8_t bytes[16];
    std::memcpy(bytes, &k.x, 8);
    std::memcpy(bytes + 8, &k.y, 8);
    return HashBytes(bytes, 16);
}

}  // namespace IPath::IBuild

CPathBuild::CPathBuild() = default;
CPathBuild::~CPathBuild() {
    if (m_bsp) PathBspDestroy(m_bsp);
}

void CPathBuild::Fail(const char* what) {
    // The first failure alone is logged; later ones usually follow from it.
    if (!m_failed) LogMsgA(LOG_ERROR, "Failure: %s in path map %u", what, m_map);
    m_failed = true;
}

// Appends to the end of the list, so a walk in progress still reaches new trapezoids. Ids are not
// reused, even when the pool hands out a freed object.
Trapezoid* CPathBuild::NewTrapezoid() {
    Trapezoid* t = m_trapezoids.New();
    t->id = ++m_trapezoidCounter;
    t->portalLeft = t->portalRight = PATH_PORTAL_NONE;
    t->prev = m_last;
    t->next = nullptr;
    if (m_last)
        m_last->next = t;
    else
        m_first = t;
    m_last = t;
    return t;
}

// Takes t out of the list only. Neighbour links and the sink that still name t are the caller's to
// redirect.
void CPathBuild::FreeTrapezoid(Trapezoid* t) {
    (t->prev ? t->prev->next : m_first) = t->next;
    (t->next ? t->next->prev : m_last) = t->prev;
    m_trapezoids.Free(t);
}

QueryNode* CPathBuild::NewNode(uint8_t kind) {
    QueryNode* n = m_nodes.New();
    n->kind = kind;
    n->id = ++m_nodeCounter;
    return n;
}

QueryNode* CPathBuild::NewSink(Trapezoid* t) {
    QueryNode* n = NewNode(SINK_NODE);
    n->trapezoid = t;
    t->sink = n;
    return n;
}

void CPathBuild::AddVertex(const PathPointD& p) {
    VertexKey key = PathBuildVertexKey(p);
    // The first point in a grid cell fixes its index; later ones add nothing. The rounded key is
    // stored, not the point.
    if (m_vertexIndex.emplace(key, (uint32_t)m_vertices.size()).second) m_vertices.push_back(key);
}

// Descends from the root to the sink that holds p. A point equal to a Y node's vertex goes above,
// and one exactly on an X node's segment goes left. Null when the way leads to a child that the
// finishing passes have cleared.
Trapezoid* CPathBuild::Locate(const PathPointD& p) const {
    const QueryNode* n = m_root;
    while (n) {
        if (n->kind == SINK_NODE) return n->trapezoid;
        if (n->kind == Y_NODE) {
            const PathPointD& q = n->point;
            n = n->child[(q.y < p.y || (q.y == p.y && q.x <= p.x)) ? 0 : 1];
        } else {
            n = n->child[Side(n->segment, p) <= 0.0 ? 0 : 1];
        }
    }
    return nullptr;
}

// Cuts t at the height of p and returns the upper part; the lower one is its below[0]. Both keep
// the walls of t, and t is freed, so the caller must drop its pointer.
Trapezoid* CPathBuild::SplitAtPoint(Trapezoid* t, const PathPointD& p) {
    Trapezoid* upper = NewTrapezoid();
    Trapezoid* lower = NewTrapezoid();
    SetTrapezoid(upper, t->left, t->right, t->top, p);
    SetTrapezoid(lower, t->left, t->right, p, t->bottom);
    Set2(upper->above, t->above[0], t->above[1]);
    Set2(upper->below, lower, nullptr);
    Set2(lower->above, upper, nullptr);
    Set2(lower->below, t->below[0], t->below[1]);
    for (Trapezoid* a : t->above)
        if (a) Replace(a->below, t, upper);
    for (Trapezoid* b : t->below)
        if (b) Replace(b->above, t, lower);
    // The old sink is turned into the Y node in place, so its parents, however many there are,
    // need no change.
    QueryNode* y = t->sink;
    NewSink(upper);
    NewSink(lower);
    y->kind = Y_NODE;
    y->trapezoid = nullptr;
    y->point = p;
    y->child[0] = upper->sink;
    y->child[1] = lower->sink;
    FreeTrapezoid(t);
    return upper;
}

// Starts from a single trapezoid that covers the whole plane, with infinite corners and no walls.
void CPathBuild::InsertSegments(uint32_t count, const PathSegment* segments, MsProgress* progress) {
    Trapezoid* t = NewTrapezoid();
    SetTrapezoid(t, nullptr, nullptr, {INF, INF}, {-INF, -INF});
    m_root = NewSink(t);
    m_bsp = PathBspCreate(m_map);
    m_pieces.clear();
    // Leaves room for two pieces per segment on average. The capacity is fixed up front because
    // growth would move the pieces and leave the wall pointers dangling.
    m_pieceCapacity = 2 * (size_t)count;
    m_pieces.reserve(m_pieceCapacity);
    for (uint32_t i = 0; i < count && !m_failed; ++i) {
        InsertSegment(segments[i]);
        if (progress && progress->m_callback) {
            const MsTask* task = progress->m_tasks.Top();
            // Maps the share done into the range of the current task: with a range from 0 to 0.8,
            // segment 100 of 400 reports 0.2.
            float at = task->start + (task->end - task->start) * (float)(i + 1) / (float)count;
            progress->m_callback(progress->m_userValue, at);
        }
    }
    PathBspDestroy(m_bsp);
    m_bsp = nullptr;
}

// Turns the sorted parameters into points and inserts the stretch between each two neighbours. For
// a segment from (0, 10) to (0, 0) with parameters 0, 0.4 and 1, the points lie at y 10, 6 and 0,
// which gives two pieces.
void CPathBuild::InsertSegment(const PathSegment& segment) {
    PathSegment clipped;
    m_bsp->SplitSegment(segment, &clipped, &m_splits);
    if (m_splits.empty()) return;
    m_points.clear();
    for (const PathSplit& s : m_splits) {
        PathPointD p = {segment.start.x + s.t * segment.vector.x, segment.start.y + s.t * segment.vector.y};
        if (s.isNew) AddVertex(p);
        m_points.push_back(p);
    }
    for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        if (m_pieces.size() == m_pieceCapacity) {
            // The store never grows: trapezoids point into it.
            Fail("more pathing pieces than the store holds");
            return;
        }
        // Copied from the segment so that map and portal carry over to each piece.
        PathSegment piece = segment;
        piece.start = m_points[i];
        piece.end = m_points[i + 1];
        piece.vector = {piece.end.x - piece.start.x, piece.end.y - piece.start.y};
        // Two parameters can round to the same point; a piece without a direction could not be
        // placed.
        if (piece.vector.x == 0.0 && piece.vector.y == 0.0) continue;
        m_pieces.push_back(piece);
        if (!InsertPiece(m_pieces.back(), clipped)) return;
    }
}

// Inserts one piece. In an empty plane, a piece from (0, 10) to (0, 0) first cuts at y 10, then at
// y 0, and the middle part is split into left and right, which leaves four trapezoids.
bool CPathBuild::InsertPiece(const PathSegment& s, const PathSegment& clipped) {
    const uint32_t limit = m_trapezoids.Live() + 1;
    // Probes a tenth of the way in, because several trapezoids may meet at the start itself.
    Trapezoid* t = Locate({s.start.x + 0.1 * s.vector.x, s.start.y + 0.1 * s.vector.y});
    if (!t) return Fail("piece outside the trapezoid map"), false;
    // The probe can lie some trapezoids below the start, so climb while the next one's bottom is
    // not above it. The limit turns a cycle in the links into a failure instead of an endless
    // loop.
    for (uint32_t steps = 0;; ++steps) {
        if (steps > limit) return Fail("climb does not end"), false;
        Trapezoid* c = NextAlong(s, t->above, true);
        if (!c) break;
        bool below = PathBuildNearlyEqual(c->bottom.y, s.start.y) ? s.start.x > c->bottom.x
                                                                   : c->bottom.y <= s.start.y;
        if (!below) break;
        t = c;
    }
    // No cut is needed when the start is already the top vertex of t.
    if (!(s.start == t->top)) SplitAtPoint(t, s.start);

    // Located afresh, since the split above may have freed the trapezoid found before.
    Trapezoid* b = Locate({s.end.x - 0.1 * s.vector.x, s.end.y - 0.1 * s.vector.y});
    if (!b) return Fail("piece outside the trapezoid map"), false;
    for (uint32_t steps = 0;; ++steps) {
        if (steps > limit) return Fail("descent does not end"), false;
        Trapezoid* c = NextAlong(s, b->below, false);
        if (!c) break;
        bool atOrBelow = PathBuildNearlyEqual(c->top.y, s.end.y) ? s.end.x >= c->top.x : c->top.y < s.end.y;
        if (atOrBelow) break;
        b = c;
    }
    // The upper part is kept, so the bottom vertex of b is now exactly the end of the piece, where
    // CollectCrossed begins.
    if (!(s.end == b->bottom)) b = SplitAtPoint(b, s.end);

    if (!CollectCrossed(s, clipped, b)) return false;
    if (!SplitAlong(&s)) return false;
    ReplaceCrossed(clipped);
    return true;
}

// Climbs from the trapezoid at the piece's end to the one whose top is its start, recording each
// on the way.
bool CPathBuild::CollectCrossed(const PathSegment& s, const PathSegment& clipped, Trapezoid* t) {
    m_crossed.clear();
    const uint32_t limit = m_trapezoids.Live() + 1;
    for (;;) {
        if (m_crossed.size() > limit) return Fail("crossed trapezoids do not end"), false;
        m_crossed.push_back({t, nullptr, nullptr});
        if (PathBuildNearlyEqual(t->top.y, s.start.y) && t->top.x >= s.start.x) return true;
        if (!t->above[0]) return Fail("piece leaves the trapezoids it crosses"), false;
        // Tested with the clipped segment rather than the piece. If it does not enter the left
        // neighbour, the right one must exist.
        Trapezoid* next = CrossesBottom(clipped, t->above[0]) ? t->above[0] : t->above[1];
        if (!next) return Fail("piece leaves the trapezoids it crosses"), false;
        t = next;
    }
}

bool CPathBuild::SplitAlong(const PathSegment* piece) {
    const size_t n = m_crossed.size();
    // All parts are made before any is linked, since the links below refer to the parts of the
    // next and previous trapezoid.
    for (Crossed& c : m_crossed) {
        c.left = NewTrapezoid();
        c.right = NewTrapezoid();
        SetTrapezoid(c.left, c.orig->left, piece, c.orig->top, c.orig->bottom);
        SetTrapezoid(c.right, piece, c.orig->right, c.orig->top, c.orig->bottom);
        NewSink(c.left);
        NewSink(c.right);
    }
    for (size_t k = 0; k < n; ++k) {
        Crossed& c = m_crossed[k];
        Trapezoid* t = c.orig;
        Trapezoid* L = c.left;
        Trapezoid* R = c.right;
        if (k + 1 < n) {
            const Crossed& nx = m_crossed[k + 1];
            // Slot 0 is the left neighbour, slot 1 the right. If the piece goes on through the
            // left one, the right one touches only the right part, which gets it as second
            // neighbour; the other branch is the mirror image.
            if (nx.orig == t->above[0]) {
                Set2(L->above, nx.left, nullptr);
                Set2(R->above, nx.right, t->above[1]);
                if (t->above[1]) t->above[1]->below[0] = R;
            } else {
                ASSERT_TEXT(t->above[1] == nx.orig, "orig->above[1] == next.orig");
                Set2(L->above, t->above[0], nx.left);
                Set2(R->above, nx.right, nullptr);
                t->above[0]->below[0] = L;
            }
        }
        if (k > 0) {
            const Crossed& pv = m_crossed[k - 1];
            if (pv.orig == t->below[0]) {
                Set2(L->below, pv.left, nullptr);
                Set2(R->below, pv.right, t->below[1]);
                if (t->below[1]) t->below[1]->above[0] = R;
            } else {
                ASSERT_TEXT(t->below[1] == pv.orig, "orig->below[1] == prev.orig");
                Set2(L->below, t->below[0], pv.left);
                Set2(R->below, pv.right, nullptr);
                t->below[0]->above[0] = L;
            }
        }
    }
    // The loop links only between crossed trapezoids. The lower edge of the first and the upper
    // edge of the last border on trapezoids that were not split.
    LinkBottom(m_crossed.front());
    LinkTop(m_crossed.back());
    return true;
}

// Links the two lowest parts to what lies below. A part whose bottom edge is at most 0.01 wide is
// a corner and gets no neighbour there. If the bottom of t spans x 0 to 10 above a single
// neighbour, a piece ending at 4 gives that neighbour {L, R}, at 10 {L, null} and at 0 {R, null}.
void CPathBuild::LinkBottom(const Crossed& c) {
    Trapezoid* t = c.orig;
    Trapezoid* L = c.left;
    Trapezoid* R = c.right;
    const bool degL = Degenerate(L->bottomLeftX, L->bottomRightX);
    const bool degR = Degenerate(R->bottomLeftX, R->bottomRightX);
    if (!degL && !degR) {
        Set2(L->below, t->below[0], nullptr);
        Set2(R->below, t->below[1] ? t->below[1] : t->below[0], nullptr);
    } else if (degR && !degL) {
        Set2(L->below, t->below[0], t->below[1]);
        Set2(R->below, nullptr, nullptr);
    } else if (degL && !degR) {
        Set2(R->below, t->below[0], t->below[1]);
        Set2(L->below, nullptr, nullptr);
    } else {
        Set2(L->below, nullptr, nullptr);
        Set2(R->below, nullptr, nullptr);
    }
    // With two neighbours below, each has t as its only link up, so slot 0 is simply overwritten
    // by the part that took it.
    if (t->below[1]) {
        for (Trapezoid* b : L->below)
            if (b) b->above[0] = L;
        for (Trapezoid* b : R->below)
            if (b) b->above[0] = R;
        return;
    }
    Trapezoid* b = t->below[0];
    if (!b) return;
    ASSERT_TEXT(b->above[0], "below->above[0]");
    // The neighbour below also touches another trapezoid beside t, so only the slot of t may
    // change. When L is a corner, the other one moves to slot 0 to leave no hole.
    if (b->above[1]) {
        if (b->above[0] == t) {
            if (degL)
                Set2(b->above, b->above[1], nullptr);
            else
                b->above[0] = L;
        } else {
            ASSERT_TEXT(b->above[1] == t, "below->above[1] == orig");
            b->above[1] = degR ? nullptr : R;
        }
    } else {
        ASSERT_TEXT(b->above[0] == t, "below->above[0] == orig");
        Trapezoid* parts[2] = {degL ? nullptr : L, degR ? nullptr : R};
        Set2(b->above, parts[0] ? parts[0] : parts[1], parts[0] ? parts[1] : nullptr);
    }
}

// The mirror of LinkBottom for the two highest parts, with the same rule that a top edge of at
// most 0.01 gets no neighbour.
void CPathBuild::LinkTop(const Crossed& c) {
    Trapezoid* t = c.orig;
    Trapezoid* L = c.left;
    Trapezoid* R = c.right;
    const bool degL = Degenerate(L->topLeftX, L->topRightX);
    const bool degR = Degenerate(R->topLeftX, R->topRightX);
    if (!degL && !degR) {
        Set2(L->above, t->above[0], nullptr);
        Set2(R->above, t->above[1] ? t->above[1] : t->above[0], nullptr);
    } else if (degR && !degL) {
        Set2(L->above, t->above[0], t->above[1]);
        Set2(R->above, nullptr, nullptr);
    } else if (degL && !degR) {
        Set2(R->above, t->above[0], t->above[1]);
        Set2(L->above, nullptr, nullptr);
    } else {
        Set2(L->above, nullptr, nullptr);
        Set2(R->above, nullptr, nullptr);
    }
    if (t->above[1]) {
        for (Trapezoid* a : L->above)
            if (a) a->below[0] = L;
        for (Trapezoid* a : R->above)
            if (a) a->below[0] = R;
        return;
    }
    Trapezoid* a = t->above[0];
    if (!a) return;
    ASSERT_TEXT(a->below[0], "above->below[0]");
    if (a->below[1]) {
        if (a->below[0] == t) {
            if (degL)
                Set2(a->below, a->below[1], nullptr);
            else
                a->below[0] = L;
        } else {
            ASSERT_TEXT(a->below[1] == t, "above->below[1] == orig");
            a->below[1] = degR ? nullptr : R;
        }
    } else {
        ASSERT_TEXT(a->below[0] == t, "above->below[0] == orig");
        Trapezoid* parts[2] = {degL ? nullptr : L, degR ? nullptr : R};
        Set2(a->below, parts[0] ? parts[0] : parts[1], parts[0] ? parts[1] : nullptr);
    }
}

// Extends the lower trapezoid over the upper one, taking its top and its links upwards; the bottom
// of the lower one stays.
void CPathBuild::MergeInto(Trapezoid* into, Trapezoid* from) {
    Set2(into->above, from->above[0], from->above[1]);
    into->topLeftX = from->topLeftX;
    into->topRightX = from->topRightX;
    into->top = from->top;
    for (Trapezoid* a : from->above)
        if (a) Replace(a->below, from, into);
    // This sink is not yet in the query graph, because ReplaceCrossed hooks up a part only after
    // its merge is decided.
    m_nodes.Free(from->sink);
    FreeTrapezoid(from);
}

// Turns the sink of each crossed trapezoid into an X node, merging parts as it climbs. With left
// walls A, A, B and right walls C, D, D, the first two left parts become one and the last two
// right parts become one, so six parts end as four.
void CPathBuild::ReplaceCrossed(const PathSegment& clipped) {
    Trapezoid* cl = m_crossed[0].left;
    Trapezoid* cr = m_crossed[0].right;
    for (size_t k = 0; k < m_crossed.size(); ++k) {
        Trapezoid* t = m_crossed[k].orig;
        QueryNode* x = t->sink;
        x->kind = X_NODE;
        x->trapezoid = nullptr;
        x->segment = clipped;
        // A merged part becomes the child of several X nodes. The query structure is thus a graph,
        // not a tree, and its walkers need their seen flags.
        x->child[0] = cl->sink;
        x->child[1] = cr->sink;
        FreeTrapezoid(t);
        if (k + 1 == m_crossed.size()) break;
        Trapezoid* ln = m_crossed[k + 1].left;
        Trapezoid* rn = m_crossed[k + 1].right;
        // Walls are compared by pointer, so two pieces of the same segment count as different
        // walls and keep their trapezoids apart.
        if (cl->left == ln->left && cl->right == ln->right)
            MergeInto(cl, ln);
        else
            cl = ln;
        if (cr->left == rn->left && cr->right == rn->right)
            MergeInto(cr, rn);
        else
            cr = rn;
    }
}
