// Edge-collapse reduction. Each vertex carries a position quadric (the planes of its faces
// and of the constraint planes along borders and seams, weighted by area) and a texture
// quadric; an edge costs the cheaper of its two collapse directions, four times more when
// the collapse would fold a face or shrink the texture area. Vertices at one position (the
// adjacency's coincidence groups) collapse together, so seams stay closed.

#include <cmath>
#include <set>
#include <unordered_map>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Services/MeshReduce/MeshReduce.h"

namespace {

constexpr float INF = INFINITY;
constexpr uint32_t EDGE_BORDER = 0x2;
constexpr uint32_t EDGE_SEAM = 0x4;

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

struct Vertex {
    Vec3 position;
    float uv[2] = {0, 0};
    Quadric quadric;
    float tex[4] = {0, 0, 0, 0};  // w, w u, w v, w (u^2 + v^2)
    bool locked = false;
    bool dead = false;
    int32_t group = -1;
    std::vector<uint32_t> triangles;  // may hold dead ones; skipped when walked
};

struct Edge {
    uint32_t r, s;  // its ends, r the first end of its first use
    uint32_t flags = 0;
    float cost = INF;
    uint32_t collapseVertex = 0;
    bool queued = false;
};

uint32_t EdgeKey(uint32_t a, uint32_t b) { return a < b ? a << 16 | b : b << 16 | a; }

class CReducer {
public:
    CReducer(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount, const uint16_t* indices,
             const MeshAdjacency* adjacency, float borderWeight, float seamWeight);
    void Lock(uint32_t count, const uint16_t* locks);
    void Prepare();
    // Runs the collapse loop: while the cheapest edge costs less than maxCost, at most
    // maxCollapses counted collapses.
    void Reduce(float maxCost, uint64_t maxCollapses);
    void Write(Array<uint16_t>* out) const;

private:
    void AddEdgeUse(uint32_t a, uint32_t b, uint32_t flags);
    float Cost(Edge* e);
    float DirectedCost(uint32_t from, uint32_t onto, const Quadric& q, const float* t) const;
    bool Blocked(uint32_t v) const;
    bool MoveOk(uint32_t v, uint32_t t) const;
    float TexArea(uint32_t a, uint32_t b, uint32_t c) const;
    void Queue(uint32_t key, Edge* e);
    void Unqueue(uint32_t key, Edge* e);
    void Merge(uint32_t v, uint32_t t);
    void Recost(uint32_t v);
    void Collapse(uint32_t key);

    bool m_hasTex;
    std::vector<Vertex> m_vertices;
    std::vector<uint16_t> m_corners;  // 3 per input triangle, current vertices
    std::vector<bool> m_alive;
    std::vector<std::vector<uint32_t>> m_groups;
    std::unordered_map<uint32_t, Edge> m_edges;
    std::set<std::pair<float, uint32_t>> m_heap;
};

CReducer::CReducer(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                   const uint16_t* indices, const MeshAdjacency* adjacency, float borderWeight, float seamWeight)
    : m_hasTex(fvf & GR_FVF_TEXCOORD0), m_vertices(vertexCount), m_corners(indices, indices + indexCount),
      m_alive(indexCount / 3, true) {
    ASSERT(indexCount % 3 == 0);
    const uint32_t stride = GrFvfGetVertexSize(fvf);
    const uint32_t uvAt = GrFvfGetVertexSize(fvf & 0xFF);
    ASSERT(stride >= 12);
    const uint8_t* base = (const uint8_t*)vertices;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const uint8_t* p = base + (uint64_t)v * stride;
        m_vertices[v].position = {ByteLoadLeF32(p), ByteLoadLeF32(p + 4), ByteLoadLeF32(p + 8)};
        if (m_hasTex) {
            m_vertices[v].uv[0] = ByteLoadLeF32(p + uvAt);
            m_vertices[v].uv[1] = ByteLoadLeF32(p + uvAt + 4);
        }
    }
    const Array<uint16_t>& runs = adjacency->coincident;
    for (uint32_t i = 0; i < runs.Count();) {
        const uint32_t n = runs[i++];
        ASSERT(i + n <= runs.Count());
        m_groups.emplace_back();
        for (uint32_t k = 0; k < n; ++k, ++i) {
            const uint32_t v = runs[i];
            ASSERT(v < vertexCount && m_vertices[v].group < 0);  // "v0->shared == NULL"
            m_vertices[v].group = (int32_t)m_groups.size() - 1;
            m_groups.back().push_back(v);
        }
    }
    ASSERT(adjacency->indexNeighbors.Count() == indexCount && adjacency->positionNeighbors.Count() == indexCount);
    std::vector<std::pair<Vec3, float>> faceNormals(indexCount / 3);
    for (uint32_t t = 0; t < indexCount / 3; ++t) {
        const uint32_t c[3] = {indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]};
        for (uint32_t k = 0; k < 3; ++k) ASSERT(c[k] < vertexCount);
        for (uint32_t e = 0; e < 3; ++e) {
            const int32_t byPosition = adjacency->positionNeighbors[3 * t + e];
            const int32_t byIndex = adjacency->indexNeighbors[3 * t + e];
            uint32_t flags = 0;
            if (byPosition < 0) flags |= EDGE_BORDER;
            if (byIndex != byPosition) flags |= EDGE_SEAM;
            AddEdgeUse(c[e], c[(e + 1) % 3], flags);
        }
        const Vec3 p0 = m_vertices[c[0]].position;
        const Vec3 cross = Cross(Sub(m_vertices[c[1]].position, p0), Sub(m_vertices[c[2]].position, p0));
        const float len = Length(cross);
        const Vec3 n = len > 0 ? Vec3{cross.x / len, cross.y / len, cross.z / len} : Vec3{0, 0, 0};
        const float area = len / 2;
        faceNormals[t] = {n, area};
        for (uint32_t k = 0; k < 3; ++k) {
            m_vertices[c[k]].quadric.AddPlane(n, -Dot(n, p0), area, area);
            m_vertices[c[k]].triangles.push_back(t);
        }
    }
    if (m_hasTex)
        for (Vertex& v : m_vertices) {
            const float w = v.quadric.w, u = v.uv[0], s = v.uv[1];
            v.tex[0] = w;
            v.tex[1] = w * u;
            v.tex[2] = w * s;
            v.tex[3] = w * (u * u + s * s);
        }
    // Constraint planes along borders and seams, one per face using the edge.
    for (uint32_t t = 0; t < indexCount / 3; ++t)
        for (uint32_t e = 0; e < 3; ++e) {
            const uint32_t a = indices[3 * t + e], b = indices[3 * t + (e + 1) % 3];
            const Edge& edge = m_edges[EdgeKey(a, b)];
            if (!(edge.flags & (EDGE_BORDER | EDGE_SEAM))) continue;
            const float penalty =
                ((edge.flags & EDGE_BORDER) ? borderWeight : 0.0f) + ((edge.flags & EDGE_SEAM) ? seamWeight : 0.0f);
            const Vec3 first = m_vertices[edge.r].position;
            const Vec3 m = Cross(faceNormals[t].first, Sub(m_vertices[edge.s].position, first));
            const float len = Length(m);
            const Vec3 mn = len > 0 ? Vec3{m.x / len, m.y / len, m.z / len} : Vec3{0, 0, 0};
            const float area = faceNormals[t].second;
            for (uint32_t end : {edge.r, edge.s}) m_vertices[end].quadric.AddPlane(mn, -Dot(mn, first), area * penalty, area);
        }
}

void CReducer::AddEdgeUse(uint32_t a, uint32_t b, uint32_t flags) {
    auto [it, added] = m_edges.try_emplace(EdgeKey(a, b));
    if (added) {
        it->second.r = a;
        it->second.s = b;
    }
    it->second.flags |= flags;
}

void CReducer::Lock(uint32_t count, const uint16_t* locks) {
    for (uint32_t i = 0; i < count; ++i) {
        ASSERT(locks[i] < m_vertices.size());
        m_vertices[locks[i]].locked = true;
    }
}

void CReducer::Prepare() {
    for (auto& [key, e] : m_edges) Queue(key, &e);
}

// A vertex that may not move: locked itself, or at one position with a locked vertex (the
// group moves together, and a locked member must stay).
bool CReducer::Blocked(uint32_t v) const {
    const Vertex& x = m_vertices[v];
    if (x.locked) return true;
    if (x.group < 0) return false;
    for (uint32_t m : m_groups[x.group])
        if (m_vertices[m].locked && !m_vertices[m].dead) return true;
    return false;
}

float CReducer::DirectedCost(uint32_t from, uint32_t onto, const Quadric& q, const float* t) const {
    const Vertex& target = m_vertices[onto];
    float e3 = INF;
    if (!Blocked(from)) e3 = q.w > 0 ? std::sqrt(std::fabs(q.Eval(target.position)) / q.w) * q.w : 0.0f;
    float euv = 0, t0 = 0;
    if (m_hasTex && t[0] > 0) {
        t0 = t[0];
        const float u = target.uv[0], v = target.uv[1];
        const float e = t0 * (u * u + v * v) - 2 * (u * t[1] + v * t[2]) + t[3];
        const float a = std::sqrt(std::fmax(e / t0, 0.0f));
        euv = std::sqrt(t0 * a * 1.4142135f / 6.2831855f) * t0;
    }
    const float cost = (euv + e3) / (t0 + q.w);
    return std::isnan(cost) ? INF : cost;
}

float CReducer::TexArea(uint32_t a, uint32_t b, uint32_t c) const {
    if (!m_hasTex) return 0;
    const float* A = m_vertices[a].uv;
    const float* B = m_vertices[b].uv;
    const float* C = m_vertices[c].uv;
    return std::fabs((B[0] - A[0]) * (C[1] - A[1]) - (B[1] - A[1]) * (C[0] - A[0])) / 2;
}

bool CReducer::MoveOk(uint32_t v, uint32_t t) const {
    float sum = 0, before = 0, after = 0;
    for (uint32_t tri : m_vertices[v].triangles) {
        if (!m_alive[tri]) continue;
        const uint16_t* c = &m_corners[3 * tri];
        const Vec3 p[3] = {m_vertices[c[0]].position, m_vertices[c[1]].position, m_vertices[c[2]].position};
        const Vec3 a = Cross(Sub(p[1], p[0]), Sub(p[2], p[0]));
        sum += Length(a);
        before += TexArea(c[0], c[1], c[2]);
        uint32_t moved[3];
        for (int k = 0; k < 3; ++k) moved[k] = c[k] == v ? t : c[k];
        if (moved[0] == moved[1] || moved[1] == moved[2] || moved[0] == moved[2]) continue;
        const Vec3 q[3] = {m_vertices[moved[0]].position, m_vertices[moved[1]].position,
                           m_vertices[moved[2]].position};
        const Vec3 b = Cross(Sub(q[1], q[0]), Sub(q[2], q[0]));
        if ((Length(b) < 0.001f && sum >= 0.001f) || Dot(a, b) < 0.001f) return false;
        after += TexArea(moved[0], moved[1], moved[2]);
    }
    return !(0.6f * before > after);
}

float CReducer::Cost(Edge* e) {
    Quadric q = m_vertices[e->r].quadric;
    q.Add(m_vertices[e->s].quadric);
    float t[4];
    for (int i = 0; i < 4; ++i) t[i] = m_vertices[e->r].tex[i] + m_vertices[e->s].tex[i];
    const float rs = DirectedCost(e->r, e->s, q, t), sr = DirectedCost(e->s, e->r, q, t);
    float cost;
    uint32_t other;
    if (sr > rs) {
        cost = rs;
        e->collapseVertex = e->r;
        other = e->s;
    } else {
        cost = sr;
        e->collapseVertex = e->s;
        other = e->r;
    }
    if (cost == INF) return cost;
    bool ok = MoveOk(e->collapseVertex, other);
    const int32_t g = m_vertices[e->collapseVertex].group;
    if (ok && g >= 0)
        for (uint32_t m : m_groups[g])
            if (!m_vertices[m].dead && !MoveOk(m, other)) ok = false;
    return ok ? cost : 4 * cost;
}

void CReducer::Queue(uint32_t key, Edge* e) {
    Unqueue(key, e);
    e->cost = Cost(e);
    m_heap.insert({e->cost, key});
    e->queued = true;
}

void CReducer::Unqueue(uint32_t key, Edge* e) {
    if (e->queued) m_heap.erase({e->cost, key});
    e->queued = false;
}

void CReducer::Merge(uint32_t v, uint32_t t) {
    if (v == t || m_vertices[v].dead) return;
    ASSERT(!m_vertices[v].locked);  // "!v0->locked"
    Vertex& from = m_vertices[v];
    Vertex& to = m_vertices[t];
    // The edges around v go; those around t after the move are found again below.
    for (uint32_t tri : from.triangles) {
        if (!m_alive[tri]) continue;
        uint16_t* c = &m_corners[3 * tri];
        for (int k = 0; k < 3; ++k) {
            auto it = m_edges.find(EdgeKey(c[k], c[(k + 1) % 3]));
            if (it != m_edges.end() && (it->second.r == v || it->second.s == v)) {
                Unqueue(it->first, &it->second);
                m_edges.erase(it);
            }
        }
        for (int k = 0; k < 3; ++k)
            if (c[k] == v) c[k] = (uint16_t)t;
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) m_alive[tri] = false;
        to.triangles.push_back(tri);
    }
    from.triangles.clear();
    from.dead = true;
    to.quadric.Add(from.quadric);
    for (int i = 0; i < 4; ++i) to.tex[i] += from.tex[i];
    Recost(t);
}

// Finds the edges around v again (new ones enter the heap) and gives each a new cost; edges
// left without a live triangle leave.
void CReducer::Recost(uint32_t v) {
    // Edges named by the triangles v had, live or not, are the candidates; those no live
    // triangle names any more leave.
    std::set<uint32_t> candidates, around;
    std::vector<uint32_t> live;
    for (uint32_t tri : m_vertices[v].triangles) {
        const uint16_t* c = &m_corners[3 * tri];
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = c[k], b = c[(k + 1) % 3];
            if (a == b || (a != v && b != v)) continue;
            candidates.insert(EdgeKey(a, b));
            if (m_alive[tri]) {
                AddEdgeUse(a, b, 0);
                around.insert(EdgeKey(a, b));
            }
        }
        if (m_alive[tri]) live.push_back(tri);
    }
    m_vertices[v].triangles = live;
    for (uint32_t key : candidates) {
        auto it = m_edges.find(key);
        if (it == m_edges.end() || around.count(key)) continue;
        Unqueue(key, &it->second);
        m_edges.erase(it);
    }
    for (uint32_t key : around) Queue(key, &m_edges[key]);
}

void CReducer::Collapse(uint32_t key) {
    Edge taken = m_edges[key];
    const uint32_t v = taken.collapseVertex;
    const uint32_t t = v == taken.r ? taken.s : taken.r;
    const int32_t gv = m_vertices[v].group, gt = m_vertices[t].group;
    auto members = [&](uint32_t x, int32_t g) {
        std::vector<uint32_t> out;
        if (g < 0) out.push_back(x);
        else
            for (uint32_t m : m_groups[g])
                if (!m_vertices[m].dead) out.push_back(m);
        return out;
    };
    const std::vector<uint32_t> side = members(v, gv), other = members(t, gt);
    std::vector<std::pair<uint32_t, uint32_t>> twins;  // (collapse vertex, other end)
    for (uint32_t a : side)
        for (uint32_t b : other) {
            auto it = m_edges.find(EdgeKey(a, b));
            if (a != b && it != m_edges.end()) twins.push_back({a, b});
        }
    for (auto [a, b] : twins)
        if (!m_vertices[a].dead && !m_vertices[b].dead) Merge(a, b);
    if (gv >= 0)
        for (uint32_t m : side) {
            if (m_vertices[m].dead) continue;
            uint32_t best = t;
            if (m_hasTex) {
                float bestDist = INF;
                for (uint32_t o : other) {
                    if (m_vertices[o].dead) continue;
                    const float du = m_vertices[m].uv[0] - m_vertices[o].uv[0];
                    const float dv = m_vertices[m].uv[1] - m_vertices[o].uv[1];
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
    while (!m_heap.empty() && done < maxCollapses) {
        const auto top = *m_heap.begin();
        if (!(top.first < maxCost) || top.first == INF) break;
        Edge& e = m_edges[top.second];
        // Twins: the edges between the two ends' position groups collapse with it; the
        // dearest of them prices the whole move.
        const uint32_t v = e.collapseVertex, t = v == e.r ? e.s : e.r;
        const int32_t gv = m_vertices[v].group, gt = m_vertices[t].group;
        float dearest = e.cost;
        if (gv >= 0 || gt >= 0) {
            std::vector<uint32_t> side, other;
            for (uint32_t m : gv >= 0 ? m_groups[gv] : std::vector<uint32_t>{v})
                if (!m_vertices[m].dead) side.push_back(m);
            for (uint32_t m : gt >= 0 ? m_groups[gt] : std::vector<uint32_t>{t})
                if (!m_vertices[m].dead) other.push_back(m);
            for (uint32_t a : side)
                for (uint32_t b : other) {
                    auto it = m_edges.find(EdgeKey(a, b));
                    if (it != m_edges.end() && it->second.cost > dearest) dearest = it->second.cost;
                }
        }
        if (dearest > e.cost) {
            m_heap.erase(top);
            e.cost = dearest;
            m_heap.insert({e.cost, top.second});
            continue;
        }
        Unqueue(top.second, &e);
        Collapse(top.second);
        ++done;
    }
}

void CReducer::Write(Array<uint16_t>* out) const {
    for (uint32_t t = 0; t < m_alive.size(); ++t)
        if (m_alive[t])
            for (int k = 0; k < 3; ++k) out->Add(m_corners[3 * t + k]);
}

}  // namespace

void MeshReduceByError(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                       const uint16_t* indices, uint32_t lockCount, const uint16_t* locks,
                       const MeshAdjacency* adjacency, float maxCost, float borderWeight, float seamWeight,
                       Array<uint16_t>* out) {
    CReducer r(fvf, vertexCount, vertices, indexCount, indices, adjacency, borderWeight, seamWeight);
    r.Lock(lockCount, locks);
    r.Prepare();
    r.Reduce(maxCost, UINT64_MAX);
    r.Write(out);
}

void MeshReduceByCount(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                       const uint16_t* indices, uint32_t lockCount, const uint16_t* locks,
                       const MeshAdjacency* adjacency, uint32_t targetTriangles, float borderWeight,
                       float seamWeight, Array<uint16_t>* out) {
    CReducer r(fvf, vertexCount, vertices, indexCount, indices, adjacency, borderWeight, seamWeight);
    r.Lock(lockCount, locks);
    r.Prepare();
    r.Reduce(INF, (uint32_t)(indexCount / 3 - targetTriangles) / 2);
    r.Write(out);
}
