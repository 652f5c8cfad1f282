// The trapezoid path maps against Detour: path search (our search against findPath with
// findStraightPath) and point location (ours within 50 units against findNearestPoly), on
// the ground of the test map and of a generated 2048 x 2048-cell terrain with ridges. Detour
// runs on a navigation mesh that Recast builds from the same walkable triangles; both answer
// the same start and goal pairs. The trapezoid build is timed per segment, without a peer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include "Base/Rtl/Array.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathAssembly.h"
#include "Engine/Map/Path/PathBuild.h"
#include "Engine/Map/Path/PathFlood.h"
#include "Engine/Map/Path/PathInternal.h"
#include "Engine/Map/Services/MsMap.h"
#include "PathBuildFixtures.h"

// Builds two worlds on demand, one read from the test map's height file and one generated, each
// holding a trapezoid path map and a Detour mesh over the same heights. Get makes a world on first
// use and keeps it, so benchmarks with the same argument share its start and goal pairs, and setup
// stays outside their timed loops. MakeWorld needs the terrain first, then both builds, then the
// pairs, since a pair's ends must be found by both sides. A world with no pairs comes back without
// our side, which the benchmarks using it check before looping. The two Bloat benchmarks read the
// test map themselves.
bool EventIsPlayback() { return false; }

namespace {

constexpr float CELL = 96.0f;

// A grid of w by h samples, so one fewer cells each way, stored row by row. Row 0 lies at y1, the
// largest y, and y falls by CELL with each row.
struct Terrain {
    uint32_t w = 0, h = 0;
    float x0 = 0, y1 = 0;
    std::vector<float> heights;  // pointing down
    std::vector<float> starts;   // x, y pairs
    // Blends the four samples around the point. The clamp to w - 1.001 keeps i at most w - 2, so
    // the reads at i + 1 and j + 1 stay in the grid; a point beyond an edge takes the height at
    // about that edge. With x 48 units past x0, u is 0.5 and the two columns count equally.
    float Height(float x, float y) const {
        const float u = std::clamp((x - x0) / CELL, 0.0f, (float)w - 1.001f);
        const float v = std::clamp((y1 - y) / CELL, 0.0f, (float)h - 1.001f);
        const uint32_t i = (uint32_t)u, j = (uint32_t)v;
        const float fu = u - (float)i, fv = v - (float)j;
        auto at = [&](uint32_t a, uint32_t b) { return heights[(size_t)b * w + a]; };
        return (at(i, j) * (1 - fu) + at(i + 1, j) * fu) * (1 - fv) + (at(i, j + 1) * (1 - fu) + at(i + 1, j + 1) * fu) * fv;
    }
};

Terrain TestMap() {
    Terrain t;
    t.x0 = -3072;
    t.y1 = 3072;
    std::ifstream in(std::string(PATH_BENCH_MAP_DIR) + "/terrain.pgm");
    std::string line, magic;
    // Each line is cut at its '#', and a line without one is kept whole because find then returns
    // npos. What remains is joined into one stream, so the header fields and pixels may break
    // across lines anywhere.
    std::stringstream words;
    while (std::getline(in, line)) words << line.substr(0, line.find('#')) << ' ';
    uint32_t maxValue;
    words >> magic >> t.w >> t.h >> maxValue;
    // Pixel 64 is height zero and each step is 16 units of altitude, negated because heights point
    // down: pixel 100 gives -576. The loop also ends when the numbers run out, so a short file
    // leaves fewer than w * h heights.
    for (int pixel; t.heights.size() < (size_t)t.w * t.h && words >> pixel;)
        t.heights.push_back(-(float)((pixel - 64) * 16));
    t.starts = {-2000, -2000, 2000, 2000};
    return t;
}

// Rolling ground crossed by steep ridges with gaps, 2048 x 2048 cells.
Terrain Ridges() {
    Terrain t;
    // 2049 samples each way bound 2048 cells.
    t.w = t.h = 2049;
    t.x0 = 0;
    t.y1 = CELL * 2048;
    t.heights.resize((size_t)t.w * t.h);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(0, CELL * 2048), ang(0, 3.14159f);
    // A centre, a unit direction, and the reach from the centre to each end, so a ridge is twice
    // length long.
    struct Ridge {
        float x, y, dx, dy, length;
    };
    std::vector<Ridge> ridges;
    for (int i = 0; i < 40; ++i) {
        const float a = ang(rng);
        ridges.push_back({pos(rng), pos(rng), std::cos(a), std::sin(a), CELL * 300});
    }
    for (uint32_t j = 0; j < t.h; ++j)
        for (uint32_t i = 0; i < t.w; ++i) {
            const float x = CELL * (float)i, y = t.y1 - CELL * (float)j;
            float altitude = 150.0f * std::sin(x / 9000.0f) * std::cos(y / 7000.0f);
            for (const Ridge& r : ridges) {
                const float along = (x - r.x) * r.dx + (y - r.y) * r.dy;
                if (std::fabs(along) > r.length) continue;
                // The direction has length one, so this cross product is the distance from the
                // ridge's line, just as the dot product above is the distance along it.
                const float across = std::fabs((x - r.x) * r.dy - (y - r.y) * r.dx);
                // The crest stands at 900 and falls 2 units per unit across, about 63 degrees: 700
                // at 100 units away, zero at 450. Taking the maximum lets the rolling ground show
                // beyond the foot and lets crossing ridges merge instead of adding up.
                altitude = std::max(altitude, 900.0f - 2.0f * across);
            }
            t.heights[(size_t)j * t.w + i] = -altitude;
        }
    t.starts = {CELL * 1024, CELL * 1024};
    return t;
}

// Owns the imported path state. The segments and seeds are kept after the import because
// TrapezoidBuild builds from them again.
struct Ours {
    std::vector<PathSegment> segments;
    std::vector<PathSeed> seeds;
    PathState* path = nullptr;
    ~Ours() {
        if (path) PathFree(path);
    }
};

// The link table serves one build and is destroyed whether or not that build succeeds, so repeated
// calls share nothing through it.
bool BuildBlock(const Ours& o, Array<uint8_t>* block) {
    PathBuildLinkTable* links = PathBuildLinkTableCreate();
    PbMap map;
    map.segments = o.segments;
    map.seeds = o.seeds;
    const bool ok = PbBuild(0, map, links, block);
    PathBuildLinkTableDestroy(links);
    return ok;
}

// Floods the terrain from its starts to get the segments, builds them into a block, and imports
// that block as a path state. Any step that fails gives null, and the unique_ptr frees what was
// made so far.
std::unique_ptr<Ours> BuildOurs(const Terrain& t) {
    auto o = std::make_unique<Ours>();
    if (!PathFloodTerrain(0, t.w, t.h, t.heights.data(), t.x0, t.y1, false, (uint32_t)t.starts.size() / 2,
                          t.starts.data(), 0, nullptr, &o->segments))
        return nullptr;
    for (size_t i = 0; i < t.starts.size(); i += 2) o->seeds.push_back({t.starts[i], t.starts[i + 1], 0});
    Array<uint8_t> block;
    if (!BuildBlock(*o, &block)) return nullptr;
    o->path = PbImport(PbChunk(1, block));
    if (!o->path) return nullptr;
    // The order is low x, low y, high x, high y; as rows run down from y1, the low y comes from
    // the last row. For the ridges this is 0, 0, 196608, 196608.
    PathSetMapRect(o->path, {t.x0, t.y1 - CELL * (float)(t.h - 1), t.x0 + CELL * (float)(t.w - 1), t.y1});
    return o;
}

// Detour's side: the walkable triangles of the flood (the same slope limit), in its y-up
// frame: (x, altitude, -y).
struct Peer {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    // The query refers to the mesh, so it goes first. Both calls accept null, which a half-built
    // Peer relies on.
    ~Peer() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

std::unique_ptr<Peer> BuildPeer(const Terrain& t) {
    std::vector<float> verts;
    for (uint32_t j = 0; j < t.h; ++j)
        for (uint32_t i = 0; i < t.w; ++i) {
            verts.push_back(t.x0 + CELL * (float)i);
            verts.push_back(-t.heights[(size_t)j * t.w + i]);
            verts.push_back(-(t.y1 - CELL * (float)j));
        }
    std::vector<int> tris;
    for (uint32_t j = 0; j + 1 < t.h; ++j)
        for (uint32_t i = 0; i + 1 < t.w; ++i) {
            const int a = (int)(j * t.w + i), b = a + 1, c = a + (int)t.w, d = c + 1;
            // The corner order makes each normal point up: from a, c lies along +z and b along +x,
            // and their cross product is +y. Recast tests the normal's y against the slope limit,
            // so the reverse order would leave no triangle walkable.
            tris.insert(tris.end(), {a, c, b, b, c, d});
        }
    const int nverts = (int)verts.size() / 3, ntris = (int)tris.size() / 3;
    rcConfig cfg{};
    cfg.cs = CELL;  // one voxel a terrain cell
    cfg.ch = 8;
    cfg.walkableSlopeAngle = 30;
    // Height and climb are counted in voxels of ch: 20 * 8 = 160 units of headroom and a step of 6
    // * 8 = 48 units.
    cfg.walkableHeight = 20;
    cfg.walkableClimb = 6;
    cfg.walkableRadius = 0;
    cfg.maxEdgeLen = 0;
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8;
    cfg.mergeRegionArea = 400;
    // Six is also the most vertices Detour accepts in a polygon; dtCreateNavMeshData refuses more.
    cfg.maxVertsPerPoly = 6;
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    // Lifts the ceiling of the volume so that the highest ground lies inside it and not on its
    // boundary.
    cfg.bmax[1] += 100;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    rcContext ctx(false);
    rcHeightfield* hf = rcAllocHeightfield();
    rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    // Zero is Recast's null area. The marking call only writes the triangles that pass the slope
    // test, so the others must already be zero.
    std::vector<unsigned char> areas(ntris, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris, areas.data());
    rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *hf, cfg.walkableClimb);
    // The three filters change the walkable marks of the spans, so they must run before the
    // compact heightfield, which takes over only walkable spans.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
    rcFreeHeightField(hf);
    // rcBuildRegions grows its regions from this distance field, so it has to be built first.
    rcBuildDistanceField(&ctx, *chf);
    rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    rcContourSet* cset = rcAllocContourSet();
    rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    // Recast leaves the flags at zero, and Detour's default filter passes only polygons with some
    // flag set; without this no query would find a polygon.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = 1;
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    // Detour takes these in world units, hence the factor ch on the voxel counts.
    params.walkableHeight = cfg.walkableHeight * cfg.ch;
    params.walkableRadius = 0;
    params.walkableClimb = cfg.walkableClimb * cfg.ch;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;  // no detail mesh: Detour lays its own over the polygons
    unsigned char* data = nullptr;
    int size = 0;
    const bool made = dtCreateNavMeshData(&params, &data, &size);
    std::fprintf(stderr, "Recast: %d polygons, %d vertices\n", pmesh->npolys, pmesh->nverts);
    // The tile data holds its own copy of the polygons, so the mesh can go once the counts are
    // printed.
    rcFreePolyMesh(pmesh);
    if (!made) return nullptr;
    auto p = std::make_unique<Peer>();
    p->mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands the tile data to the mesh, which frees it when the mesh itself is
    // freed.
    if (dtStatusFailed(p->mesh->init(data, size, DT_TILE_FREE_DATA))) return nullptr;
    p->query = dtAllocNavMeshQuery();
    // The size of the search's node pool, the largest that Detour's 16-bit node indices allow.
    if (dtStatusFailed(p->query->init(p->mesh, 65535))) return nullptr;
    return p;
}

struct Pair {
    float x0, y0, x1, y1;
};

struct World {
    Terrain terrain;
    std::unique_ptr<Ours> ours;
    std::unique_ptr<Peer> peer;
    std::vector<Pair> pairs;  // ends walkable for both
    void Peer3(float x, float y, float out[3]) const {
        out[0] = x;
        out[1] = -terrain.Height(x, y);
        out[2] = -y;
    }
    // Returns 0 when no polygon touches the box, and out is to be used only for a non-zero result.
    // The extents are half sizes: 50 units each way on the ground and 400 up and down, as the
    // mesh's altitude differs somewhat from the blended heights.
    dtPolyRef Nearest(float x, float y, float out[3]) const {
        float p[3];
        Peer3(x, y, p);
        const float extent[3] = {50, 400, 50};
        dtPolyRef ref = 0;
        peer->query->findNearestPoly(p, extent, &peer->filter, &ref, out);
        return ref;
    }
};

// Returns a world even when a build fails; it then has no pairs, which Get turns into the sign of
// failure. The fixed seed repeats the same points in every run.
World* MakeWorld(bool ridges) {
    auto* w = new World;
    w->terrain = ridges ? Ridges() : TestMap();
    w->ours = BuildOurs(w->terrain);
    w->peer = BuildPeer(w->terrain);
    if (!w->ours || !w->peer) {
        std::fprintf(stderr, "build failed: ours %d peer %d\n", !!w->ours, !!w->peer);
        return w;
    }
    std::mt19937 rng(11);
    const Terrain& t = w->terrain;
    std::uniform_real_distribution<float> x(t.x0, t.x0 + CELL * (float)(t.w - 1)), y(t.y1 - CELL * (float)(t.h - 1), t.y1);
    std::vector<std::pair<float, float>> points;
    // Stops at 200 points, or after 100000 tries if little ground is walkable.
    for (int tries = 0; points.size() < 200 && tries < 100000; ++tries) {
        const float px = x(rng), py = y(rng);
        PathPosition p = {px, py, 0, nullptr};
        float nearest[3];
        if (IPath::FindTrapezoid(w->ours->path, p) && w->Nearest(px, py, nearest)) points.push_back({px, py});
    }
    std::fprintf(stderr, "%zu segments, %zu points walkable for both\n", w->ours->segments.size(), points.size());
    // Neighbouring points become start and goal, so 200 points give 100 pairs; an odd last point
    // is left out.
    for (size_t i = 0; i + 1 < points.size(); i += 2)
        w->pairs.push_back({points[i].first, points[i].second, points[i + 1].first, points[i + 1].second});
    return w;
}

World& Get(bool ridges) {
    static World* worlds[2] = {};
    if (!worlds[ridges]) worlds[ridges] = MakeWorld(ridges);
    // The loops pick a pair modulo pairs.size(), which must not be zero. Dropping our side makes
    // their check skip the benchmark before that division.
    if (worlds[ridges]->pairs.empty()) worlds[ridges]->ours.reset();
    return *worlds[ridges];
}

void OursSearch(benchmark::State& state) {
    World& w = Get(state.range(0));
    if (!w.ours || !w.peer) return state.SkipWithError("build failed");
    std::vector<PathPosition> points(256);
    size_t i = 0;
    uint64_t found = 0;
    for (auto _ : state) {
        const Pair& p = w.pairs[i++ % w.pairs.size()];
        // The positions carry only coordinates and a null pointer, so no lookup from the setup is
        // passed in.
        PathPosition a = {p.x0, p.y0, 0, nullptr}, b = {p.x1, p.y1, 0, nullptr};
        uint32_t count = 0;
        PathQueryFind(w.ours->path, a, b, 1e30f, 256, &count, points.data());
        found += count != 0;
        benchmark::DoNotOptimize(count);
    }
    state.counters["qps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["found"] = (double)found / (double)state.iterations();
}

void DetourSearch(benchmark::State& state) {
    World& w = Get(state.range(0));
    if (!w.ours || !w.peer) return state.SkipWithError("build failed");
    std::vector<dtPolyRef> path(4096), refs(256);
    std::vector<float> straight(256 * 3);
    std::vector<unsigned char> flags(256);
    size_t i = 0;
    uint64_t found = 0;
    for (auto _ : state) {
        const Pair& p = w.pairs[i++ % w.pairs.size()];
        float s[3], e[3];
        // Finding the polygons at both ends is timed too, since our search also starts from bare
        // coordinates.
        const dtPolyRef sr = w.Nearest(p.x0, p.y0, s), er = w.Nearest(p.x1, p.y1, e);
        int n = 0, ns = 0;
        w.peer->query->findPath(sr, er, s, e, &w.peer->filter, path.data(), &n, (int)path.size());
        // Runs only when findPath returned polygons, and turns that corridor into at most 256
        // corner points, the same limit as our search has.
        if (n) w.peer->query->findStraightPath(s, e, path.data(), n, straight.data(), flags.data(), refs.data(), &ns, 256, 0);
        found += ns != 0;
        benchmark::DoNotOptimize(ns);
    }
    state.counters["qps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["found"] = (double)found / (double)state.iterations();
}

void OursLocate(benchmark::State& state) {
    World& w = Get(state.range(0));
    if (!w.ours || !w.peer) return state.SkipWithError("build failed");
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = w.pairs[i++ % w.pairs.size()];
        // Moves 20 units along each axis, about 28 from a point known to be walkable, so walkable
        // ground lies within the 50-unit reach. DetourLocate shifts its points the same way.
        PathPosition a = {p.x0 + 20, p.y0 - 20, 0, nullptr}, out;
        benchmark::DoNotOptimize(IPath::PathLocate(w.ours->path, a, &out));
    }
    state.counters["qps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

void DetourLocate(benchmark::State& state) {
    World& w = Get(state.range(0));
    if (!w.ours || !w.peer) return state.SkipWithError("build failed");
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = w.pairs[i++ % w.pairs.size()];
        float out[3];
        benchmark::DoNotOptimize(w.Nearest(p.x0 + 20, p.y0 - 20, out));
    }
    state.counters["qps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

// The trapezoid build of the flood's segments (the flood itself left out), per segment.
void TrapezoidBuild(benchmark::State& state) {
    World& w = Get(state.range(0));
    if (!w.ours) return state.SkipWithError("build failed");
    for (auto _ : state) {
        Array<uint8_t> block;
        benchmark::DoNotOptimize(BuildBlock(*w.ours, &block));
    }
    state.counters["segments"] = (double)w.ours->segments.size();
    // The rate of segments per second, inverted into seconds per segment: 1000 segments built 10
    // times in one second give 0.0001.
    state.counters["per_segment"] = benchmark::Counter((double)w.ours->segments.size() * (double)state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments: 0 the test map, 1 the generated ridges.
// The test map's Path bloat by stage: gathering the input (the terrain flood and its
// outline) and building the path maps from it. No peer: the stages' shares are the point.
void BloatCollect(benchmark::State& state) {
    // Loaded outside the loop, so reading and parsing the file is not timed.
    const Terrain t = TestMap();
    for (auto _ : state) {
        PathInput input;
        PathDataCollect(0, {-3072, -3072, 3072, 3072}, 0, (uint32_t)t.starts.size() / 2, t.starts.data(),
                        {t.w, t.h, t.heights.data()}, {}, {}, {}, nullptr, &input);
        benchmark::DoNotOptimize(input.segments.data());
    }
}
void BloatBuildMaps(benchmark::State& state) {
    const Terrain t = TestMap();
    // Collected once before the loop, so the figure covers only the building of the maps, the
    // stage that follows BloatCollect's.
    PathInput input;
    PathDataCollect(0, {-3072, -3072, 3072, 3072}, 0, (uint32_t)t.starts.size() / 2, t.starts.data(),
                    {t.w, t.h, t.heights.data()}, {}, {}, {}, nullptr, &input);
    for (auto _ : state) {
        Array<uint8_t> out;
        if (!PathDataBuildMaps(MAP_STAGE_BLOAT, input, nullptr, &out)) state.SkipWithError("build failed");
    }
}
BENCHMARK(BloatCollect)->Unit(benchmark::kMillisecond);
BENCHMARK(BloatBuildMaps)->Unit(benchmark::kMillisecond);

BENCHMARK(OursSearch)->Arg(0)->Arg(1);
BENCHMARK(DetourSearch)->Arg(0)->Arg(1);
BENCHMARK(OursLocate)->Arg(0)->Arg(1);
BENCHMARK(DetourLocate)->Arg(0)->Arg(1);
BENCHMARK(TrapezoidBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
