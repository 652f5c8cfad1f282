// The compass's work of one frame with 200 agents around the player: the per-frame update of
// its pieces in the frame's order (the canvas with a drawing and pings on it, the terrain
// window, the agent dots through the seven filter groups with the target's highlight and the
// quest goal, the markers), the player walking to and fro at 400 units a second at 60 frames a
// second, so the terrain window refills a strip now and then. The clients' reads are the
// tests' knobs (support/fakes/FakeCompassReads.h), whose map lookups stand in for the agent
// views'. The drawing of the layers is the device's and not measured here. The target is
// under 0.5 ms a frame; the time per frame is the measure.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Game/Ui/Game/Compass/CompassCanvas.h"
#include "Game/Ui/Game/Compass/CompassInt.h"
#include "Game/Ui/Game/Compass/CompassMap.h"
#include "Game/Ui/Game/Compass/CompassMarker.h"
#include "Game/Ui/Game/Compass/CompassTarget.h"
#include "support/fakes/FakeCompassReads.h"

namespace {

constexpr uint32_t AGENTS = 200, MARKERS = 20;
constexpr ICompass::Rect RECT = {0, 20, 200, 220};
constexpr uint32_t FILTER_MASKS[7] = {0xFC0008, 0x140900, 0x40001, 0x1F8D0, 0x1F808, 0x5F900, 0x801};
constexpr float TEXEL = 96.0f, MAP_TEXELS = 1024.0f;

FakeCompassReadKnobs::Chunk Chunk() {
    FakeCompassReadKnobs::Chunk chunk{512, 512, std::vector<uint8_t>(128 * 128 * 8, 0x5A)};
    return chunk;
}

// A map of 1024 x 1024 texels in 2 x 2 chunks; 200 agents scattered within 6000 units of the
// middle (most inside the disc's 4500), each in one or two filter groups; markers around.
void Scene() {
    FakeCompassReadsReset();
    FakeCompassReadKnobs& k = g_fakeCompassReads;
    k.terrainX1 = k.terrainY1 = MAP_TEXELS * TEXEL;
    k.missionX1 = k.missionY1 = (int32_t)MAP_TEXELS;
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x) k.chunks[{x, y}] = Chunk();
    const float cx = MAP_TEXELS * TEXEL / 2, cy = cx;
    k.focusAgent = 1;
    for (uint32_t a = 1; a <= AGENTS; ++a) {
        const float angle = (float)a * 2.399963f, radius = 6000.0f * std::sqrt((float)a / AGENTS);
        k.agents[a] = {cx + radius * std::cos(angle), cy + radius * std::sin(angle)};
        k.agentsByFilter[FILTER_MASKS[a % 7]].push_back(a);
        if (a % 3 == 0) k.agentsByFilter[FILTER_MASKS[(a / 3) % 7]].push_back(a);
        k.agentColours[a] = 0xFF000000 | (a * 0x010305);
    }
    k.selectTarget = 17;
    k.activeQuest = 3;
    k.questX = cx + 9000;
    k.questY = cy;
    for (uint32_t m = 1; m <= MARKERS; ++m)
        k.markers[m] = FakeCompassMarker{cx + 300.0f * (float)m - 3000, cy - 250.0f * (float)m + 2500,
                                         COMPASS_MARKER_ALWAYS | COMPASS_MARKER_ON_COMPASS, 0, 398000};
}

void BM_CompassFrame200Agents(benchmark::State& state) {
    Scene();
    CCompassMarker* markers = CompassMarkerCreate(RECT);
    CCompassMap* map = CompassMapCreate(RECT);
    CCompassTarget* targets = CompassTargetCreate(RECT);
    CCompassCanvas* canvas = CompassCanvasCreate(1, RECT);
    // A party member's drawing and two pings on the compass.
    const int32_t knots[8] = {0, 0, 5, 3, 10, 0, 15, -4};
    CompassCanvasAddKnots(canvas, 3, 1, 4, knots);
    const float cx = MAP_TEXELS * TEXEL / 2, cy = cx;
    CompassCanvasPingAt(canvas, cx + 960, cy + 480, 0xFFFF3030);
    CompassCanvasPingAt(canvas, cx - 480, cy - 960, 0xFF30FF30);
    const ICompass::Vec2 facing = {0.6f, 0.8f};
    uint64_t frame = 0;
    for (auto _ : state) {
        // Walking north-east and back: 400 units a second at 60 frames, up to 1500 units out,
        // so the agents stay around.
        const uint64_t phase = frame % 450;
        const float step = 400.0f / 60.0f * (float)(phase < 225 ? phase : 450 - phase);
        const ICompass::Vec2 centre = {cx + step * 0.6f, cy + step * 0.8f};
        g_fakeCompassReads.agents[1] = {centre.x, centre.y};
        g_fakeCompassReads.timeMs += 16;
        CompassCanvasUpdate(canvas, centre, facing);
        CompassMapUpdate(map, centre, facing);
        CompassTargetUpdate(targets, centre, facing, facing, 1.0f / 60.0f);
        CompassMarkerUpdate(markers, centre, facing);
        benchmark::DoNotOptimize(CompassTargetDotCount(targets));
        ++frame;
    }
    state.counters["dots"] = CompassTargetDotCount(targets);
    CompassCanvasFree(canvas);
    CompassTargetFree(targets);
    CompassMapFree(map);
    CompassMarkerFree(markers);
}
BENCHMARK(BM_CompassFrame200Agents)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
