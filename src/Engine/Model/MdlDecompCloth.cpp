// Raw cloth records expanded into their bloated form: the distance constraints of the
// simulation, a reduced second level with its own constraints, and the barycentric
// transitions that place the vertices the reduced level drops. A raw cloth that cannot be
// expanded (no lock while some vertex is free, a vertex no triangle uses, indices beyond the
// vertices, edge ends that coincide) fails the geometry with a logged reason.

#include <cmath>
#include <unordered_set>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/Intern/MdlDecomp.h"
#include "Engine/Services/MeshReduce/MeshReduce.h"

namespace {

// The last field is the 16-bit soft lock count at offset 29, hence 29 + 2 = 31.
constexpr uint32_t RAW_FIXED = 31;
// Set in the output when there is no usable reduced level: the raw flags may already carry it, all
// vertices may be locked, or building the level may have failed.
constexpr uint32_t CLOTH_NO_LEVEL1 = 0x2;
// With this flag there is one weight for each vertex, without it one for each lock.
constexpr uint32_t CLOTH_WEIGHT_PER_VERTEX = 0x40;
constexpr float CLOTH_TOLERANCE = 0.1f;

// The pointers lead into the stored bytes, so they hold only while those stay locked. The 31-byte
// fixed part leaves what follows at odd offsets, which is why values are read through the byte
// loaders.
struct Raw {
    const uint8_t* fixed;
    uint32_t flags, texSets, vertexCount, indexCount, lockCount, springCount, softCount, weightCount;
    const uint8_t *listA, *listB, *weights, *vertices, *indices, *springs, *soft;
    uint32_t nA, nB;
};

// The two lists run in parallel: lengths[i] is the distance between the ends of pairs[i].
struct Constraints {
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    std::vector<float> lengths;
};

struct Vec3 {
    float x, y, z;
};
Vec3 Position(const std::vector<uint8_t>& vb, uint32_t stride, uint32_t v) {
    const uint8_t* p = vb.data() + (uint64_t)v * stride;
    return {ByteLoadLeF32(p), ByteLoadLeF32(p + 4), ByteLoadLeF32(p + 8)};
}
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Half the length of the cross product: (0,0,0), (3,0,0) and (0,4,0) give 12 / 2 = 6. The result
// carries no sign, so it does not tell on which side of an edge a point lies.
float Area(Vec3 p, Vec3 a, Vec3 b) {
    const Vec3 u = Sub(a, p), v = Sub(b, p);
    const Vec3 c = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z) / 2;
}

bool Fail(const char* why) {
    LogMsgA(LOG_ERROR, "Model: cloth cannot be expanded: %s", why);
    return false;
}

bool Parse(MdlCursor* c, Raw* r) {
    const uint8_t* f = r->fixed = c->Take(RAW_FIXED);
    if (!f) return false;
    r->nA = ByteLoadLe32(f);
    r->nB = ByteLoadLe32(f + 4);
    r->flags = f[12];
    r->texSets = f[19];
    r->vertexCount = ByteLoadLe16(f + 20);
    r->indexCount = ByteLoadLe32(f + 22);
    r->lockCount = ByteLoadLe16(f + 26);
    r->springCount = f[28];
    r->softCount = ByteLoadLe16(f + 29);
    r->weightCount = (r->flags & CLOTH_WEIGHT_PER_VERTEX) ? r->vertexCount : r->lockCount;
    // A vertex is a 12-byte position followed by 8 bytes for each texture set, so one set gives a
    // stride of 20.
    const uint64_t stride = 12 + 8ull * r->texSets;
    r->listA = c->Take(4ull * r->nA);
    r->listB = c->Take(4ull * r->nB);
    r->weights = c->Take(4ull * r->weightCount);
    r->vertices = c->Take(stride * r->vertexCount);
    r->indices = c->Take(2ull * r->indexCount);
    r->springs = c->Take(36ull * r->springCount);
    r->soft = c->Take(3ull * r->softCount);
    return r->listA && r->listB && r->weights && r->vertices && r->indices && r->springs && r->soft;
}

// The checks a cloth must pass before its levels can be built.
bool Check(const Raw& r, const std::vector<uint16_t>& indices) {
    const uint32_t v = r.vertexCount, l = r.lockCount;
    if (r.texSets > 8) return Fail("too many texture sets");
    if (!r.indexCount || r.indexCount % 3) return Fail("indices are not whole triangles");
    if (l > v) return Fail("more locks than vertices");
    if (!l && v) return Fail("no locked vertex");
    std::vector<bool> used(v);
    for (uint16_t i : indices) {
        if (i >= v) return Fail("an index beyond the vertices");
        used[i] = true;
    }
    // BuildLevel1 gives new numbers only to locks and to vertices found in the index lists; a free
    // vertex outside them would be left without one.
    for (uint32_t i = l; i < v; ++i)
        if (!used[i]) return Fail("a free vertex no triangle uses");
    for (uint32_t k = 0; k < r.softCount; ++k) {
        const uint32_t vertex = ByteLoadLe16(r.soft + 3ull * k);
        // Soft values are stored by vertex - lockCount, so a locked vertex would index before the
        // start of that list.
        if (vertex < l || vertex >= v) return Fail("a soft lock on no free vertex");
    }
    return true;
}

// An edge set that keeps the order edges were first added.
struct EdgeSet {
    std::vector<std::pair<uint16_t, uint16_t>> order;
    std::unordered_set<uint32_t> known;
    void Add(uint32_t a, uint32_t b) {
        if (a > b) std::swap(a, b);
        // The ends are in ascending order by now, so 5-2 and 2-5 share the key 0x20005. Both must
        // fit in 16 bits.
        if (known.insert(a << 16 | b).second) order.push_back({(uint16_t)a, (uint16_t)b});
    }
};

// Collects each triangle's edges and, with `bend`, the line between the far corners of two
// triangles that share an edge. Triangles (0,1,2) and (2,1,3) share edge 1-2, which adds 0-3. Each
// pair is taken once, with its present distance as its length.
bool BuildConstraints(uint32_t vertexCount, uint32_t stride, const std::vector<uint8_t>& vb,
                      const std::vector<uint16_t>& indices, uint32_t lockCount, bool bend, Constraints* out) {
    MeshAdjacency adjacency;
    MeshReduceAdjBuild(stride, vertexCount, vb.data(), (uint32_t)indices.size(), indices.data(), CLOTH_TOLERANCE,
                       &adjacency);
    EdgeSet edges;
    for (size_t t = 0; t < indices.size(); t += 3) {
        const uint32_t c[3] = {indices[t], indices[t + 1], indices[t + 2]};
        for (uint32_t k = 0; k < 3; ++k) edges.Add(c[k], c[(k + 1) % 3]);
        if (!bend) continue;
        for (uint32_t k = 0; k < 3; ++k) {
            const int32_t n = adjacency.positionNeighbors[(uint32_t)t + k];
            if (n < 0) continue;
            const uint32_t a = c[k], b = c[(k + 1) % 3];
            const uint16_t* face = &indices[3ull * n];
            // The neighbour must use the same two vertex indices; where it meets the edge through
            // other vertices, no bend pair is added.
            const bool holds = (face[0] == a || face[1] == a || face[2] == a) && (face[0] == b || face[1] == b || face[2] == b);
            if (!holds) continue;
            const uint32_t mine = c[(k + 2) % 3];
            uint32_t theirs = face[0];
            for (int j = 0; j < 3; ++j)
                if (face[j] != a && face[j] != b) theirs = face[j];
            // Two triangles on the same three vertices have the same far corner, which would make
            // a pair of a vertex with itself.
            if (mine != theirs) edges.Add(mine, theirs);
        }
    }
    for (const auto& [a, b] : edges.order) {
        // Pairs of two locked vertices are dropped before the length test, so locks that coincide
        // do not fail the cloth.
        if (a < lockCount && b < lockCount) continue;
        const Vec3 d = Sub(Position(vb, stride, a), Position(vb, stride, b));
        const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Written as a negated range so that a NaN distance is refused too.
        if (!(dist > 1e-3f && dist < INFINITY)) return Fail("edge ends coincide");
        out->pairs.push_back({a, b});
        out->lengths.push_back(dist);
    }
    // The counts are written as 16-bit values in the record.
    return out->pairs.size() <= 0xFFFF || Fail("too many constraints");
}

// The reduced level uses the first m vertices of the reordered buffer. remap leads from a raw
// vertex number to its new one; bary and baryIndices hold three values for each vertex from m up.
struct Level1 {
    uint32_t m = 0;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> remap;
    std::vector<float> bary;
    std::vector<uint16_t> baryIndices;
};

// Halves the triangles, puts the vertices in level order and finds each dropped vertex's
// place in the reduced level.
void BuildLevel1(const Raw& r, uint32_t stride, std::vector<uint8_t>* vb, std::vector<uint16_t>* indices0,
                 const MeshAdjacency& adjacency, Level1* out) {
    const uint32_t v = r.vertexCount, l = r.lockCount;
    std::vector<uint16_t> locks(l);
    for (uint32_t i = 0; i < l; ++i) locks[i] = (uint16_t)i;
    const uint32_t fvf = GR_FVF_POSITION | GR_FVF_TEXCOORDS(r.texSets);
    Array<uint16_t> reduced;
    // Three indices make a triangle, so a sixth of the index count is half the triangles: 600
    // indices are 200 triangles, with a target of 100.
    MeshReduceByCount(fvf, v, vb->data(), (uint32_t)indices0->size(), indices0->data(), l, locks.data(), &adjacency,
                      (uint32_t)indices0->size() / 6, 100.0f, 100.0f, &reduced);
    out->indices.assign(reduced.Ptr(), reduced.Ptr() + reduced.Count());
    out->remap.assign(v, UINT32_MAX);
    uint32_t next = 0;
    // Locks keep their numbers, then come the reduced level's vertices, then the rest in order of
    // first use. With 2 locks, a reduced list 0,1,4 and a full list 0,1,2, 2,1,3, 2,3,4, vertex 4
    // becomes 2, 2 becomes 3 and 3 becomes 4, so m is 3.
    for (; next < l; ++next) out->remap[next] = next;
    for (std::vector<uint16_t>* list : {&out->indices, indices0})
        for (uint16_t& i : *list) {
            if (out->remap[i] == UINT32_MAX) out->remap[i] = next++;
            i = (uint16_t)out->remap[i];
        }
    // The vertices are permuted into a second buffer, because moving them in place would overwrite
    // some not yet moved.
    std::vector<uint8_t> ordered(vb->size());
    for (uint32_t i = 0; i < v; ++i)
        std::copy(vb->begin() + (ptrdiff_t)i * stride, vb->begin() + (ptrdiff_t)(i + 1) * stride,
                  ordered.begin() + (ptrdiff_t)out->remap[i] * stride);
    *vb = std::move(ordered);
    for (uint16_t i : out->indices) out->m = std::max(out->m, (uint32_t)i + 1);
    for (uint32_t p = out->m; p < v; ++p) {
        const Vec3 P = Position(*vb, stride, p);
        float best = INFINITY, w[3] = {0, 0, 0};
        uint16_t tri[3] = {0, 0, 0};
        for (size_t t = 0; t < out->indices.size(); t += 3) {
            const uint16_t* c = &out->indices[t];
            const Vec3 A = Position(*vb, stride, c[0]), B = Position(*vb, stride, c[1]), C = Position(*vb, stride, c[2]);
            // Each corner is weighted by the area opposite it. For P (4,0,0) and corners (0,0,0),
            // (3,0,0), (0,3,0) the areas are 1.5, 6 and 0, the weights 0.2, 0.8 and 0, and the
            // point found is (2.4,0,0), with a squared error of 2.56.
            const float a = Area(P, B, C), b = Area(P, C, A), cc = Area(P, A, B), s = a + b + cc;
            const float wa = a / s, wb = b / s, wc = cc / s;
            const Vec3 q = {wa * A.x + wb * B.x + wc * C.x, wa * A.y + wb * B.y + wc * C.y,
                            wa * A.z + wb * B.z + wc * C.z};
            const Vec3 d = Sub(q, P);
            const float error = d.x * d.x + d.y * d.y + d.z * d.z;
            // A total area of 0 makes the error NaN, which does not compare less, so such a
            // triangle is passed over. Of equal errors the first wins.
            if (error < best) {
                best = error;
                w[0] = wa;
                w[1] = wb;
                w[2] = wc;
                for (int k = 0; k < 3; ++k) tri[k] = c[k];
            }
        }
        out->bary.insert(out->bary.end(), w, w + 3);
        out->baryIndices.insert(out->baryIndices.end(), tri, tri + 3);
    }
}

// Expands one raw cloth. Nothing is appended to `out` until all checks and both levels are done,
// so a cloth that fails leaves no partial record.
bool Cloth(MdlCursor* c, Array<uint8_t>* out) {
    Raw r;
    if (!Parse(c, &r)) return false;
    const uint32_t v = r.vertexCount, l = r.lockCount;
    const uint32_t stride = 12 + 8 * r.texSets;
    std::vector<uint16_t> indices0(r.indexCount);
    for (uint32_t i = 0; i < r.indexCount; ++i) indices0[i] = ByteLoadLe16(r.indices + 2ull * i);
    if (!Check(r, indices0)) return false;
    uint32_t flags = r.flags;
    if (v == l) flags |= CLOTH_NO_LEVEL1;
    std::vector<uint8_t> vb(r.vertices, r.vertices + (uint64_t)stride * v);
    std::vector<float> weights(r.weightCount);
    for (uint32_t i = 0; i < r.weightCount; ++i) weights[i] = ByteLoadLeF32(r.weights + 4ull * i);
    // One value for each free vertex, 0 unless a soft lock names it; the list stays empty when
    // there are no soft locks.
    std::vector<float> soft(r.softCount ? v - l : 0, 0.0f);
    Level1 level1;
    if (!(flags & CLOTH_NO_LEVEL1)) {
        MeshAdjacency adjacency;
        MeshReduceAdjBuild(stride, v, vb.data(), r.indexCount, indices0.data(), CLOTH_TOLERANCE, &adjacency);
        BuildLevel1(r, stride, &vb, &indices0, adjacency, &level1);
        std::vector<float> moved(weights.size());
        // Weights per vertex follow their vertices to the new order. Weights per lock stay where
        // they are, since locks keep their numbers.
        for (uint32_t i = 0; i < weights.size(); ++i) moved[level1.remap[i]] = weights[i];
        weights = moved;
    }
    for (uint32_t k = 0; k < r.softCount; ++k) {
        const uint32_t vertex = ByteLoadLe16(r.soft + 3ull * k);
        const uint32_t at = (flags & CLOTH_NO_LEVEL1) ? vertex : level1.remap[vertex];
        // Soft locks name raw vertices, so they are translated first. With 10 locks, new number 14
        // and a stored byte of 51, soft[4] becomes 0.2.
        soft[at - l] = (float)r.soft[3ull * k + 2] / 255.0f;
    }
    Constraints c0, c1;
    // Runs after the reordering, so the pairs use the final vertex numbers.
    if (!BuildConstraints(v, stride, vb, indices0, l, r.fixed[18], &c0)) return false;
    uint32_t transitions = 0;
    if (!(flags & CLOTH_NO_LEVEL1)) {
        bool valid = !level1.indices.empty() &&
                     BuildConstraints(v, stride, vb, level1.indices, l, r.fixed[18], &c1) &&
                     ModelClothValidate(level1.m, (uint32_t)level1.indices.size(), level1.indices.data(), l);
        if (valid) {
            transitions = v - level1.m;
        } else {
            // An unusable reduced level does not fail the cloth: it goes on with the full level
            // alone. transitions is still 0, so none of the barycentric data is written.
            level1.indices.clear();
            c1 = Constraints();
            flags |= CLOTH_NO_LEVEL1;
        }
    }
    // The bloated record.
    IMdlPutBytes(out, r.fixed, 12);
    // Written from the local copy, which may have gained CLOTH_NO_LEVEL1.
    IMdlPut8(out, flags);
    IMdlPutBytes(out, r.fixed + 13, 7);  // value, value byte, bend flag, T
    IMdlPut16(out, v);
    IMdlPut32(out, r.indexCount);
    IMdlPut32(out, l);
    IMdlPut32(out, r.springCount);
    // The length of the soft list, either the number of free vertices or 0, not the raw count of
    // soft locks.
    IMdlPut16(out, (uint32_t)soft.size());
    IMdlPut16(out, (uint32_t)c0.pairs.size());
    IMdlPut16(out, (uint32_t)c1.pairs.size());
    IMdlPut16(out, level1.m);
    IMdlPut32(out, (uint32_t)level1.indices.size());
    IMdlPutBytes(out, r.listA, 4ull * r.nA);
    IMdlPutBytes(out, r.listB, 4ull * r.nB);
    for (float w : weights) IMdlPutF32(out, w);
    IMdlPutBytes(out, vb.data(), vb.size());
    for (uint16_t i : indices0) IMdlPut16(out, i);
    IMdlPutBytes(out, r.springs, 36ull * r.springCount);
    for (float w : soft) IMdlPutF32(out, w);
    // For each level all pairs come first and then all lengths; an absent reduced level adds
    // nothing.
    for (const Constraints* k : {&c0, &c1}) {
        for (const auto& [a, b] : k->pairs) {
            IMdlPut16(out, a);
            IMdlPut16(out, b);
        }
        for (float d : k->lengths) IMdlPutF32(out, d);
    }
    for (uint16_t i : level1.indices) IMdlPut16(out, i);
    for (uint32_t i = 0; i < 3 * transitions; ++i) IMdlPutF32(out, level1.bary[i]);
    for (uint32_t i = 0; i < 3 * transitions; ++i) IMdlPut16(out, level1.baryIndices[i]);
    return true;
}

}  // namespace

// The raw records follow one another without a gap, so each cloth starts where the one before left
// the cursor. The first failure ends the loop, with the records of earlier cloths still in `out`.
bool ModelDecompCloths(MdlCursor* cursor, uint32_t count, Array<uint8_t>* out) {
    for (uint32_t i = 0; i < count; ++i)
        if (!Cloth(cursor, out)) return false;
    return true;
}
