// The texts over agents, once a frame: the stacking pass of the name tags and bubbles over 50,
// 200, 500 and 1,000 texts in ms per frame (one iteration is one frame), and the rising models'
// motion curves.
//
// Stacking: every text is a tag of 64 x 18 pixels whose projected rectangle is drawn once from
// a fixed seed into the middle third of a 1024 x 768 view, so that many overlap (a crowd in a
// town). The texts are real ones of the module's avoid group on real frames: the pass sorts
// them into this frame's list, stacks them and places their frames. Their projection is left
// out (each text's Update hands back its precomputed rectangle), so the pair measures the
// placement alone. The peer, the floor: the same rectangles in one array, sorted by centre
// with std::stable_sort, then the module's own stacking sweep over the sorted array; it
// makes no frames and keeps no lists. Both stack to the same result as the plain walk (each
// text climbs over the nearest lower one it touches, the walk starting again after each
// climb), checked once, untimed.
//
// Curves: the rising models evaluate their three curves each frame; 1,000 models at
// staggered ages evaluate the smooth curves of the damage set against GLM's Catmull-Rom
// (glm::catmullRom) on the same keys with the same end neighbours and segment search.
#include <benchmark/benchmark.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/spline.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Game/Ui/Game/AgentText/AtCurve.h"
#include "Game/Ui/Game/AgentText/AtInternal.h"
#include "Game/Ui/Game/AgentText/AtStack.h"

namespace {

constexpr float TAG_W = 64.0f, TAG_H = 18.0f;

std::vector<MathRect> Rects(int count) {
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> x(341.0f, 683.0f - TAG_W), y(256.0f, 512.0f - TAG_H);
    std::vector<MathRect> rects((size_t)count);
    for (MathRect& r : rects) {
        r.x0 = std::floor(x(random)), r.y0 = std::floor(y(random));
        r.x1 = r.x0 + TAG_W, r.y1 = r.y0 + TAG_H;
    }
    return rects;
}

// A tag whose projection is already done: each frame starts again from its rectangle.
class BenchTag : public AtAvoid {
public:
    BenchTag(uint32_t frameId, const MathRect& rect) : AtAvoid(frameId), m_projected(rect) {}
    bool Update() override {
        m_rect = m_projected;
        m_pos = {m_rect.x0, m_rect.y0};
        return true;
    }
    MathRect m_projected;
};

bool Overlaps(const MathRect& a, const MathRect& b) {
    return std::min(a.x1, b.x1) > std::max(a.x0, b.x0) && std::min(a.y1, b.y1) > std::max(a.y0, b.y0);
}

// The plain walk: sort by centre (stable, as the pass keeps creation order on ties), then climb
// each rectangle over every lower one it touches, restarting after each climb.
void PlainWalk(const std::vector<MathRect>& in, std::vector<MathRect>* out, std::vector<uint32_t>* order) {
    order->resize(in.size());
    for (uint32_t i = 0; i < in.size(); ++i) (*order)[i] = i;
    std::stable_sort(order->begin(), order->end(),
                     [&](uint32_t a, uint32_t b) { return in[a].y0 + in[a].y1 < in[b].y0 + in[b].y1; });
    out->resize(in.size());
    for (size_t i = 0; i < order->size(); ++i) {
        MathRect t = in[(*order)[i]];
        for (size_t j = i; j-- > 0;) {
            if (!Overlaps((*out)[j], t)) continue;
            const float rise = (*out)[j].y1 - t.y0;
            t.y0 += rise, t.y1 += rise;
            j = i;
        }
        (*out)[i] = t;
    }
}

struct Scene {
    std::vector<uint32_t> frames;
    std::vector<BenchTag*> tags;
    explicit Scene(const std::vector<MathRect>& rects) {
        FrameTestCoreStart();
        FrameSetScreenMetrics(1024, 768, 1.0f);
        for (const MathRect& r : rects) {
            const uint32_t frame = FrameCreate(0, 0, 0, FrameDefProc, nullptr, nullptr);
            frames.push_back(frame);
            tags.push_back(new BenchTag(frame, r));
        }
    }
    ~Scene() {
        for (BenchTag* tag : tags) delete tag;
        FrameTestCoreStop();
    }
};

// The floor: the same stable sort by centre, then the module's sweep.
uint32_t SortAndSweep(const std::vector<MathRect>& in, std::vector<AtStackItem>* items, std::vector<uint32_t>* order,
                      AtStackScratch* scratch) {
    order->resize(in.size());
    for (uint32_t i = 0; i < in.size(); ++i) (*order)[i] = i;
    std::stable_sort(order->begin(), order->end(), [&](uint32_t a, uint32_t b) {
        return (in[a].y0 + in[a].y1) * 0.5f < (in[b].y0 + in[b].y1) * 0.5f;
    });
    items->resize(in.size());
    for (size_t i = 0; i < order->size(); ++i) (*items)[i] = {in[(*order)[i]], in[(*order)[i]].y0};
    return AtStackSweep(items->data(), (uint32_t)items->size(), scratch);
}

// Once, untimed: the pass, the floor and the plain walk place every rectangle alike.
void CheckSame(const Scene& scene, const std::vector<MathRect>& rects) {
    std::vector<MathRect> swept;
    std::vector<uint32_t> order;
    PlainWalk(rects, &swept, &order);
    std::vector<AtStackItem> items;
    AtStackScratch scratch;
    SortAndSweep(rects, &items, &order, &scratch);
    for (size_t i = 0; i < items.size(); ++i)
        if (std::memcmp(&items[i].rect, &swept[i], sizeof(MathRect)) != 0) {
            std::fprintf(stderr, "AtStackBench: the floor and the plain walk stack differently\n");
            std::abort();
        }
    std::vector<float> bottoms, sweptBottoms;
    for (const BenchTag* tag : scene.tags) bottoms.push_back(tag->m_rect.y0);
    for (const MathRect& r : swept) sweptBottoms.push_back(r.y0);
    std::sort(bottoms.begin(), bottoms.end());
    std::sort(sweptBottoms.begin(), sweptBottoms.end());
    if (bottoms != sweptBottoms) {
        std::fprintf(stderr, "AtStackBench: the pass and the floor stack differently\n");
        std::abort();
    }
}

void BM_AtUpdateStack(benchmark::State& state) {
    const std::vector<MathRect> rects = Rects((int)state.range(0));
    Scene scene(rects);
    AtUpdate();
    CheckSame(scene, rects);
    for (auto _ : state) {
        AtUpdate();
        benchmark::DoNotOptimize(scene.tags.back()->m_rect.y0);
    }
}
// One iteration is one frame: the time column reads in ms per frame.
BENCHMARK(BM_AtUpdateStack)->Arg(50)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SortAndSweepFloor(benchmark::State& state) {
    const std::vector<MathRect> rects = Rects((int)state.range(0));
    std::vector<AtStackItem> items;
    std::vector<uint32_t> order;
    AtStackScratch scratch;
    uint32_t climbs = 0;
    for (auto _ : state) {
        climbs = SortAndSweep(rects, &items, &order, &scratch);
        benchmark::DoNotOptimize(items.back().rect.y0);
    }
    // The sweep's work is its climbs: a crowd twice as large piles about twice as high, so
    // each text passes about twice as many others on its way up.
    state.counters["climbs"] = climbs;
}
BENCHMARK(BM_SortAndSweepFloor)->Arg(50)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

constexpr int MODELS = 1000;
constexpr uint32_t DAMAGE_SET = 1;

float Age(int model) { return 1.3f * (float)model / (float)MODELS; }

void BM_AtCurveEvaluate(benchmark::State& state) {
    const AtCurve* scale = AtCurveGet(DAMAGE_SET, AT_CURVE_SCALE);
    const AtCurve* opacity = AtCurveGet(DAMAGE_SET, AT_CURVE_OPACITY);
    const AtCurve* offset = AtCurveGet(DAMAGE_SET, AT_CURVE_OFFSET);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int m = 0; m < MODELS; ++m) {
            const float t = Age(m);
            sum += AtCurveEvaluate(scale, t) + AtCurveEvaluate(opacity, t) + AtCurveEvaluate(offset, t);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AtCurveEvaluate);

// GLM's spline on the same keys: the same segment search and end neighbours around it.
float GlmEvaluate(const AtCurve* c, float t) {
    const uint32_t n = c->count;
    const AtCurveKey* k = c->keys;
    uint32_t end = 0;
    while (end < n && k[end].time < t) ++end;
    if (end == n || n == 1) return k[n - 1].value;
    const uint32_t start = end ? end - 1 : 0;
    if (t < k[start].time) return k[start].value;
    const float span = k[end].time - k[start].time;
    const float f = span != 0.0f ? (t - k[start].time) / span : 0.0f;
    const glm::vec1 before(start ? k[start - 1].value : k[start].value);
    const glm::vec1 after(end + 1 < n ? k[end + 1].value : k[end].value);
    return glm::catmullRom(before, glm::vec1(k[start].value), glm::vec1(k[end].value), after, f).x;
}

void BM_GlmCatmullRomPeer(benchmark::State& state) {
    const AtCurve* curves[3] = {AtCurveGet(DAMAGE_SET, AT_CURVE_SCALE), AtCurveGet(DAMAGE_SET, AT_CURVE_OPACITY),
                                AtCurveGet(DAMAGE_SET, AT_CURVE_OFFSET)};
    // Once, untimed: both give the same values (float rounding apart).
    for (int m = 0; m < MODELS; ++m)
        for (const AtCurve* c : curves)
            if (std::fabs(GlmEvaluate(c, Age(m)) - AtCurveEvaluate(c, Age(m))) > 1e-3f) {
                std::fprintf(stderr, "AtStackBench: the curve and GLM's spline differ at %f\n", (double)Age(m));
                std::abort();
            }
    for (auto _ : state) {
        float sum = 0.0f;
        for (int m = 0; m < MODELS; ++m) {
            const float t = Age(m);
            sum += GlmEvaluate(curves[0], t) + GlmEvaluate(curves[1], t) + GlmEvaluate(curves[2], t);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GlmCatmullRomPeer);

}  // namespace
