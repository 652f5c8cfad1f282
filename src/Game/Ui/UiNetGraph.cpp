#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrPerf.h"
#include "Game/Ui/UiRootInternal.h"
#include "Net/Msg/MsgPerf.h"

// The network graph the developer key shows over the game: bytes in and out of the
// message connections each second.

namespace {

const char16_t* const UI_NET_SERIES[] = {u"Bytes in", u"Bytes out"};
constexpr uint32_t UI_NET_COLORS[] = {0xffcdcd00, 0xff00cdcd};
constexpr float UI_NET_RANGE[] = {0.0f, 2000.0f};
constexpr float UI_NET_GRAPH_PERIOD = 1.0f;

HGrPerfGraph s_traffic;

}  // namespace

void UiRootShowNetGraph(uint32_t root) {
    if (!s_traffic)
        s_traffic = GrPerfGraphCreate(u"Network Traffic", 2, UI_NET_SERIES, UI_NET_COLORS, UI_NET_RANGE, 0, nullptr);
    // The first sample comes at once, not a second late.
    FrameSetTimer(root, UI_TIMER_NET_GRAPH, 0.0f);
}

void UiRootSampleNetGraph(uint32_t root) {
    if (!s_traffic) return;
    const float traffic[] = {(float)MsgPerfGetRate(MSG_PERF_RECEIVED), (float)MsgPerfGetRate(MSG_PERF_SENT)};
    GrPerfGraphUpdate(s_traffic, traffic);
    FrameSetTimer(root, UI_TIMER_NET_GRAPH, UI_NET_GRAPH_PERIOD);
}

void UiRootReleaseNetGraph() {
    if (s_traffic) HandleClose(HandleOf(s_traffic));
    s_traffic = nullptr;
}
