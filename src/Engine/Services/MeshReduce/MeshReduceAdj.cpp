// Triangle adjacency: vertices grouped by position through a hash on the coordinate sum,
// directed edges matched by vertex index and by position group.

#include <cmath>
#include <unordered_map>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Services/MeshReduce/MeshReduce.h"

namespace {

struct PositionGroup {
    int64_t key;
    float position[3];
    std::vector<uint16_t> vertices;  // in the order added; listed most recent first
};

uint64_t PairKey(uint32_t a, uint32_t b) { return (uint64_t)a << 32 | b; }

// Truncation toward zero, with values beyond any key (and NaN) held to the table's range.
int64_t Truncate(long double v) {
    if (std::isnan(v)) return 0;
    return (int64_t)std::fmax(std::fmin(v, 1e15L), -1e15L);
}

struct CellKey {
    int64_t x, y, z;
    bool operator==(const CellKey&) const = default;
};
struct CellHash {
    size_t operator()(const CellKey& k) const {
        uint64_t h = (uint64_t)k.x * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (uint64_t)k.y) * 0x94D049BB133111EBull;
        h = (h ^ (uint64_t)k.z) * 0x9E3779B97F4A7C15ull;
        return (size_t)(h ^ (h >> 31));
    }
};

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

    // Groups are found through a grid of cells one tolerance wide: a group within the
    // tolerance lies in one of the 27 cells around the vertex, so a key shared by many
    // positions (all on one plane x + y + z = c) still finds its candidates quickly. Only
    // groups stored under the vertex's key or the two above it match.
    std::vector<PositionGroup> groups;
    std::unordered_map<CellKey, std::vector<uint32_t>, CellHash> cells;
    std::vector<uint32_t> indexMap(vertexCount);
    groups.reserve(vertexCount);
    cells.reserve(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const uint8_t* p = base + (uint64_t)v * vertexSize;
        const float pos[3] = {ByteLoadLeF32(p), ByteLoadLeF32(p + 4), ByteLoadLeF32(p + 8)};
        const int64_t key = Truncate(((long double)pos[0] + pos[1] + pos[2]) / cell) - 1;
        int64_t c[3];
        for (int i = 0; i < 3; ++i) c[i] = Truncate(std::floor((long double)pos[i] / tolerance));
        // The nearest search key (key, then key + 1, then key + 2) wins, and within one key
        // the group made first.
        uint32_t found = UINT32_MAX;
        int64_t foundKey = key + 3;
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    auto it = cells.find({c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it == cells.end()) continue;
                    for (uint32_t id : it->second) {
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
                }
        if (found == UINT32_MAX) {
            found = (uint32_t)groups.size();
            groups.push_back({key, {pos[0], pos[1], pos[2]}, {}});
            cells[{c[0], c[1], c[2]}].push_back(found);
        }
        groups[found].vertices.push_back((uint16_t)v);
        indexMap[v] = found;
    }

    uint32_t duplicate = 0;
    std::unordered_map<uint64_t, int32_t> byPosition, byIndex;
    byPosition.reserve(indexCount);
    byIndex.reserve(indexCount);
    result->indexNeighbors.Reserve(indexCount);
    result->positionNeighbors.Reserve(indexCount);
    const uint32_t triangles = indexCount / 3;
    for (uint32_t t = 0; t < triangles; ++t)
        for (uint32_t e = 0; e < 3; ++e) {
            const uint32_t a = indices[3 * t + e], b = indices[3 * t + (e + 1) % 3];
            ASSERT(a < vertexCount && b < vertexCount);
            if (!byPosition.emplace(PairKey(indexMap[a], indexMap[b]), (int32_t)t).second) duplicate = 1;
            byIndex.emplace(PairKey(a, b), (int32_t)t);
        }
    for (uint32_t t = 0; t < triangles; ++t)
        for (uint32_t e = 0; e < 3; ++e) {
            const uint32_t a = indices[3 * t + e], b = indices[3 * t + (e + 1) % 3];
            auto p = byPosition.find(PairKey(indexMap[b], indexMap[a]));
            auto i = byIndex.find(PairKey(b, a));
            result->positionNeighbors.Add(p == byPosition.end() ? -1 : p->second);
            result->indexNeighbors.Add(i == byIndex.end() ? -1 : i->second);
        }
    for (const PositionGroup& g : groups) {
        if (g.vertices.size() < 2) continue;
        result->coincident.Add((uint16_t)g.vertices.size());
        for (auto v = g.vertices.rbegin(); v != g.vertices.rend(); ++v) result->coincident.Add(*v);
    }
    return duplicate;
}
