// Message dispatch and bus broadcast over 2,000 frames whose classes stand 10 deep, every
// class passing the message on: the figure (messages per second) guards the frame core
// against later parts that hook into dispatch. No peer to compare with.
#include <benchmark/benchmark.h>

#include <utility>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTestHooks.h"

namespace {

constexpr int DEPTH = 10;
constexpr uint32_t FRAMES = 2000;
constexpr uint32_t MSG_WORK = FRAME_MSG_EX;
constexpr uint32_t MSG_NEWS = UI_MSG_BASE + 1;

uint64_t s_sink;

template <int N>
void BenchProc(const FrameMsgHdr* hdr, void* p1, void* p2);

template <int... N>
FrameProc BenchProcAt(std::integer_sequence<int, N...>, int index) {
    static constexpr FrameProc procs[] = {BenchProc<N>...};
    return procs[index];
}

// Class N names class N + 1 as its base; the deepest counts what reaches it.
template <int N>
void BenchProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        if (N + 1 < DEPTH)
            *((FrameClassCreateMsg*)p1)->baseProc = BenchProcAt(std::make_integer_sequence<int, DEPTH>(), N + 1);
        return;
    }
    if (N + 1 == DEPTH) {
        s_sink += hdr->msgId;
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

// The frame core with FRAMES frames under the root, ids 2 to FRAMES + 1.
struct BenchFrames {
    BenchFrames() {
        FrameTestCoreStart();
        FrameProc top = BenchProcAt(std::make_integer_sequence<int, DEPTH>(), 0);
        for (uint32_t i = 0; i < FRAMES; ++i) FrameSubscribeMsg(FrameCreate(0, 0, i, top, nullptr, nullptr), MSG_NEWS);
    }
    ~BenchFrames() { FrameTestCoreStop(); }
};

void BM_FrameSendMsg(benchmark::State& state) {
    BenchFrames frames;
    for (auto _ : state)
        for (uint32_t id = 2; id < FRAMES + 2; ++id) FrameSendMsg(id, MSG_WORK, nullptr, nullptr);
    benchmark::DoNotOptimize(s_sink);
    state.SetItemsProcessed(state.iterations() * FRAMES);
}
BENCHMARK(BM_FrameSendMsg);

void BM_FrameBroadcastMsg(benchmark::State& state) {
    BenchFrames frames;
    for (auto _ : state) FrameBroadcastMsg(MSG_NEWS, nullptr, nullptr);
    benchmark::DoNotOptimize(s_sink);
    state.SetItemsProcessed(state.iterations() * FRAMES);
}
BENCHMARK(BM_FrameBroadcastMsg);

}  // namespace
