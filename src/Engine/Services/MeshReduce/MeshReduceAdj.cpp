// Triangle adjacency: vertices grouped by position through a hash on the coordinate sum,
// directed edges matched by vertex index and by position group. Flat tables sized once
// from the counts: nothing is allocated per vertex or per edge.

#include <cmath>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Services/MeshReduce/MeshReduce.h"

namespace {

constexpr uint32_t NONE = UINT32_MAX;

struct PositionGroup {
    int64_t key;
    float position[3];
    uint32_t newest;      // its most recently added vertex; the vertices chain through `older`
    uint32_t nextInCell;  // the group made before it in its cell
};

// Truncation toward zero, with values beyond any key (and NaN) held to the table's range.
template <typename F>
int64_t Truncate(F v) {
    if (!(v == v)) return 0;
    if (v > F(1e15)) return (int64_t)1e15;
    if (v < F(-1e15)) return (int64_t)-1e15;
    return (int64_t)v;
}

uint64_t Mix(uint64_t h) {
    h ^= h >> 31;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// Tables are filled to at most three quarters: fresh memory is dear, probes are short still.
uint32_t SlotsFor(uint32_t entries) {
    uint32_t slots = 16;
    while (3ull * slots < 4ull * entries) slots *= 2;
    return slots;
}

// The grid cells of the groups: each slot names the newest group made in its cell, whose
// position gives the cell's coordinates.
class CCells {
public:
    CCells(uint32_t maxCells, double step, const std::vector<PositionGroup>& groups)
        : m_slots(SlotsFor(maxCells), NONE), m_mask((uint32_t)m_slots.size() - 1), m_step(step), m_groups(groups) {}
    void CellOf(const float position[3], int64_t c[3]) const {
        for (int i = 0; i < 3; ++i) c[i] = Truncate(std::floor((double)position[i] / m_step));
    }
    // The newest group of the cell, NONE when it holds none.
    uint32_t Head(const int64_t c[3]) const { return m_slots[Find(c)]; }
    // Makes group (whose record is made next, in the cell) the newest of the cell; returns the
    // one made before it there.
    uint32_t Push(const int64_t c[3], uint32_t group) {
        uint32_t& slot = m_slots[Find(c)];
        const uint32_t before = slot;
        slot = group;
        return before;
    }

private:
    // The cell's slot, or the empty one where it would go.
    uint32_t Find(const int64_t c[3]) const {
        uint32_t i = (uint32_t)Mix((uint64_t)c[0] * 0xBF58476D1CE4E5B9ull ^ (uint64_t)c[1] * 0x94D049BB133111EBull ^
                                   (uint64_t)c[2]) &
                     m_mask;
        for (;; i = (i + 1) & m_mask) {
            const uint32_t head = m_slots[i];
            if (head == NONE) return i;
            int64_t at[3];
            CellOf(m_groups[head].position, at);
            if (at[0] == c[0] && at[1] == c[1] && at[2] == c[2]) return i;
        }
    }
    std::vector<uint32_t> m_slots;
    uint32_t m_mask;
    double m_step;
    const std::vector<PositionGroup>& m_groups;
};

// The triangles around each vertex (or each position group), in ascending order: a
// triangle that uses the vertex twice is listed twice. Built in place over one pair of
// arrays for both kinds.
class CRings {
public:
    // corner c of the triangle list belongs to entry of[c] (a vertex or a group number).
    template <typename Of>
    void Build(uint32_t entries, uint32_t corners, Of of) {
        m_start.assign(entries + 1, 0);
        for (uint32_t c = 0; c < corners; ++c) ++m_start[of(c) + 1];
        for (uint32_t e = 0; e < entries; ++e) m_start[e + 1] += m_start[e];
        m_triangles.resize(corners);
        m_fill.assign(m_start.begin(), m_start.end() - 1);
        for (uint32_t c = 0; c < corners; ++c) m_triangles[m_fill[of(c)]++] = c / 3;
    }
    const uint32_t* Begin(uint32_t entry) const { return m_triangles.data() + m_start[entry]; }
    const uint32_t* End(uint32_t entry) const { return m_triangles.data() + m_start[entry + 1]; }

private:
    std::vector<uint32_t> m_start, m_fill, m_triangles;
};

// The first triangle around `around` whose corners, read through `of`, go from `from` to
// `to` somewhere along its edges, and the edge: false when none does.
template <typename Of>
bool FirstWithEdge(const CRings& rings, uint32_t around, Of of, uint32_t from, uint32_t to, uint32_t* triangle,
                   uint32_t* edge) {
    for (const uint32_t* t = rings.Begin(around); t != rings.End(around); ++t)
        for (uint32_t e = 0; e < 3; ++e)
            if (of(3 * *t + e) == from && of(3 * *t + (e + 1) % 3) == to) {
                *triangle = *t;
                *edge = e;
                return true;
            }
    return false;
}

}  // namespace

uint32_t MeshReduceAdjBuild(uint32_t vertexSize, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                            const uint16_t* indices, float tolerance, MeshAdjacency* result) {
    ASSERT(vertexSize >= 12);  // "vertexSize >= sizeof(Coord3f)"
    ASSERT(indexCount % 3 == 0);
    ASSERT(vertexCount && vertices);
    ASSERT(indexCount && indices);
    ASSERT(result);
    ASSERT(tolerance > 0);
    const uint8_t* base = (const uint8_t*)vertices;
    const long double cell = 10.0L * tolerance;
    const float match = tolerance * tolerance;

    // Groups are found through a grid of cells 2.5 tolerances wide: a group within the
    // tolerance (a little more, for the rounding of the float distance) lies in at most two
    // cells along each axis, so a key shared by many positions (all on one plane
    // x + y + z = c) still finds its candidates quickly. Only groups stored under the
    // vertex's key or the two above it match; the nearest key wins, then the group made
    // first.
    const double gridStep = 2.5 * tolerance, reach = 1.01 * tolerance;
    // Only the vertices a 16-bit index can name are grouped (a model file may hold more):
    // vertex and group numbers then fit the 16-bit halves of the edge keys and the words of
    // the coincidence list.
    const uint32_t named = vertexCount < 0x10000 ? vertexCount : 0x10000;
    std::vector<PositionGroup> groups;
    std::vector<uint32_t> older(named, NONE), indexMap(named);
    groups.reserve(named);
    CCells cells(named, gridStep, groups);
    for (uint32_t v = 0; v < named; ++v) {
        const uint8_t* p = base + (uint64_t)v * vertexSize;
        const float pos[3] = {ByteLoadLeF32(p), ByteLoadLeF32(p + 4), ByteLoadLeF32(p + 8)};
        const int64_t key = Truncate(((long double)pos[0] + pos[1] + pos[2]) / cell) - 1;
        int64_t lo[3], hi[3], home[3];
        cells.CellOf(pos, home);
        for (int i = 0; i < 3; ++i) {
            lo[i] = Truncate(std::floor((pos[i] - reach) / gridStep));
            hi[i] = Truncate(std::floor((pos[i] + reach) / gridStep));
        }
        uint32_t found = NONE;
        int64_t foundKey = key + 3;
        int64_t c[3];
        for (c[0] = lo[0]; c[0] <= hi[0]; ++c[0])
            for (c[1] = lo[1]; c[1] <= hi[1]; ++c[1])
                for (c[2] = lo[2]; c[2] <= hi[2]; ++c[2])
                    for (uint32_t id = cells.Head(c); id != NONE; id = groups[id].nextInCell) {
                        const PositionGroup& g = groups[id];
                        if (g.key < key || g.key > key + 2 || g.key > foundKey) continue;
                        const float ex = g.position[0] - pos[0], ey = g.position[1] - pos[1],
                                    ez = g.position[2] - pos[2];
                        if (ex * ex + ey * ey + ez * ez > match) continue;
                        if (g.key < foundKey || id < found) {
                            found = id;
                            foundKey = g.key;
                        }
                    }
        if (found == NONE) {
            found = (uint32_t)groups.size();
            const uint32_t before = cells.Push(home, found);
            groups.push_back({key, {pos[0], pos[1], pos[2]}, NONE, before});
        }
        older[v] = groups[found].newest;
        groups[found].newest = v;
        indexMap[v] = found;
    }

    // Each directed edge's neighbour is the first triangle (in list order) that has it the
    // other way, by index and by position group; a directed edge by group that an earlier
    // one already had makes the mesh not an oriented manifold.
    for (uint32_t c = 0; c < indexCount; ++c) ASSERT(indices[c] < vertexCount);
    auto vertexOf = [&](uint32_t c) -> uint32_t { return indices[c]; };
    auto groupOf = [&](uint32_t c) { return indexMap[indices[c]]; };
    result->indexNeighbors.SetCount(indexCount);
    result->positionNeighbors.SetCount(indexCount);
    CRings rings;
    rings.Build(named, indexCount, vertexOf);
    for (uint32_t c = 0; c < indexCount; ++c) {
        const uint32_t a = vertexOf(c), b = vertexOf(c - c % 3 + (c + 1) % 3);
        uint32_t t, e;
        result->indexNeighbors[c] = FirstWithEdge(rings, b, vertexOf, b, a, &t, &e) ? (int32_t)t : -1;
    }
    rings.Build((uint32_t)groups.size(), indexCount, groupOf);
    uint32_t duplicate = 0;
    for (uint32_t c = 0; c < indexCount; ++c) {
        const uint32_t a = groupOf(c), b = groupOf(c - c % 3 + (c + 1) % 3);
        uint32_t t, e;
        result->positionNeighbors[c] = FirstWithEdge(rings, b, groupOf, b, a, &t, &e) ? (int32_t)t : -1;
        if (!duplicate && FirstWithEdge(rings, a, groupOf, a, b, &t, &e) && 3 * t + e != c) duplicate = 1;
    }
    for (const PositionGroup& g : groups) {
        if (older[g.newest] == NONE) continue;  // one vertex
        const uint32_t at = result->coincident.Count();
        result->coincident.Add(0);
        uint32_t n = 0;
        for (uint32_t v = g.newest; v != NONE; v = older[v], ++n) result->coincident.Add((uint16_t)v);
        result->coincident[at] = (uint16_t)n;
    }
    return duplicate;
}
