// The layout pass over 2,000 frames: 40 windows under the root, each with 49 children, half
// of the windows placing their children with layout items (measured, in rows against one
// another), half with anchors. Three passes are timed: everything after the tree was
// invalidated (a DPI or window-size change), every window resized (their children follow),
// and every frame queued with nothing changed (the cost of a pass that finds no work). No
// peer to compare with: the figures guard the pass against later parts.
#include <benchmark/benchmark.h>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTestHooks.h"

namespace {

constexpr uint32_t WINDOWS = 40;
constexpr uint32_t CHILDREN = 49;
constexpr uint32_t FRAMES = WINDOWS * (CHILDREN + 1);  // 2,000

void BenchProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *((FrameMeasureMsg*)p1)->result = {40.0f, 12.0f};
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

struct BenchTree {
    uint32_t windows[WINDOWS];
    uint32_t all[FRAMES];
    BenchTree() {
        FrameTestCoreStart();
        FrameSetScreenMetrics(1920, 1080, 1.0f);
        uint32_t n = 0;
        for (uint32_t w = 0; w < WINDOWS; ++w) {
            uint32_t window = FrameCreate(0, 0, w, BenchProc, nullptr, nullptr);
            windows[w] = all[n++] = window;
            Resize(w, 0.0f);
            bool solved = w % 2 == 0;
            for (uint32_t c = 0; c < CHILDREN; ++c) {
                uint32_t child = FrameCreate(window, 0, c, BenchProc, nullptr, nullptr);
                all[n++] = child;
                if (solved) {
                    // Seven rows of seven: each row starts under the previous row's first item.
                    uint32_t flags = c % 7 ? FRAME_LAYOUT_RIGHT_OF : FRAME_LAYOUT_BELOW | FRAME_LAYOUT_ALIGN_LEFT;
                    if (c == 0) flags = FRAME_LAYOUT_ALIGN_LEFT | FRAME_LAYOUT_ALIGN_TOP;
                    FrameAddLayoutItem(window, (int32_t)c, flags, c % 7 ? -1 : (int32_t)(c - 7));
                } else {
                    MathVec2 off = {(float)(c % 7) * 42.0f, (float)(c / 7) * 14.0f}, size = {40.0f, 12.0f};
                    uint32_t anchors = c % 2 ? FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP : FRAME_ANCHOR_LEFT_BOTTOM;
                    FrameSetRectAnchored(child, &off, &size, anchors);
                }
            }
        }
        FrameLayoutRun();
    }
    ~BenchTree() { FrameTestCoreStop(); }
    void Resize(uint32_t w, float grow) {
        MathVec2 off = {(float)(w % 8) * 230.0f, (float)(w / 8) * 200.0f}, size = {300.0f + grow, 110.0f + grow};
        FrameSetRect(windows[w], &off, &size);
    }
};

void BM_FrameLayoutInvalidatedTree(benchmark::State& state) {
    BenchTree tree;
    for (auto _ : state) {
        FrameInvalidateTree();
        FrameLayoutRun();
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
}
BENCHMARK(BM_FrameLayoutInvalidatedTree);

void BM_FrameLayoutWindowsResized(benchmark::State& state) {
    BenchTree tree;
    float grow = 0.0f;
    for (auto _ : state) {
        grow = grow == 0.0f ? 10.0f : 0.0f;
        for (uint32_t w = 0; w < WINDOWS; ++w) tree.Resize(w, grow);
        FrameLayoutRun();
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
}
BENCHMARK(BM_FrameLayoutWindowsResized);

void BM_FrameLayoutNothingChanged(benchmark::State& state) {
    BenchTree tree;
    for (auto _ : state) {
        for (uint32_t id : tree.all) {
            FramePosition p;
            FrameGetPosition(id, &p);
            FrameSetPosition(id, &p);
        }
        FrameLayoutRun();
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
}
BENCHMARK(BM_FrameLayoutNothingChanged);

}  // namespace
