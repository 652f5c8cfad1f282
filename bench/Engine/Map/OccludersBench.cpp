// The occluders within reach of the eye: the map's distance-tree query over 10,000 seeded
// quads against a radius search of nanoflann's k-d tree over the same centres (the means
// the set itself computes), each handing back the found occluders' corners. Ours takes an
// occluder at exactly the radius, nanoflann only below it, so nanoflann searches with the
// next float above the squared radius; before timing, both must find the same occluders in
// every query. The trees are built once; building them is measured apart. The counter
// "found" is the mean number of occluders per query.
#include <benchmark/benchmark.h>

#include <nanoflann.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <random>
#include <vector>

#include "Engine/Map/Occluders/Occluders.h"

namespace {

constexpr uint32_t OCCLUDERS = 10000;
constexpr uint32_t QUERIES = 1024;
constexpr float SIDE = 400000.0f;  // about 80 occluders within 20000 units of a point

struct Scene {
    std::vector<std::array<MathVec3, 4>> quads;
    std::vector<MathVec3> eyes;
};

const Scene& TheScene() {
    static const Scene s_scene = [] {
        Scene s;
        std::mt19937 random(1283);
        std::uniform_real_distribution<float> where(-SIDE / 2, SIDE / 2), height(-2000.0f, 0.0f);
        for (uint32_t i = 0; i < OCCLUDERS; ++i) {
            const MathVec3 c = {where(random), where(random), height(random)};
            s.quads.push_back({MathVec3{c.x - 300, c.y, c.z + 200}, MathVec3{c.x + 300, c.y, c.z + 200},
                               MathVec3{c.x + 300, c.y, c.z - 200}, MathVec3{c.x - 300, c.y, c.z - 200}});
        }
        for (uint32_t i = 0; i < QUERIES; ++i) s.eyes.push_back({where(random), where(random), -500.0f});
        return s;
    }();
    return s_scene;
}

OccluderSet* MakeSet() {
    OccluderSet* set = OccludersCreate();
    for (uint32_t i = 0; i < OCCLUDERS; ++i) OccludersAdd(set, TheScene().quads[i].data(), 4, i);
    return set;
}

// The centres the set computed, by occluder index.
const std::vector<MathVec3>& SetCentres() {
    static const std::vector<MathVec3> s_centres = [] {
        OccluderSet* set = MakeSet();
        std::vector<MathVec3> centres;
        for (uint32_t i = 0; i < set->occluders.Count(); ++i) centres.push_back(set->occluders[i]->centre);
        OccludersDestroy(set);
        return centres;
    }();
    return s_centres;
}

// nanoflann keeps what lies strictly inside its radius; ours also what lies on it.
const float REACH2 = std::nextafter(OCCLUDERS_QUERY_RADIUS * OCCLUDERS_QUERY_RADIUS, INFINITY);

struct Cloud {
    const std::vector<MathVec3>* points;
    size_t kdtree_get_point_count() const { return points->size(); }
    float kdtree_get_pt(size_t i, size_t dim) const {
        const MathVec3& p = (*points)[i];
        return dim == 0 ? p.x : dim == 1 ? p.y : p.z;
    }
    template <class Box>
    bool kdtree_get_bbox(Box&) const {
        return false;
    }
};
using KdTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 3>;

// Every query's occluders found by both, compared as sets of indices before timing.
void CheckAnswers(benchmark::State& state) {
    static const uint32_t s_differ = [] {
        const Scene& scene = TheScene();
        std::map<std::array<float, 3>, uint32_t> byCorner;
        for (uint32_t i = 0; i < OCCLUDERS; ++i) byCorner[{scene.quads[i][0].x, scene.quads[i][0].y, scene.quads[i][0].z}] = i;
        OccluderSet* set = MakeSet();
        const Cloud cloud = {&SetCentres()};
        KdTree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        tree.buildIndex();
        uint32_t differ = 0;
        for (uint32_t q = 0; q < QUERIES; ++q) {
            const MathVec3& eye = scene.eyes[q];
            Array<MathVec3> points;
            uint32_t count = 0;
            OccludersQuery(set, eye, &points, &count);
            std::vector<uint32_t> ours, theirs;
            for (uint32_t k = 0; k < count; ++k) ours.push_back(byCorner.at({points[4 * k].x, points[4 * k].y, points[4 * k].z}));
            std::vector<std::pair<uint32_t, float>> matches;
            const float at[3] = {eye.x, eye.y, eye.z};
            tree.radiusSearch(at, REACH2, matches, nanoflann::SearchParams(32, 0.0f, false));
            for (const auto& m : matches) theirs.push_back(m.first);
            std::sort(ours.begin(), ours.end());
            std::sort(theirs.begin(), theirs.end());
            if (ours != theirs) {
                if (!differ) std::fprintf(stderr, "query %u: ours finds %zu occluders, nanoflann %zu\n", q, ours.size(), theirs.size());
                ++differ;
            }
        }
        OccludersDestroy(set);
        return differ;
    }();
    if (s_differ) {
        std::fprintf(stderr, "%u of %u queries find different occluders\n", s_differ, QUERIES);
        abort();
    }
    state.SetLabel("the same occluders in every query");
}

void BM_OccludersQuery(benchmark::State& state) {
    CheckAnswers(state);
    OccluderSet* set = MakeSet();
    Array<MathVec3> points;
    Array<uint32_t> pointCounts;
    uint32_t count = 0;
    OccludersQuery(set, {0, 0, 0}, &points, &count, &pointCounts);  // builds the tree
    uint64_t found = 0, queries = 0;
    for (auto _ : state) {
        const MathVec3& eye = TheScene().eyes[queries++ % QUERIES];
        points.SetCount(0);
        pointCounts.SetCount(0);
        OccludersQuery(set, eye, &points, &count, &pointCounts);
        found += count;
        benchmark::DoNotOptimize(points.Ptr());
    }
    state.counters["found"] = (double)found / (double)queries;
    OccludersDestroy(set);
}
BENCHMARK(BM_OccludersQuery);

void BM_NanoflannRadiusSearch(benchmark::State& state) {
    CheckAnswers(state);
    const Scene& scene = TheScene();
    const Cloud cloud = {&SetCentres()};
    KdTree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    tree.buildIndex();
    const float reach2 = REACH2;  // L2 works in squares
    std::vector<std::pair<uint32_t, float>> matches;
    std::vector<MathVec3> points;
    std::vector<uint32_t> pointCounts;
    const nanoflann::SearchParams params(32, 0.0f, false);
    uint64_t found = 0, queries = 0;
    for (auto _ : state) {
        const MathVec3& eye = scene.eyes[queries++ % QUERIES];
        const float at[3] = {eye.x, eye.y, eye.z};
        matches.clear();
        points.clear();
        pointCounts.clear();
        found += tree.radiusSearch(at, reach2, matches, params);
        for (const auto& m : matches) {
            points.insert(points.end(), scene.quads[m.first].begin(), scene.quads[m.first].end());
            pointCounts.push_back(4);
        }
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["found"] = (double)found / (double)queries;
}
BENCHMARK(BM_NanoflannRadiusSearch);

void BM_OccludersBuild(benchmark::State& state) {
    OccluderSet* set = MakeSet();
    Array<MathVec3> points;
    uint32_t count = 0;
    for (auto _ : state) {
        set->dirty = 1;
        points.SetCount(0);
        OccludersQuery(set, {0, 0, 0}, &points, &count);
    }
    OccludersDestroy(set);
}
BENCHMARK(BM_OccludersBuild);

void BM_NanoflannBuild(benchmark::State& state) {
    const Cloud cloud = {&SetCentres()};
    for (auto _ : state) {
        KdTree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        tree.buildIndex();
        benchmark::DoNotOptimize(&tree);
    }
}
BENCHMARK(BM_NanoflannBuild);

}  // namespace
