// Edge-collapse reduction. Each vertex carries a position quadric (the planes of its faces
// and of the constraint planes along borders and seams, weighted by area) and a texture
// quadric; an edge costs the cheaper of its two collapse directions, four times more when
// the collapse would fold a face or shrink the texture area. Vertices at one position (the
// adjacency's coincidence groups) collapse together, so seams stay closed.
//
// The fold check of the first pricing is put off: every edge enters the heap at its price
// before the check (a lower bound, the check at most quadruples it) and is checked, against
// the input mesh the first pricing saw, only when it comes to the top or a collapse reads
// its price. Edges priced anew after a collapse are checked at once, against the mesh then.
// The heap's order by (price, key) is total, so the collapses and their order stay those
// of pricing every edge in full first; most edges of a mesh never come near the top.

#include <cmath>
#include <numbers>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Services/MeshReduce/MeshReduce.h"
#include "Engine/Services/MeshReduce/MeshReduceEdges.h"

namespace {

using namespace IMeshReduce;

constexpr float INF = INFINITY;
constexpr uint32_t EDGE_BORDER = 0x2;
constexpr uint32_t EDGE_SEAM = 0x4;
constexpr uint32_t EDGE_UNCHECKED = 0x8;  // priced without the fold check of the input mesh

struct Vec3 {
    float x, y, z;
};
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }

// Coefficients of xx, xy, xz, x, yy, yz, y, zz, z, 1 and the area weight.
struct Quadric {
    float q[10] = {};
    float w = 0;
    void AddPlane(Vec3 n, float d, float scale, float weight) {
        const float c[10] = {n.x * n.x, n.x * n.y, n.x * n.z, n.x * d, n.y * n.y,
                             n.y * n.z, n.y * d,   n.z * n.z, n.z * d, d * d};
        for (int i = 0; i < 10; ++i) q[i] += c[i] * scale;
        w += weight;
    }
    void Add(const Quadric& o) {
        for (int i = 0; i < 10; ++i) q[i] += o.q[i];
        w += o.w;
    }
    float Eval(Vec3 p) const {
        return p.x * p.x * q[0] + 2 * p.x * p.y * q[1] + 2 * p.x * p.z * q[2] + 2 * p.x * q[3] + p.y * p.y * q[4] +
               2 * p.y * p.z * q[5] + 2 * p.y * q[6] + p.z * p.z * q[7] + 2 * p.z * q[8] + q[9];
    }
};

// What the move checks read of a vertex, packed apart from the rest for the cache.
struct Point {
    Vec3 position;
    float uv[2] = {0, 0};
};

struct Vertex {
    Quadric quadric;
    float tex[4] = {0, 0, 0, 0};  // w, w u, w v, w (u^2 + v^2)
    bool locked = false;
    bool dead = false;
    uint32_t group = NONE;
    // The ring of its corner uses (corner c of triangle c / 3), in the order they came; uses
    // of dead triangles stay until the vertex is merged onto and are skipped when walked.
    uint32_t ringHead = NONE, ringTail = NONE;
};

// A triangle's current corners, and whether it still has three distinct ones.
struct Tri {
    uint16_t c[3];
    uint8_t alive;
};

// A short list of distinct values, reused across collapses.
void AddUnique(std::vector<uint32_t>* list, uint32_t value) {
    for (uint32_t v : *list)
        if (v == value) return;
    list->push_back(value);
}

// One thread's reducer. It keeps its memory from one mesh to the next: a large mesh's fresh
// pages, which the allocator hands back to the system after each reduction, cost more than
// the reduction itself.
class CReducer {
public:
    // Sets the reducer up for a mesh; the indices stay the caller's until Write.
    void Start(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount, const uint16_t* indices,
               const MeshAdjacency* adjacency, float borderWeight, float seamWeight);
    void Lock(uint32_t count, const uint16_t* locks);
    void Prepare();
    // Runs the collapse loop: while the cheapest edge costs less than maxCost, at most
    // maxCollapses counted collapses.
    void Reduce(float maxCost, uint64_t maxCollapses);
    void Write(Array<uint16_t>* out) const;

private:
    // The members of a vertex's group still alive (the vertex alone without a group).
    void Members(uint32_t v, std::vector<uint32_t>* out) const;
    void Append(uint32_t v, uint32_t corner);
    // The unit normal of input triangle t (zero without area) and its area, from the input
    // corners (the constructor's use, before any collapse).
    Vec3 FaceNormal(uint32_t t, float* area) const;
    void AddEdgeUse(uint32_t a, uint32_t b, uint32_t flags);
    float Cost(Edge* e);
    // The cheaper directed cost (its end becomes the collapse vertex), before the fold check.
    float CostUnchecked(Edge* e);
    // Whether the collapse vertex and its group's live members move onto the other end
    // without folding a face or shrinking the texture area too much: on the mesh as it is,
    // or on the input mesh (every triangle alive with its input corners, no member dead).
    bool MovesOk(const Edge& e, bool input) const;
    // Gives an edge priced without the fold check its full price. Returns whether it rose.
    bool Check(uint32_t id);
    float DirectedCost(uint32_t from, uint32_t onto, const Quadric& q, const float* t) const;
    bool Blocked(uint32_t v) const;
    template <typename Next>
    bool MoveOkOver(uint32_t v, uint32_t t, Next next) const;
    bool MoveOk(uint32_t v, uint32_t t) const;
    bool MoveOkInput(uint32_t v, uint32_t t) const;
    float TexArea(uint32_t a, uint32_t b, uint32_t c) const;
    void Queue(uint32_t id);
    void Merge(uint32_t v, uint32_t t);
    void Recost(uint32_t v);
    void Collapse(uint32_t id);

    bool m_hasTex = false;
    const uint16_t* m_input = nullptr;            // the input index list, for the put-off fold checks
    std::vector<uint32_t> m_useStart;   // vertex v's input corners: m_uses[start[v], start[v + 1])
    std::vector<uint32_t> m_uses;
    std::vector<Point> m_points;
    std::vector<Vertex> m_vertices;
    std::vector<Tri> m_tris;            // per input triangle
    std::vector<uint32_t> m_ringNext;   // per corner: the next use in its vertex's ring
    std::vector<uint32_t> m_groupStart; // group g's members: m_groupMembers[start[g], start[g + 1])
    std::vector<uint32_t> m_groupMembers;
    CEdges m_edges;
    // Scratch of one collapse.
    std::vector<uint32_t> m_side, m_other, m_around, m_candidates;
    std::vector<std::pair<uint32_t, uint32_t>> m_twins;
};

void CReducer::Start(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                     const uint16_t* indices, const MeshAdjacency* adjacency, float borderWeight, float seamWeight) {
    ASSERT(indexCount % 3 == 0);
    m_hasTex = fvf & GR_FVF_TEXCOORD0;
    m_input = indices;
    m_useStart.assign(vertexCount + 1, 0);
    m_uses.resize(indexCount);
    m_points.assign(vertexCount, Point{});
    m_vertices.assign(vertexCount, Vertex{});
    m_tris.resize(indexCount / 3);
    m_ringNext.assign(indexCount, NONE);
    m_groupStart.clear();
    m_groupMembers.clear();
    m_edges.Reset(indexCount / 2);
    const uint32_t stride = GrFvfGetVertexSize(fvf);
    const uint32_t uvAt = GrFvfGetVertexSize(fvf & 0xFF);
    ASSERT(stride >= 12);
    const uint8_t* base = (const uint8_t*)vertices;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const uint8_t* p = base + (uint64_t)v * stride;
        m_points[v].position = {ByteLoadLeF32(p), ByteLoadLeF32(p + 4), ByteLoadLeF32(p + 8)};
        if (m_hasTex) {
            m_points[v].uv[0] = ByteLoadLeF32(p + uvAt);
            m_points[v].uv[1] = ByteLoadLeF32(p + uvAt + 4);
        }
    }
    const Array<uint16_t>& runs = adjacency->coincident;
    for (uint32_t i = 0; i < runs.Count();) {
        const uint32_t n = runs[i++];
        ASSERT(i + n <= runs.Count());
        const uint32_t g = (uint32_t)m_groupStart.size();
        m_groupStart.push_back((uint32_t)m_groupMembers.size());
        for (uint32_t k = 0; k < n; ++k, ++i) {
            const uint32_t v = runs[i];
            ASSERT(v < vertexCount && m_vertices[v].group == NONE);  // "v0->shared == NULL"
            m_vertices[v].group = g;
            m_groupMembers.push_back(v);
        }
    }
    m_groupStart.push_back((uint32_t)m_groupMembers.size());
    ASSERT(adjacency->indexNeighbors.Count() == indexCount && adjacency->positionNeighbors.Count() == indexCount);
    for (uint32_t t = 0; t < indexCount / 3; ++t) {
        const uint32_t c[3] = {indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]};
        for (uint32_t k = 0; k < 3; ++k) ASSERT(c[k] < vertexCount);
        m_tris[t] = {{(uint16_t)c[0], (uint16_t)c[1], (uint16_t)c[2]}, 1};
        for (uint32_t e = 0; e < 3; ++e) {
            const int32_t byPosition = adjacency->positionNeighbors[3 * t + e];
            const int32_t byIndex = adjacency->indexNeighbors[3 * t + e];
            uint32_t flags = 0;
            if (byPosition < 0) flags |= EDGE_BORDER;
            if (byIndex != byPosition) flags |= EDGE_SEAM;
            AddEdgeUse(c[e], c[(e + 1) % 3], flags);
        }
        const Vec3 p0 = m_points[c[0]].position;
        float area;
        const Vec3 n = FaceNormal(t, &area);
        for (uint32_t k = 0; k < 3; ++k) {
            m_vertices[c[k]].quadric.AddPlane(n, -Dot(n, p0), area, area);
            Append(c[k], 3 * t + k);
        }
    }
    // The input corners by vertex, in the order the rings list them: each vertex's count,
    // summed into the end of its run, then filled from the back.
    for (uint32_t c = 0; c < indexCount; ++c) ++m_useStart[indices[c]];
    for (uint32_t v = 1; v <= vertexCount; ++v) m_useStart[v] += m_useStart[v - 1];
    for (uint32_t c = indexCount; c-- > 0;) m_uses[--m_useStart[indices[c]]] = c;
    if (m_hasTex)
        for (uint32_t i = 0; i < vertexCount; ++i) {
            Vertex& v = m_vertices[i];
            const float w = v.quadric.w, u = m_points[i].uv[0], s = m_points[i].uv[1];
            v.tex[0] = w;
            v.tex[1] = w * u;
            v.tex[2] = w * s;
            v.tex[3] = w * (u * u + s * s);
        }
    // Constraint planes along borders and seams, one per face using the edge.
    for (uint32_t t = 0; t < indexCount / 3; ++t)
        for (uint32_t e = 0; e < 3; ++e) {
            const uint32_t a = indices[3 * t + e], b = indices[3 * t + (e + 1) % 3];
            const Edge& edge = m_edges[m_edges.Find(EdgeKey(a, b))];
            if (!(edge.flags & (EDGE_BORDER | EDGE_SEAM))) continue;
            const float penalty =
                ((edge.flags & EDGE_BORDER) ? borderWeight : 0.0f) + ((edge.flags & EDGE_SEAM) ? seamWeight : 0.0f);
            const Vec3 first = m_points[edge.r].position;
            float area;
            const Vec3 m = Cross(FaceNormal(t, &area), Sub(m_points[edge.s].position, first));
            const float len = Length(m);
            const Vec3 mn = len > 0 ? Vec3{m.x / len, m.y / len, m.z / len} : Vec3{0, 0, 0};
            for (uint32_t end : {edge.r, edge.s}) m_vertices[end].quadric.AddPlane(mn, -Dot(mn, first), area * penalty, area);
        }
}

Vec3 CReducer::FaceNormal(uint32_t t, float* area) const {
    const uint16_t* c = m_tris[t].c;
    const Vec3 p0 = m_points[c[0]].position;
    const Vec3 cross = Cross(Sub(m_points[c[1]].position, p0), Sub(m_points[c[2]].position, p0));
    const float len = Length(cross);
    *area = len / 2;
    return len > 0 ? Vec3{cross.x / len, cross.y / len, cross.z / len} : Vec3{0, 0, 0};
}

void CReducer::Append(uint32_t v, uint32_t corner) {
    Vertex& x = m_vertices[v];
    m_ringNext[corner] = NONE;
    if (x.ringTail == NONE)
        x.ringHead = corner;
    else
        m_ringNext[x.ringTail] = corner;
    x.ringTail = corner;
}

void CReducer::Members(uint32_t v, std::vector<uint32_t>* out) const {
    out->clear();
    const uint32_t g = m_vertices[v].group;
    if (g == NONE) {
        out->push_back(v);
        return;
    }
    for (uint32_t i = m_groupStart[g]; i < m_groupStart[g + 1]; ++i)
        if (!m_vertices[m_groupMembers[i]].dead) out->push_back(m_groupMembers[i]);
}

void CReducer::AddEdgeUse(uint32_t a, uint32_t b, uint32_t flags) { m_edges[m_edges.FindOrAdd(a, b)].flags |= flags; }

void CReducer::Lock(uint32_t count, const uint16_t* locks) {
    for (uint32_t i = 0; i < count; ++i) {
        ASSERT(locks[i] < m_vertices.size());
        m_vertices[locks[i]].locked = true;
    }
}

void CReducer::Prepare() {
    m_edges.ForEach([&](uint32_t id) {
        Edge& e = m_edges[id];
        const float cost = CostUnchecked(&e);
        if (cost != INF) e.flags |= EDGE_UNCHECKED;
        m_edges.Queue(id, cost);
    });
}

bool CReducer::Check(uint32_t id) {
    Edge& e = m_edges[id];
    if (!(e.flags & EDGE_UNCHECKED)) return false;
    e.flags &= ~EDGE_UNCHECKED;
    if (MovesOk(e, true)) return false;
    m_edges.Queue(id, 4 * e.cost);
    return true;
}

// A vertex that may not move: locked itself, or at one position with a locked vertex (the
// group moves together, and a locked member must stay).
bool CReducer::Blocked(uint32_t v) const {
    const Vertex& x = m_vertices[v];
    if (x.locked) return true;
    if (x.group == NONE) return false;
    for (uint32_t i = m_groupStart[x.group]; i < m_groupStart[x.group + 1]; ++i) {
        const Vertex& m = m_vertices[m_groupMembers[i]];
        if (m.locked && !m.dead) return true;
    }
    return false;
}

float CReducer::DirectedCost(uint32_t from, uint32_t onto, const Quadric& q, const float* t) const {
    const Point& target = m_points[onto];
    float e3 = INF;
    if (!Blocked(from)) e3 = q.w > 0 ? std::sqrt(std::fabs(q.Eval(target.position)) / q.w) * q.w : 0.0f;
    float euv = 0, t0 = 0;
    if (m_hasTex && t[0] > 0) {
        t0 = t[0];
        const float u = target.uv[0], v = target.uv[1];
        const float e = t0 * (u * u + v * v) - 2 * (u * t[1] + v * t[2]) + t[3];
        const float a = std::sqrt(std::fmax(e / t0, 0.0f));
        euv = std::sqrt(t0 * a * 1.4142135f / (2.0f * std::numbers::pi_v<float>)) * t0;
    }
    const float cost = (euv + e3) / (t0 + q.w);
    return std::isnan(cost) ? INF : cost;
}

float CReducer::TexArea(uint32_t a, uint32_t b, uint32_t c) const {
    if (!m_hasTex) return 0;
    const float* A = m_points[a].uv;
    const float* B = m_points[b].uv;
    const float* C = m_points[c].uv;
    return std::fabs((B[0] - A[0]) * (C[1] - A[1]) - (B[1] - A[1]) * (C[0] - A[0])) / 2;
}

// The fold check over the live triangles `next` yields, one corner triple a call (null at
// the end).
template <typename Next>
bool CReducer::MoveOkOver(uint32_t v, uint32_t t, Next next) const {
    float sum = 0, before = 0, after = 0;
    bool ok = true;
    for (const uint16_t* corner = next(); corner && ok; corner = next()) {
        const Vec3 p[3] = {m_points[corner[0]].position, m_points[corner[1]].position,
                           m_points[corner[2]].position};
        const Vec3 a = Cross(Sub(p[1], p[0]), Sub(p[2], p[0]));
        sum += Length(a);
        before += TexArea(corner[0], corner[1], corner[2]);
        uint32_t moved[3];
        for (int k = 0; k < 3; ++k) moved[k] = corner[k] == v ? t : corner[k];
        if (moved[0] == moved[1] || moved[1] == moved[2] || moved[0] == moved[2]) continue;
        const Vec3 q[3] = {m_points[moved[0]].position, m_points[moved[1]].position,
                           m_points[moved[2]].position};
        const Vec3 b = Cross(Sub(q[1], q[0]), Sub(q[2], q[0]));
        if ((Length(b) < 0.001f && sum >= 0.001f) || Dot(a, b) < 0.001f) ok = false;
        after += TexArea(moved[0], moved[1], moved[2]);
    }
    return ok && !(0.6f * before > after);
}

bool CReducer::MoveOk(uint32_t v, uint32_t t) const {
    uint32_t c = m_vertices[v].ringHead;
    return MoveOkOver(v, t, [&]() -> const uint16_t* {
        for (; c != NONE; c = m_ringNext[c]) {
            const Tri& tri = m_tris[c / 3];
            if (!tri.alive) continue;
            c = m_ringNext[c];
            return tri.c;
        }
        return nullptr;
    });
}

bool CReducer::MoveOkInput(uint32_t v, uint32_t t) const {
    uint32_t i = m_useStart[v];
    return MoveOkOver(v, t, [&]() -> const uint16_t* {
        return i < m_useStart[v + 1] ? m_input + 3 * (m_uses[i++] / 3) : nullptr;
    });
}

float CReducer::CostUnchecked(Edge* e) {
    Quadric q = m_vertices[e->r].quadric;
    q.Add(m_vertices[e->s].quadric);
    float t[4];
    for (int i = 0; i < 4; ++i) t[i] = m_vertices[e->r].tex[i] + m_vertices[e->s].tex[i];
    const float rs = DirectedCost(e->r, e->s, q, t), sr = DirectedCost(e->s, e->r, q, t);
    if (sr > rs) {
        e->collapseVertex = e->r;
        return rs;
    }
    e->collapseVertex = e->s;
    return sr;
}

bool CReducer::MovesOk(const Edge& e, bool input) const {
    const uint32_t v = e.collapseVertex, other = v == e.r ? e.s : e.r;
    if (!(input ? MoveOkInput(v, other) : MoveOk(v, other))) return false;
    const uint32_t g = m_vertices[v].group;
    if (g != NONE)
        for (uint32_t i = m_groupStart[g]; i < m_groupStart[g + 1]; ++i) {
            const uint32_t m = m_groupMembers[i];
            if (input ? !MoveOkInput(m, other) : !m_vertices[m].dead && !MoveOk(m, other)) return false;
        }
    return true;
}

float CReducer::Cost(Edge* e) {
    const float cost = CostUnchecked(e);
    if (cost == INF) return cost;
    return MovesOk(*e, false) ? cost : 4 * cost;
}

void CReducer::Queue(uint32_t id) {
    Edge& e = m_edges[id];
    e.flags &= ~EDGE_UNCHECKED;
    m_edges.Queue(id, Cost(&e));
}

void CReducer::Merge(uint32_t v, uint32_t t) {
    if (v == t || m_vertices[v].dead) return;
    ASSERT(!m_vertices[v].locked);  // "!v0->locked"
    Vertex& from = m_vertices[v];
    Vertex& to = m_vertices[t];
    // The edges around v go; those around t after the move are found again below. Every
    // use of v becomes a use of t, after t's own.
    for (uint32_t c = from.ringHead; c != NONE; c = m_ringNext[c]) {
        Tri& tri = m_tris[c / 3];
        if (!tri.alive) continue;
        uint16_t* corner = tri.c;
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = corner[k], b = corner[(k + 1) % 3];
            if (a != v && b != v) continue;
            const uint32_t id = m_edges.Find(EdgeKey(a, b));
            if (id != NONE) m_edges.Remove(id);
        }
        for (int k = 0; k < 3; ++k)
            if (corner[k] == v) corner[k] = (uint16_t)t;
        if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2]) tri.alive = 0;
    }
    if (from.ringHead != NONE) {
        if (to.ringTail == NONE)
            to.ringHead = from.ringHead;
        else
            m_ringNext[to.ringTail] = from.ringHead;
        to.ringTail = from.ringTail;
    }
    from.ringHead = from.ringTail = NONE;
    from.dead = true;
    to.quadric.Add(from.quadric);
    for (int i = 0; i < 4; ++i) to.tex[i] += from.tex[i];
    Recost(t);
}

// Finds the edges around v again (new ones enter the heap) and gives each a new cost; edges
// of its dead triangles that no live triangle uses any more leave. The dead uses leave the
// ring.
void CReducer::Recost(uint32_t v) {
    m_around.clear();
    m_candidates.clear();
    Vertex& x = m_vertices[v];
    uint32_t last = NONE;
    for (uint32_t c = x.ringHead; c != NONE;) {
        const uint32_t next = m_ringNext[c];
        const uint16_t* corner = m_tris[c / 3].c;
        const bool alive = m_tris[c / 3].alive;
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = corner[k], b = corner[(k + 1) % 3];
            if (a == b || (a != v && b != v)) continue;
            if (alive) {
                AddEdgeUse(a, b, 0);
                AddUnique(&m_around, EdgeKey(a, b));
            } else {
                AddUnique(&m_candidates, EdgeKey(a, b));
            }
        }
        if (alive) {
            if (last == NONE)
                x.ringHead = c;
            else
                m_ringNext[last] = c;
            last = c;
        }
        c = next;
    }
    if (last == NONE)
        x.ringHead = NONE;
    else
        m_ringNext[last] = NONE;
    x.ringTail = last;
    for (uint32_t key : m_candidates) {
        const uint32_t id = m_edges.Find(key);
        bool used = false;
        for (uint32_t k : m_around) used |= k == key;
        if (id != NONE && !used) m_edges.Remove(id);
    }
    for (uint32_t key : m_around) Queue(m_edges.Find(key));
}

void CReducer::Collapse(uint32_t id) {
    const Edge taken = m_edges[id];
    const uint32_t v = taken.collapseVertex;
    const uint32_t t = v == taken.r ? taken.s : taken.r;
    const uint32_t gv = m_vertices[v].group;
    Members(v, &m_side);
    Members(t, &m_other);
    m_twins.clear();  // (collapse vertex, other end)
    for (uint32_t a : m_side)
        for (uint32_t b : m_other)
            if (a != b && m_edges.Find(EdgeKey(a, b)) != NONE) m_twins.push_back({a, b});
    for (auto [a, b] : m_twins)
        if (!m_vertices[a].dead && !m_vertices[b].dead) Merge(a, b);
    if (gv != NONE)
        for (uint32_t m : m_side) {
            if (m_vertices[m].dead) continue;
            uint32_t best = t;
            if (m_hasTex) {
                float bestDist = INF;
                for (uint32_t o : m_other) {
                    if (m_vertices[o].dead) continue;
                    const float du = m_points[m].uv[0] - m_points[o].uv[0];
                    const float dv = m_points[m].uv[1] - m_points[o].uv[1];
                    if (du * du + dv * dv < bestDist) {
                        bestDist = du * du + dv * dv;
                        best = o;
                    }
                }
            }
            if (!m_vertices[best].dead) Merge(m, best);
        }
}

void CReducer::Reduce(float maxCost, uint64_t maxCollapses) {
    uint64_t done = 0;
    while (!m_edges.Empty() && done < maxCollapses) {
        const uint32_t id = m_edges.Top();
        if (Check(id)) continue;  // dearer now: another edge may be on top
        Edge& e = m_edges[id];
        if (!(e.cost < maxCost) || e.cost == INF) break;
        // Twins: the edges between the two ends' position groups collapse with it; the
        // dearest of them prices the whole move.
        const uint32_t v = e.collapseVertex, t = v == e.r ? e.s : e.r;
        float dearest = e.cost;
        if (m_vertices[v].group != NONE || m_vertices[t].group != NONE) {
            Members(v, &m_side);
            Members(t, &m_other);
            for (uint32_t a : m_side)
                for (uint32_t b : m_other) {
                    const uint32_t twin = m_edges.Find(EdgeKey(a, b));
                    if (twin == NONE) continue;
                    Check(twin);
                    if (m_edges[twin].cost > dearest) dearest = m_edges[twin].cost;
                }
        }
        if (dearest > e.cost) {
            m_edges.Queue(id, dearest);
            continue;
        }
        m_edges.Unqueue(id);
        Collapse(id);
        ++done;
    }
}

void CReducer::Write(Array<uint16_t>* out) const {
    for (const Tri& t : m_tris)
        if (t.alive)
            for (int k = 0; k < 3; ++k) out->Add(t.c[k]);
}

}  // namespace

namespace {

void Reduce(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount, const uint16_t* indices,
            uint32_t lockCount, const uint16_t* locks, const MeshAdjacency* adjacency, float maxCost,
            uint64_t maxCollapses, float borderWeight, float seamWeight, Array<uint16_t>* out) {
    thread_local CReducer s_reducer;
    s_reducer.Start(fvf, vertexCount, vertices, indexCount, indices, adjacency, borderWeight, seamWeight);
    s_reducer.Lock(lockCount, locks);
    s_reducer.Prepare();
    s_reducer.Reduce(maxCost, maxCollapses);
    s_reducer.Write(out);
}

}  // namespace

void MeshReduceByError(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                       const uint16_t* indices, uint32_t lockCount, const uint16_t* locks,
                       const MeshAdjacency* adjacency, float maxCost, float borderWeight, float seamWeight,
                       Array<uint16_t>* out) {
    Reduce(fvf, vertexCount, vertices, indexCount, indices, lockCount, locks, adjacency, maxCost, UINT64_MAX,
           borderWeight, seamWeight, out);
}

void MeshReduceByCount(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                       const uint16_t* indices, uint32_t lockCount, const uint16_t* locks,
                       const MeshAdjacency* adjacency, uint32_t targetTriangles, float borderWeight,
                       float seamWeight, Array<uint16_t>* out) {
    Reduce(fvf, vertexCount, vertices, indexCount, indices, lockCount, locks, adjacency, INF,
           (uint32_t)(indexCount / 3 - targetTriangles) / 2, borderWeight, seamWeight, out);
}
