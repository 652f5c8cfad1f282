#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "Engine/Services/MeshReduce/MeshReduce.h"
#include "MeshGrid.h"

namespace {

std::vector<uint16_t> Reduce(const MeshGrid& g, float maxCost, std::vector<uint16_t> locks = {}) {
    MeshAdjacency adj;
    MeshReduceAdjBuild(sizeof(MeshGrid::Vertex), (uint32_t)g.vertices.size(), g.vertices.data(),
                       (uint32_t)g.indices.size(), g.indices.data(), 0.1f, &adj);
    Array<uint16_t> out;
    MeshReduceByError(MeshGrid::FVF, (uint32_t)g.vertices.size(), g.vertices.data(), (uint32_t)g.indices.size(),
                      g.indices.data(), (uint32_t)locks.size(), locks.data(), &adj, maxCost, 100, 100, &out);
    return std::vector<uint16_t>(out.Ptr(), out.Term());
}

TEST(MeshReduce, NothingCollapsesWhenEverythingIsLockedOrNothingIsCheapEnough) {
    const MeshGrid g = MeshGrid::Make(4, 2);
    std::vector<uint16_t> all(g.vertices.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = (uint16_t)i;
    EXPECT_EQ(Reduce(g, 1e30f, all), g.indices);
    EXPECT_EQ(Reduce(g, 0.0f), g.indices);
}

TEST(MeshReduce, AFlatGridReducesToValidTrianglesInInputOrder) {
    const MeshGrid g = MeshGrid::Make(6);
    const std::vector<uint16_t> out = Reduce(g, 1.0f);
    ASSERT_EQ(out.size() % 3, 0u);
    EXPECT_LT(out.size(), g.indices.size() / 2);
    EXPECT_GT(out.size(), 0u);
    // Every surviving triangle has three distinct corners; the corners left are the vertices
    // not collapsed away, and the outer corners of the grid (fixed by the border planes) stay.
    std::set<uint16_t> used;
    for (size_t t = 0; t < out.size(); t += 3) {
        EXPECT_TRUE(out[t] != out[t + 1] && out[t + 1] != out[t + 2] && out[t] != out[t + 2]);
        used.insert(out.begin() + (ptrdiff_t)t, out.begin() + (ptrdiff_t)t + 3);
    }
    for (uint16_t corner : {0, 6, 42, 48}) EXPECT_TRUE(used.count(corner)) << corner;
    // The reduced grid still faces up: every triangle keeps the input's winding.
    for (size_t t = 0; t < out.size(); t += 3) {
        const auto &a = g.vertices[out[t]], &b = g.vertices[out[t + 1]], &c = g.vertices[out[t + 2]];
        EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f) << t;
    }
}

TEST(MeshReduce, ATextureSeamCollapsesOnBothSidesAndStaysClosed) {
    const MeshGrid g = MeshGrid::Make(6, 3);
    const std::vector<uint16_t> out = Reduce(g, 1.0f);
    EXPECT_LT(out.size(), g.indices.size());
    // The edges along the seam column (x = 3) by position, seen from each side.
    std::set<std::pair<float, float>> left, right;
    const uint32_t row = 8;
    for (size_t t = 0; t < out.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            const uint16_t a = out[t + e], b = out[t + (e + 1) % 3];
            const auto &p = g.vertices[a], &q = g.vertices[b];
            if (p.x != 3 || q.x != 3) continue;
            const bool copy = a % row == 4;  // the right side's copies
            (copy ? right : left).insert({std::min(p.y, q.y), std::max(p.y, q.y)});
        }
    EXPECT_FALSE(left.empty());
    EXPECT_EQ(left, right);
}

TEST(MeshReduce, ByCountHalvesWithinItsCollapseLimit) {
    const MeshGrid g = MeshGrid::Make(6, 0, 2.0f);
    MeshAdjacency adj;
    MeshReduceAdjBuild(sizeof(MeshGrid::Vertex), (uint32_t)g.vertices.size(), g.vertices.data(),
                       (uint32_t)g.indices.size(), g.indices.data(), 0.1f, &adj);
    Array<uint16_t> out;
    const uint32_t triangles = (uint32_t)g.indices.size() / 3;
    MeshReduceByCount(MeshGrid::FVF, (uint32_t)g.vertices.size(), g.vertices.data(), (uint32_t)g.indices.size(),
                      g.indices.data(), 0, nullptr, &adj, triangles / 2, 100, 100, &out);
    // At most (72 - 36) / 2 = 18 collapses, each removing at most two faces.
    EXPECT_LT(out.Count() / 3, triangles);
    EXPECT_GE(out.Count() / 3, triangles - 2 * 18);
}

// Seeded random meshes (bumpy grids with jittered positions and texture coordinates, some cut
// along a seam, some with locked vertices), reduced by error and by count: the output lists
// are folded into digests taken from the reducer before it was made faster. The order of the
// collapses and their ties decide the result, so any change of order shows here.
struct RandomCase {
    uint32_t seed, n, seam;
    bool byCount;
    float maxCost;  // or the fraction of triangles kept by count
    uint64_t digest;
};

uint64_t RandomReductionDigest(const RandomCase& c) {
    uint64_t state = c.seed;
    auto next = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (float)(uint32_t)(state >> 40) / 16777216.0f;  // [0, 1)
    };
    MeshGrid g = MeshGrid::Make(c.n, c.seam, 1.5f);
    for (MeshGrid::Vertex& v : g.vertices) {
        v.z += 0.3f * next();
        v.u += 0.002f * next();
        v.v += 0.002f * next();
    }
    std::vector<uint16_t> locks;
    for (uint32_t i = 0; i < g.vertices.size(); ++i)
        if (next() < 0.03f) locks.push_back((uint16_t)i);
    MeshAdjacency adj;
    MeshReduceAdjBuild(sizeof(MeshGrid::Vertex), (uint32_t)g.vertices.size(), g.vertices.data(),
                       (uint32_t)g.indices.size(), g.indices.data(), 0.1f, &adj);
    Array<uint16_t> out;
    const uint32_t triangles = (uint32_t)g.indices.size() / 3;
    if (c.byCount)
        MeshReduceByCount(MeshGrid::FVF, (uint32_t)g.vertices.size(), g.vertices.data(), (uint32_t)g.indices.size(),
                          g.indices.data(), (uint32_t)locks.size(), locks.data(), &adj,
                          (uint32_t)((float)triangles * c.maxCost), 100, 100, &out);
    else
        MeshReduceByError(MeshGrid::FVF, (uint32_t)g.vertices.size(), g.vertices.data(), (uint32_t)g.indices.size(),
                          g.indices.data(), (uint32_t)locks.size(), locks.data(), &adj, c.maxCost, 100, 100, &out);
    uint64_t digest = 1469598103934665603ull ^ out.Count();
    for (uint32_t i = 0; i < out.Count(); ++i) digest = (digest ^ out[i]) * 1099511628211ull;
    return digest;
}

constexpr RandomCase RANDOM_CASES[] = {
    {1, 20, 0, false, 0.05f, 0x3c4e5eb374c84e3ull},  {2, 24, 7, false, 0.2f, 0xa55592ace6cc354bull},
    {3, 30, 11, false, 1.0f, 0xba0423651b2d8cfbull},  {4, 16, 5, false, 10.0f, 0x9a4b867258ab3daaull},
    {5, 28, 0, true, 0.5f, 0x5defa8e8910d5999ull},    {6, 22, 9, true, 0.25f, 0x962a254f5ee1b84ull},
    {7, 40, 13, false, 0.5f, 0xa908fc9175ec1344ull},  {8, 36, 0, true, 0.1f, 0x6fce4ac1c9c3fe55ull},
};

TEST(MeshReduce, RandomMeshesKeepTheirReductions) {
    for (const RandomCase& c : RANDOM_CASES) {
        SCOPED_TRACE(c.seed);
        const uint64_t digest = RandomReductionDigest(c);
        EXPECT_EQ(digest, c.digest) << std::hex << "0x" << digest;
    }
}

}  // namespace
