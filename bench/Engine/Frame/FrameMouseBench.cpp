// The pointer search over 2,000 frames: 40 windows under the root, each with 49 children in
// rows, on a 1920 x 1080 screen; every frame answers the hit-test messages through its class.
// Each iteration is one pointer move as the event loop would deliver it: the search in
// drawing order, the tooltip and non-client hooks, the mouse focus change when the frame
// under the pointer changed, and FRAME_MSG_MOUSE_MOVE to the focus.
// - across: the pointer steps over a grid of 64 points, mostly over windows (the walk stops
//   at the first frame that claims the point), changing the focus on most moves;
// - over nothing: the pointer rests where no window lies, so every frame is tested.
// The counter "tested" is the frames that got FRAME_MSG_HIT_TEST per move. No peer to compare
// with: the figures guard the search against later parts.
#include <benchmark/benchmark.h>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTestHooks.h"

namespace {

constexpr uint32_t WINDOWS = 40;
constexpr uint32_t CHILDREN = 49;
constexpr uint32_t FRAMES = WINDOWS * (CHILDREN + 1);  // 2,000
constexpr float SCREEN_W = 1920.0f, SCREEN_H = 1080.0f;

uint64_t s_hitTests;

void BenchProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_HIT_TEST) ++s_hitTests;
    FrameDefProc(hdr, p1, p2);
}

struct BenchTree {
    BenchTree() {
        FrameTestCoreStart();
        FrameSetScreenMetrics((uint32_t)SCREEN_W, (uint32_t)SCREEN_H, 1.0f);
        for (uint32_t w = 0; w < WINDOWS; ++w) {
            uint32_t window = FrameCreate(0, 0, w, BenchProc, nullptr, nullptr);
            MathVec2 off = {(float)(w % 8) * 230.0f, (float)(w / 8) * 200.0f}, size = {300.0f, 110.0f};
            FrameSetRect(window, &off, &size);
            for (uint32_t c = 0; c < CHILDREN; ++c) {
                uint32_t child = FrameCreate(window, 0, c, BenchProc, nullptr, nullptr);
                MathVec2 at = {(float)(c % 7) * 42.0f, (float)(c / 7) * 14.0f}, dims = {40.0f, 12.0f};
                FrameSetRect(child, &at, &dims);
            }
        }
        FrameLayoutRun();
    }
    ~BenchTree() { FrameTestCoreStop(); }
};

void Report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations());
    state.counters["tested"] = benchmark::Counter((double)s_hitTests / (double)state.iterations());
}

void BM_FrameMouseMoveAcross(benchmark::State& state) {
    BenchTree tree;
    MathVec2 points[64];
    for (uint32_t i = 0; i < 64; ++i) points[i] = {((float)(i % 8) + 0.5f) / 8.0f, ((float)(i / 8) + 0.3f) / 8.0f};
    uint32_t n = 0;
    s_hitTests = 0;
    for (auto _ : state) FrMouseMove(&points[n++ % 64]);
    Report(state);
}
BENCHMARK(BM_FrameMouseMoveAcross);

void BM_FrameMouseMoveOverNothing(benchmark::State& state) {
    BenchTree tree;
    // Between the first and second row of windows.
    MathVec2 point = {100.0f / SCREEN_W, 150.0f / SCREEN_H};
    FrMouseMove(&point);
    s_hitTests = 0;
    for (auto _ : state) FrMouseMove(&point);
    Report(state);
}
BENCHMARK(BM_FrameMouseMoveOverNothing);

}  // namespace
