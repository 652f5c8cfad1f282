#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Engine/Services/MeshReduce/MeshReduce.h"
#include "MeshGrid.h"

namespace {

// The neighbours by brute force: for each edge (a, b) of triangle t the triangle holding
// (b, a), by index and by position.
void Oracle(const MeshGrid& g, std::vector<int32_t>* byIndex, std::vector<int32_t>* byPosition) {
    const size_t triangles = g.indices.size() / 3;
    auto same = [&](uint16_t p, uint16_t q) {
        const auto &a = g.vertices[p], &b = g.vertices[q];
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz <= 0.01f;
    };
    for (size_t t = 0; t < triangles; ++t)
        for (int e = 0; e < 3; ++e) {
            const uint16_t a = g.indices[3 * t + e], b = g.indices[3 * t + (e + 1) % 3];
            int32_t idx = -1, pos = -1;
            for (size_t u = 0; u < triangles; ++u)
                for (int f = 0; f < 3; ++f) {
                    const uint16_t c = g.indices[3 * u + f], d = g.indices[3 * u + (f + 1) % 3];
                    if (c == b && d == a && idx < 0) idx = (int32_t)u;
                    if (same(c, b) && same(d, a) && pos < 0) pos = (int32_t)u;
                }
            byIndex->push_back(idx);
            byPosition->push_back(pos);
        }
}

TEST(MeshReduceAdj, NeighboursMatchABruteForceOracle) {
    for (uint32_t seam : {0u, 2u}) {
        const MeshGrid g = MeshGrid::Make(4, seam);
        MeshAdjacency adj;
        EXPECT_EQ(MeshReduceAdjBuild(sizeof(MeshGrid::Vertex), (uint32_t)g.vertices.size(), g.vertices.data(),
                                     (uint32_t)g.indices.size(), g.indices.data(), 0.1f, &adj),
                  0u);
        std::vector<int32_t> byIndex, byPosition;
        Oracle(g, &byIndex, &byPosition);
        EXPECT_EQ(std::vector<int32_t>(adj.indexNeighbors.Ptr(), adj.indexNeighbors.Term()), byIndex) << seam;
        EXPECT_EQ(std::vector<int32_t>(adj.positionNeighbors.Ptr(), adj.positionNeighbors.Term()), byPosition) << seam;
        // The seam's five positions each hold two vertices, listed most recent first.
        std::vector<uint16_t> runs(adj.coincident.Ptr(), adj.coincident.Term());
        if (!seam) {
            EXPECT_TRUE(runs.empty());
        } else {
            ASSERT_EQ(runs.size(), 15u);
            for (uint32_t r = 0; r < 5; ++r) {
                EXPECT_EQ(runs[3 * r], 2);
                EXPECT_EQ(runs[3 * r + 1], runs[3 * r + 2] + 1);
            }
        }
    }
}

TEST(MeshReduceAdj, CoordinateSumsNearACellEdgeGroupByTheirFirstKey) {
    // Sums 0.99 and 1.02 (cell 1.0), 0.05 apart along x: the first made stores key -1 and
    // the second searches keys 0 to 2; the other way round they meet.
    struct V {
        float x, y, z;
    };
    const V low = {0.99f, 0, 0}, high = {1.02f, 0, 0}, far = {5, 5, 5};
    const uint16_t tri[3] = {0, 1, 2};
    for (bool lowFirst : {true, false}) {
        const V vertices[3] = {lowFirst ? low : high, lowFirst ? high : low, far};
        MeshAdjacency adj;
        MeshReduceAdjBuild(sizeof(V), 3, vertices, 3, tri, 0.1f, &adj);
        EXPECT_EQ(adj.coincident.Count(), lowFirst ? 0u : 3u) << lowFirst;
    }
}

TEST(MeshReduceAdj, ATriangleWoundTwiceIsNotAManifold) {
    const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t once[3] = {0, 1, 2}, twice[6] = {0, 1, 2, 1, 2, 0};
    MeshAdjacency a, b;
    EXPECT_EQ(MeshReduceAdjBuild(12, 3, vertices, 3, once, 0.1f, &a), 0u);
    EXPECT_EQ(MeshReduceAdjBuild(12, 3, vertices, 6, twice, 0.1f, &b), 1u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(a.indexNeighbors[i], -1);  // open edges
}

// A model file may give a geoset more vertices than 16-bit indices reach. Those are left out
// of the position groups: their numbers do not fit the coincidence list, where they would
// alias low vertices and put one vertex in two groups (which the reducer cannot take).
TEST(MeshReduceAdj, VerticesNoIndexCanNameAreNotGrouped) {
    std::vector<float> positions;
    for (uint32_t v = 0; v < 0x10004; ++v) positions.insert(positions.end(), {(float)(v % 1000), (float)(v / 1000), 0});
    // 0 and 1 share a position, and so do 65536 and 65537.
    for (uint32_t v : {1u, 0x10001u}) {
        positions[3 * v] = positions[3 * (v - 1)];
        positions[3 * v + 1] = positions[3 * (v - 1) + 1];
    }
    const std::vector<uint16_t> indices = {0, 2, 1000, 1, 1000, 2, 2, 1001, 1000};
    MeshAdjacency adj;
    MeshReduceAdjBuild(12, 0x10004, positions.data(), (uint32_t)indices.size(), indices.data(), 0.1f, &adj);
    const std::vector<uint16_t> runs(adj.coincident.Ptr(), adj.coincident.Term());
    EXPECT_EQ(runs, (std::vector<uint16_t>{2, 1, 0}));
    Array<uint16_t> out;
    MeshReduceByError(GR_FVF_POSITION, 0x10004, positions.data(), (uint32_t)indices.size(), indices.data(), 0, nullptr,
                      &adj, 1e30f, 100, 100, &out);
    EXPECT_LE(out.Count(), indices.size());
}

}  // namespace
