// The compass's drawing ribbon: a stroke of 1000 knots (a long drawing, 25 s of knots every
// 25 ms) turned into its triangle strip, four Catmull-Rom samples a knot span with their
// tangents, the two edge vertices of each and the span's triangles; against GLM's Catmull-Rom
// evaluating the same samples (tangents by differencing neighbouring samples) into the same
// vertex layout. Knot spans per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/spline.hpp>

#include "Game/Ui/Game/Compass/CompassCanvasInt.h"

namespace {

constexpr uint32_t KNOTS = 1000;

// A wandering stroke in compass units.
std::vector<ICompass::Vec2> Knots() {
    std::vector<ICompass::Vec2> points;
    for (uint32_t i = 0; i < KNOTS; ++i) {
        const float t = (float)i * 0.05f;
        points.push_back({40.0f * std::cos(t) + 3.0f * std::sin(7.0f * t), 40.0f * std::sin(1.3f * t) + 0.02f * (float)i});
    }
    return points;
}

void BM_CompassRibbon(benchmark::State& state) {
    const std::vector<ICompass::Vec2> points = Knots();
    const std::vector<float> intensities(points.size(), 1.0f);
    CCompassCanvas canvas;
    for (auto _ : state) {
        canvas.m_vertices.clear();
        canvas.m_indices.clear();
        canvas.BuildRibbon(points, intensities, 0xFF40C0FF);
        benchmark::DoNotOptimize(canvas.m_vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * (KNOTS - 1));
}
BENCHMARK(BM_CompassRibbon)->UseRealTime();

void BM_GlmCatmullRomRibbon(benchmark::State& state) {
    std::vector<glm::vec2> points;
    for (const ICompass::Vec2& p : Knots()) points.push_back({p.x, p.y});
    std::vector<CompassRibbonVertex> vertices;
    std::vector<uint32_t> indices;
    const auto at = [&](int64_t i) { return points[(size_t)std::clamp<int64_t>(i, 0, (int64_t)points.size() - 1)]; };
    for (auto _ : state) {
        vertices.clear();
        indices.clear();
        glm::vec2 previous = points[0];
        for (int64_t k = 0; k + 1 < (int64_t)points.size(); ++k)
            for (int step = 0; step < 4; ++step) {
                const glm::vec2 p = glm::catmullRom(at(k - 1), at(k), at(k + 1), at(k + 2), 0.25f * (float)step);
                const glm::vec2 d = p - previous;
                const float length = glm::length(d);
                const glm::vec2 perp = length > 0.0f ? glm::vec2{-d.y, d.x} / length : glm::vec2{0, 1};
                previous = p;
                if (!vertices.empty()) {
                    const uint32_t v = (uint32_t)vertices.size() - 2;
                    const uint32_t tris[6] = {v, v + 2, v + 1, v + 1, v + 2, v + 3};
                    indices.insert(indices.end(), tris, tris + 6);
                }
                vertices.push_back({{p.x + perp.x * COMPASS_RIBBON_HALF_WIDTH, p.y + perp.y * COMPASS_RIBBON_HALF_WIDTH},
                                    0.0f, 0.25f, 0xFF40C0FF});
                vertices.push_back({{p.x - perp.x * COMPASS_RIBBON_HALF_WIDTH, p.y - perp.y * COMPASS_RIBBON_HALF_WIDTH},
                                    0.5f, 0.25f, 0xFF40C0FF});
            }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * (KNOTS - 1));
}
BENCHMARK(BM_GlmCatmullRomRibbon)->UseRealTime();

}  // namespace
