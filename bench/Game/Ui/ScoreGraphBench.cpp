// The score history graph's rebuild of its curves (the band geometry of every series' visible
// samples, as the graph does at a prepare after a change) against Cairo stroking the same
// polylines with mitre joins, 3 units wide, into an ARGB image of the view's size. Three teams
// of 1,800 samples (an hour) in a 512 x 256 view scrolled to the newest samples; rebuilds per
// second. The graph only makes geometry for the device; Cairo also fills the pixels, which is
// the work the device does for the graph.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "Game/Ui/Game/Score/ScoreGraph.h"

namespace {

constexpr uint32_t TEAMS = 3, SAMPLES = 1800;
constexpr float W = 512.0f, H = 256.0f;

// Seeded scores that wander up and down, as a match's do.
std::vector<std::vector<uint32_t>> Series() {
    std::vector<std::vector<uint32_t>> series(TEAMS, std::vector<uint32_t>(SAMPLES));
    uint32_t state = 1800;
    for (std::vector<uint32_t>& s : series) {
        int32_t value = 128;
        for (uint32_t& sample : s) {
            state = state * 1664525u + 1013904223u;
            value += (int32_t)(state >> 28) - 7;
            value = value < 0 ? 0 : value > 255 ? 255 : value;
            sample = (uint32_t)value;
        }
    }
    return series;
}

const uint32_t SCROLL = ScoreGraphNeededScroll(SAMPLES, W);

void BM_GraphRebuild(benchmark::State& state) {
    const auto series = Series();
    std::vector<ScoreGraphVertex> vertices;
    std::vector<uint16_t> indices;
    for (auto _ : state) {
        for (const std::vector<uint32_t>& s : series) {
            ScoreGraphBuildLine(s.data(), SAMPLES, SCROLL, W, H, &vertices, &indices);
            benchmark::DoNotOptimize(vertices.data());
            benchmark::DoNotOptimize(indices.data());
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("ours: band geometry for the device, no pixels");
}
BENCHMARK(BM_GraphRebuild);

void BM_CairoStroke(benchmark::State& state) {
    const auto series = Series();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)W, (int)H);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_width(cr, 2.0 * SCORE_GRAPH_HALF_WIDTH);
    const uint32_t first = ScoreGraphFirstSample(SCROLL);
    for (auto _ : state) {
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_paint(cr);
        for (uint32_t t = 0; t < TEAMS; ++t) {
            const std::vector<uint32_t>& s = series[t];
            cairo_new_path(cr);
            for (uint32_t i = first; i < SAMPLES; ++i) {
                const double x = ScoreGraphSampleX(i) - SCROLL, y = H - ScoreGraphValueY(s[i], H);
                if (i == first) cairo_move_to(cr, x, y);
                else cairo_line_to(cr, x, y);
            }
            cairo_set_source_rgba(cr, t == 0, t == 1, t == 2, 0.75);
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("peer does other work: strokes and fills the pixels too");
}
BENCHMARK(BM_CairoStroke);

}  // namespace
