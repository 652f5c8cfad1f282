// The terrain's chunk work and its altitude queries. Chunk work: microseconds per chunk of
// the build (vertex grid, error bytes, peaks), the decimation (box tree, triangulation,
// index buffer) and the triangulation alone, over a 4 x 4-chunk window of rough hills; the
// update manager charges them 1090, up to 1000 + the leaf count + 100, and up to 1000 work
// units. Altitudes: circles of radius 50 and 500 over a 4 x 4-chunk terrain against Detour
// (librecast-dev) over the same full-resolution triangles, one polygon each: Detour gathers
// the polygons under the circle's box (queryPolygons) and takes each one's surface point
// nearest the centre (closestPointOnPoly), the highest of them; ours finds the highest
// surface point inside the circle.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnPrefs.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

constexpr uint32_t CHUNKS = 4;
constexpr uint32_t SIDE = CHUNKS * 32;  // cells

float Hill(uint32_t x, uint32_t y, std::mt19937& rng) {
    std::uniform_real_distribution<float> jitter(-20.0f, 20.0f);
    return -400.0f + 300.0f * std::sin((float)x * 0.05f) * std::cos((float)y * 0.04f) + jitter(rng);
}

TrnTerrain* MakeTerrain(uint32_t quality) {
    TrnSetPref(TRN_PREF_TEX_QUALITY, quality);
    MathRect rect = {0, 0, TRN_CHUNK_WORLD * CHUNKS, TRN_CHUNK_WORLD * CHUNKS};
    TrnTerrain* t = TrnCreate(&rect, 0);
    std::mt19937 rng(7);
    for (uint32_t y = 0; y <= SIDE; ++y)
        for (uint32_t x = 0; x <= SIDE; ++x) t->mapMgr.heights.At(x, y) = Hill(x, y, rng);
    return t;
}

const MathVec3 EYE = {TRN_CHUNK_WORLD * 1.5f, TRN_CHUNK_WORLD * 2.5f, -1200.0f};

void BM_ChunkBuild(benchmark::State& state) {
    TrnTerrain* t = MakeTerrain(0);
    TrnSetBudget(t, 2);
    TrnUpdateFrame(t, EYE, EYE, 1);
    TrnGeoState geo;
    TrnGeoInit(&geo);
    uint32_t n = 0;
    for (auto _ : state) {
        const uint32_t c[2] = {n % CHUNKS, n / CHUNKS % CHUNKS};
        geo.focusValid = false;
        TrnGeoUpdateGrid(&geo, t, c);
        TrnChunkComputeErrors(t, c);
        benchmark::DoNotOptimize(TrnGeoBuildPeaks(&geo, t, c));
        ++n;
    }
    TrnGeoFree(&geo);
    TrnDestroy(t);
}
BENCHMARK(BM_ChunkBuild)->Unit(benchmark::kMicrosecond);

// The decimation of every chunk for a camera that moves between two places, so that the
// box trees change; alone: the triangulation and index buffers of an unchanged window.
void Decimate(benchmark::State& state, bool evaluate) {
    TrnTerrain* t = MakeTerrain(0);
    TrnSetBudget(t, 2);
    TrnUpdateFrame(t, EYE, EYE, 1);
    const MathVec3 other = {TRN_CHUNK_WORLD * 3.5f, TRN_CHUNK_WORLD * 0.5f, -3000.0f};
    TrnCoordList list{32};
    TrnSplitList splits{21};
    uint32_t round = 0;
    for (auto _ : state) {
        const MathVec3& eye = round++ % 2 ? EYE : other;
        list.SetCount(0);
        splits.SetCount(0);
        for (uint32_t y = 0; y < CHUNKS; ++y)
            for (uint32_t x = 0; x < CHUNKS; ++x) {
                const uint32_t c[2] = {x, y};
                TrnChunk* chunk = TrnChunkMgrGet(&t->chunkMgr, c);
                if (evaluate) {
                    TrnChunkDistanceClass(chunk, t, eye);
                    TrnChunkEvaluateLod(chunk, eye, &list);
                } else if (!chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)) {
                    chunk->flags |= CHUNK_FLAG_AWAITING_TRIANGULATION;
                    list.Add({x, y});
                }
            }
        for (uint32_t i = 0; i < list.Count(); ++i) {
            const uint32_t c[2] = {list[i].x, list[i].y};
            TrnChunk* chunk = TrnChunkMgrGet(&t->chunkMgr, c);
            if (chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)) TrnChunkTriangulate(chunk, t->chunkDims, &list, &splits);
        }
        for (uint32_t i = 0; i < splits.Count(); ++i) {
            const TrnSplitRecord r = splits[i];
            const uint32_t c[2] = {r.x, r.y};
            TrnChunk* chunk = TrnChunkMgrGet(&t->chunkMgr, c);
            if (TrnChunk* n = chunk->neighbours[r.direction]) TrnApplySplitChain(chunk, t->chunkDims, n, r.direction, &splits);
            else chunk->m_splitsToBeSent = 0;
        }
        for (uint32_t y = 0; y < CHUNKS; ++y)
            for (uint32_t x = 0; x < CHUNKS; ++x) {
                const uint32_t c[2] = {x, y};
                TrnChunk* chunk = TrnChunkMgrGet(&t->chunkMgr, c);
                chunk->flags |= CHUNK_FLAG_AWAITING_MODELING;
                TrnChunkBuildIndexBuffer(chunk);
            }
    }
    state.SetItemsProcessed((int64_t)state.iterations() * CHUNKS * CHUNKS);  // chunks
    TrnDestroy(t);
}
void BM_ChunkDecimate(benchmark::State& state) { Decimate(state, true); }
void BM_ChunkTriangulate(benchmark::State& state) { Decimate(state, false); }
BENCHMARK(BM_ChunkDecimate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChunkTriangulate)->Unit(benchmark::kMicrosecond);

struct Detour {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
};

// One polygon per full-resolution triangle, cut as the terrain cuts its cells. Detour's y is
// up and the terrain's z down; its z runs south.
Detour* MakeDetour(TrnTerrain* t) {
    std::vector<unsigned short> verts;
    for (uint32_t j = 0; j <= SIDE; ++j)
        for (uint32_t i = 0; i <= SIDE; ++i)
            verts.insert(verts.end(), {(unsigned short)i, (unsigned short)std::lround(-t->mapMgr.heights.At(i, j)),
                                       (unsigned short)j});
    std::vector<unsigned short> polys;
    const unsigned short none = 0xffff;
    for (uint32_t j = 0; j < SIDE; ++j)
        for (uint32_t i = 0; i < SIDE; ++i) {
            const unsigned short nw = (unsigned short)(j * (SIDE + 1) + i), ne = nw + 1,
                                 sw = (unsigned short)(nw + SIDE + 1), se = sw + 1;
            polys.insert(polys.end(), {nw, sw, ne, none, none, none, ne, sw, se, none, none, none});
        }
    std::vector<unsigned char> areas(polys.size() / 6, 0);
    std::vector<unsigned short> flags(polys.size() / 6, 1);
    dtNavMeshCreateParams p{};
    p.verts = verts.data();
    p.vertCount = (int)(verts.size() / 3);
    p.polys = polys.data();
    p.polyAreas = areas.data();
    p.polyFlags = flags.data();
    p.polyCount = (int)areas.size();
    p.nvp = 3;
    p.walkableHeight = 20;
    p.walkableRadius = 0;
    p.walkableClimb = 10;
    p.bmin[0] = 0;
    p.bmin[1] = 0;
    p.bmin[2] = 0;
    p.bmax[0] = TRN_CHUNK_WORLD * CHUNKS;
    p.bmax[1] = 2000;
    p.bmax[2] = TRN_CHUNK_WORLD * CHUNKS;
    p.cs = TRN_XY_DIST;
    p.ch = 1;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return nullptr;
    auto* d = new Detour;
    d->mesh = dtAllocNavMesh();
    if (dtStatusFailed(d->mesh->init(data, size, DT_TILE_FREE_DATA))) return nullptr;
    d->query = dtAllocNavMeshQuery();
    if (dtStatusFailed(d->query->init(d->mesh, 4096))) return nullptr;
    return d;
}

std::vector<MathCircle> Circles(float radius) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(600.0f, TRN_CHUNK_WORLD * CHUNKS - 600.0f);
    std::vector<MathCircle> out;
    for (uint32_t i = 0; i < 256; ++i) out.push_back({pos(rng), pos(rng), radius});
    return out;
}

void BM_AltitudeOurs(benchmark::State& state) {
    TrnTerrain* t = MakeTerrain(0);
    const std::vector<MathCircle> circles = Circles((float)state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        float altitude;
        MathVec3 normal;
        benchmark::DoNotOptimize(TrnQueryAltitude(t, circles[i++ % circles.size()], &altitude, &normal));
    }
    TrnDestroy(t);
}
BENCHMARK(BM_AltitudeOurs)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_AltitudeDetour(benchmark::State& state) {
    TrnTerrain* t = MakeTerrain(0);
    Detour* d = MakeDetour(t);
    if (!d) {
        state.SkipWithError("Detour mesh not made");
        TrnDestroy(t);
        return;
    }
    const std::vector<MathCircle> circles = Circles((float)state.range(0));
    const float top = t->rect.y1;
    size_t i = 0;
    dtPolyRef refs[4096];
    for (auto _ : state) {
        const MathCircle& c = circles[i++ % circles.size()];
        const float centre[3] = {c.x, 1000.0f, top - c.y};
        const float extent[3] = {c.radius, 2000.0f, c.radius};
        int count = 0;
        d->query->queryPolygons(centre, extent, &d->filter, refs, &count, 4096);
        float best = -1e30f;
        for (int k = 0; k < count; ++k) {
            float p[3];
            d->query->closestPointOnPoly(refs[k], centre, p, nullptr);
            best = p[1] > best ? p[1] : best;
        }
        benchmark::DoNotOptimize(best);
    }
    dtFreeNavMeshQuery(d->query);
    dtFreeNavMesh(d->mesh);
    delete d;
    TrnDestroy(t);
}
BENCHMARK(BM_AltitudeDetour)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
