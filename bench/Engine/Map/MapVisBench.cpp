// The map's visibility on a window of 25 x 25 chunks of seeded hills: a full ray cast, and a
// frame without one (the frustum clip and the level pyramid). No established viewshed works
// on the map's block grid of tops and bottoms, so nothing is timed beside it: the figures
// guard later changes. As a check of the answer, a plain ray-marched viewshed written here
// runs once over the same grid before timing; the label gives the share of the window's
// map blocks on which the two agree (they march differently, so not all).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/MapVisTestHooks.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

constexpr float SIDE = 25 * 3072.0f;
constexpr float EYE_Z = -900.0f;

float Hills(uint32_t x, uint32_t y) {
    float fx = (float)x, fy = (float)y;
    float z = -300.0f - 250.0f * sinf(fx * 0.05f + 1.3f) * cosf(fy * 0.04f + 0.4f) - 120.0f * sinf(fy * 0.11f + 2.1f);
    if (x % 200 >= 150 && x % 200 <= 152) z = -2500.0f;
    return std::min(z, -1.0f);
}

PropContext* s_context = nullptr;

// The map and the context go before the executive checks at exit that nothing is left.
void DropMap() {
    MapVisTestSetSpans(nullptr);
    if (MapData* map = MapGetCurrent()) MapDestroy(map);
    PropSetSlot(PROP_SLOT_MAP, nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(s_context);
}

void MakeMap() {
    if (s_context) return;
    NtRegister();  // the executive's I/O engine, as the program's main gives it
    s_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(s_context);
    std::atexit(DropMap);
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    const MathVec2 dims = {SIDE, SIDE};
    MapData* map = MapCreateEmpty(MAP_TYPE_CLIENT, &dims, &progress);
    TrnTerrain* terrain = map->terrain;
    for (uint32_t y = 0; y <= terrain->dims[1]; ++y)
        for (uint32_t x = 0; x <= terrain->dims[0]; ++x) terrain->mapMgr.heights.At(x, y) = Hills(x, y);
    PropSetSlot(PROP_SLOT_MAP, map);
    static GrGridSpan spans[400];
    for (GrGridSpan& s : spans) s = {-1000000, 1000000};
    MapVisTestSetSpans(spans);
    MapVisReset();
}

void Update(float waterZ) {
    uint32_t changed = 0, water = 0;
    MapVisUpdate(0.0f, 0.0f, EYE_Z, waterZ, &changed, &water);
    benchmark::DoNotOptimize(water);
}

// The check: every block of the window marched from the eye in half-block steps; a block is
// seen when no bottom between rises above the line to its top.
void Viewshed(const MapVisBlock* grid, int32_t cx, int32_t cy, float eyeZ, std::vector<uint8_t>* seen) {
    seen->assign(400 * 400, 0);
    const float ex = (float)cx + 0.5f, ey = (float)cy + 0.5f;
    for (int32_t by = 1; by < 399; ++by) {
        for (int32_t bx = 1; bx < 399; ++bx) {
            const float top = grid[by * 416 + bx].top;
            if (top == -INFINITY || top == -3.4028235e38f) continue;
            const float tx = (float)bx + 0.5f, ty = (float)by + 0.5f;
            int32_t steps = 2 * std::max(std::abs(bx - cx), std::abs(by - cy));
            bool visible = true;
            for (int32_t i = 1; i < steps && visible; ++i) {
                float t = (float)i / (float)steps;
                int32_t x = (int32_t)(ex + (tx - ex) * t), y = (int32_t)(ey + (ty - ey) * t);
                if ((x == cx && y == cy) || (x == bx && y == by)) continue;
                visible = grid[y * 416 + x].bottom >= eyeZ + (top - eyeZ) * t - 1.0f;
            }
            (*seen)[by * 400 + bx] = visible;
        }
    }
}

// Agreement with the plain viewshed over the map's blocks of the window, after a cast.
double Agreement() {
    int32_t camera[2], origin[2];
    MapVisTestCamera(camera, origin);
    std::vector<uint8_t> seen;
    const MapVisBlock* grid = MapVisTestGrid();
    Viewshed(grid, camera[0], camera[1], EYE_Z - 50.0f, &seen);
    const uint32_t* rays = MapVisTestRayBits(0);
    uint32_t agree = 0, total = 0;
    for (int32_t y = 1; y < 399; ++y)
        for (int32_t x = 1; x < 399; ++x) {
            float top = grid[y * 416 + x].top;
            if (top == -INFINITY || top == -3.4028235e38f) continue;
            ++total;
            agree += ((rays[y * 13 + x / 32] >> (x % 32)) & 1) == seen[y * 400 + x];
        }
    return (double)agree / total;
}

void BM_MapVisRecast(benchmark::State& state) {
    MakeMap();
    Update(1.0e6f + 1.0f);
    char label[120];
    std::snprintf(label, sizeof(label), "no peer; agrees with a plain ray-marched viewshed on %.1f %% of blocks",
                  100.0 * Agreement());
    state.SetLabel(label);
    float water = 1.0e6f;
    for (auto _ : state) {
        water = water == 1.0e6f ? 1.0e6f + 1.0f : 1.0e6f;  // a new water level recasts
        Update(water);
    }
}
BENCHMARK(BM_MapVisRecast)->Unit(benchmark::kMillisecond);

void BM_MapVisClipAndPyramid(benchmark::State& state) {
    MakeMap();
    state.SetLabel("no peer");
    Update(1.0e6f);
    for (auto _ : state) Update(1.0e6f);
}
BENCHMARK(BM_MapVisClipAndPyramid)->Unit(benchmark::kMicrosecond);

}  // namespace
