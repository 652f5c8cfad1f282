/*
 * Shows a line of performance figures in one or more frames and feeds sound statistics to a graph.
 * The frames share one graph and one refresh timer: the first frame creates them and the last one
 * to go releases them. A refresh formats the line and submits it to each frame; the resolved text
 * comes back as a message, is stored in the frame's node, and is drawn by the next content build.
 * The timer is armed again by each refresh, so the cycle runs on as long as a frame exists.
 */
#include "Game/Ui/Game/GmPerf.h"

#include <algorithm>
#include <list>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Text/Text.h"
#include "Net/Msg/MsgPerf.h"

namespace {

// One read-out frame: the coded line it was given and the text it shows.
struct GmPerfNode {
    uint32_t frameId;
    // Kept after submission so that a change of UI scale can submit it again.
    Array<char16_t> coded;
    // Empty until the first resolved text arrives; OnBuild adds nothing before that.
    Array<char16_t> text;
};

std::list<GmPerfNode> s_perfFrames;
HGrPerfGraph s_soundGraph;
bool s_timerArmed;

// OnPrepare puts SndGetStat(i) into series i, so names, colours and statistics must keep the same
// order.
const char16_t* const GM_PERF_SERIES[] = {u"Sounds", u"Streams", u"Scripts", u"Memory", u"Cache Misses"};
constexpr uint32_t GM_PERF_COLOURS[] = {0xFF00FF00, 0xFFFFFF40, 0xFF8080FF, 0xFFFF0000, 0xFFFF00FF};
constexpr uint32_t GM_PERF_SERIES_COUNT = 5;
constexpr float GM_PERF_RANGE[] = {0.0f, 100.0f};
// Factor from bytes to megabytes: 52428800 bytes become 50.
constexpr float GM_PERF_MEGABYTE = 1.0f / (1024.0f * 1024.0f);

// Asserts when the frame has no node, so it may be used just between the frame's create and
// destroy messages.
GmPerfNode& NodeOf(uint32_t frame) {
    auto at = std::find_if(s_perfFrames.begin(), s_perfFrames.end(), [&](const GmPerfNode& n) { return n.frameId == frame; });
    ASSERT_TEXT(at != s_perfFrames.end(), "frameId == prop->frameId");
    return *at;
}

void OnRefreshTimer(const EventRecord*, const void*) {
    // Cleared before the refresh, which arms the timer again and sets the flag; the other way
    // round the flag would read false with a timer pending.
    s_timerArmed = false;
    GmPerfRefresh();
}

void ArmTimer() {
    EventTimerAdd(GM_PERF_REFRESH_SECONDS, OnRefreshTimer, 0);
    s_timerArmed = true;
}

void OnCreate(uint32_t frame) {
    FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
    FrameSubscribeMsg(frame, FRAME_MSG_PREPARE);
    // Has to be read before the node is added, since the list is not empty afterwards.
    const bool first = s_perfFrames.empty();
    // Built in place: Array cannot be copied, and clang has no parenthesised aggregate init.
    s_perfFrames.emplace_back();
    s_perfFrames.back().frameId = frame;
    if (!first) return;
    s_soundGraph = GrPerfGraphCreate(u"Sounds", GM_PERF_SERIES_COUNT, GM_PERF_SERIES, GM_PERF_COLOURS, GM_PERF_RANGE, 0,
                                     nullptr);
    ArmTimer();
}

void OnDestroy(uint32_t frame) {
    s_perfFrames.remove_if([&](const GmPerfNode& n) { return n.frameId == frame; });
    // The graph and the timer belong to the frames jointly, so they stay while another frame is
    // left.
    if (!s_perfFrames.empty()) return;
    EventTimerRemove(OnRefreshTimer, 0);
    s_timerArmed = false;
    if (s_soundGraph) HandleClose(HandleOf(s_soundGraph));
    s_soundGraph = nullptr;
}

void OnBuild(uint32_t frame, const FrameContentBuildMsg* msg) {
    const GmPerfNode& node = NodeOf(frame);
    if (!node.text.Count()) return;
    FrameContentAddText(frame, node.text.Ptr(), -1, &msg->client, GM_PERF_TEXT_FLAGS, 0, 0, 0, nullptr, nullptr,
                        FRAME_LAYER_TEXT);
}

void OnResolved(uint32_t frame, const FrameTextResolvedMsg* msg) {
    GmPerfNode& node = NodeOf(frame);
    // A null text becomes an empty string. The copy includes the terminator, so "abc" takes four
    // elements and an empty string one.
    const char16_t* text = msg->text ? msg->text : u"";
    node.text.Copy(text, StrLen(text) + 1);
    FrameInvalidate(frame);
    // New text may need a different size, so a redraw alone would not be enough.
    FrameRequestLayout(frame);
}

void OnPrepare() {
    if (!s_soundGraph) return;
    float values[GM_PERF_SERIES_COUNT];
    for (uint32_t i = 0; i < GM_PERF_SERIES_COUNT; ++i) values[i] = (float)SndGetStat(i);
    // Index 3 is "Memory", the one series scaled here, so that its values suit the graph's range
    // of 0 to 100.
    values[3] *= GM_PERF_MEGABYTE;
    GrPerfGraphUpdate(s_soundGraph, values);
}

}  // namespace

void GmPerfProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: OnCreate(frame); break;
    case FRAME_MSG_DESTROY: OnDestroy(frame); break;
    case FRAME_MSG_CONTENT_BUILD: OnBuild(frame, (const FrameContentBuildMsg*)p1); break;
    case FRAME_MSG_TEXT_STYLE:
        FrameRequestLayout(frame);
        FrameInvalidate(frame);
        break;
    case FRAME_MSG_TEXT_RESOLVED: OnResolved(frame, (const FrameTextResolvedMsg*)p1); break;
    case FRAME_MSG_UI_SCALE: {
        // The stored line is submitted again, which gets the text resolved anew for the new scale
        // without waiting for the timer.
        const GmPerfNode& node = NodeOf(frame);
        if (node.coded.Count()) FrameTextSetString(frame, node.coded.Ptr(), 0);
        break;
    }
    case FRAME_MSG_PREPARE: OnPrepare(); break;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmPerfRefresh() {
    // The larger of the two rates, not their sum: 3 sent and 8 received give 8.
    const uint32_t traffic = std::max(MsgPerfGetRate(MSG_PERF_SENT), MsgPerfGetRate(MSG_PERF_RECEIVED));
    Array<char16_t> line;
    TextCodeFormatToBuffer(&line, GM_PERF_TEXT, TEXT_PARAM_NUM1, GrPerfGetCounter(GR_COUNTER_TRIANGLES, GR_PERIOD_LAST_FRAME),
                           TEXT_PARAM_NUM2, GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_WINDOW), TEXT_PARAM_NUM3, traffic,
                           TEXT_PARAM_END);
    // Adds a terminator where the formatted line does not end in one. An empty line thus becomes a
    // lone terminator, and the pointers handed on below refer to a proper string.
    if (!line.Count() || line[line.Count() - 1]) line.Add(0);
    for (GmPerfNode& node : s_perfFrames) {
        node.coded.Copy(line.Ptr(), line.Count());
        FrameTextSetString(node.frameId, node.coded.Ptr(), 0);
    }
    // Without frames the timer is not armed again, which ends the cycle.
    if (!s_perfFrames.empty()) ArmTimer();
}

uint32_t GmPerfFrameCount() { return (uint32_t)s_perfFrames.size(); }
bool GmPerfHasGraph() { return s_soundGraph != nullptr; }
bool GmPerfHasTimer() { return s_timerArmed; }

std::u16string GmPerfGetLine(uint32_t frame) {
    const GmPerfNode& node = NodeOf(frame);
    return node.coded.Count() ? std::u16string(node.coded.Ptr()) : std::u16string();
}
