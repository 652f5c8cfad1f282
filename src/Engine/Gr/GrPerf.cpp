#include "Engine/Gr/GrPerf.h"

#include <deque>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/Img/ImgFormat.h"

// The counters and the snapshot window. The window always holds at least one snapshot:
// an all-zero one stamped when the counters are first touched, so that every period has
// something to subtract from.

namespace {

struct Snapshot {
    uint32_t counter[GR_COUNTERS];
    uint32_t time;  // TimeGetMs
};

struct PerfState {
    PerfState() { window.push_back(Snapshot{{}, TimeGetMs()}); }

    uint32_t counter[GR_COUNTERS] = {};
    std::deque<Snapshot> window;  // oldest first, never empty
};

PerfState& Perf() {
    static PerfState s_perf;
    return s_perf;
}

// The debug-report hook: reports of missing converters are kept out of every log.
void DebugReport(const char*, uint32_t, const char*) {}

}  // namespace

void IGrPerfAddCounter(uint32_t counter, uint32_t amount) {
    ASSERT(counter < GR_COUNTERS);
    Perf().counter[counter] += amount;
}

void IGrPerfAddCounters(const GrPerfAdd* adds, uint32_t count) {
    uint32_t* counters = Perf().counter;
    for (uint32_t i = 0; i < count; ++i) {
        ASSERT(adds[i].counter < GR_COUNTERS);
        counters[adds[i].counter] += adds[i].amount;
    }
}

void DdiPerfAddCounter(uint32_t counter, uint32_t amount) {
    ASSERT_TEXT((counter == GR_COUNTER_DRAW_CALLS) || (counter == GR_COUNTER_MATERIALS) ||
                    (counter == GR_COUNTER_MATERIAL_PASSES) || (counter == GR_COUNTER_VERTICES_HARDWARE_TRANSFORM) ||
                    (counter == GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM) ||
                    (counter == GR_COUNTER_VIDMEM_RESOURCES) || (counter == GR_COUNTER_VIDMEM_TOTAL),
                "(counter == GR_COUNTER_DRAW_CALLS) || (counter == GR_COUNTER_MATERIALS) || (counter == "
                "GR_COUNTER_MATERIAL_PASSES) || (counter == GR_COUNTER_VERTICES_HARDWARE_TRANSFORM) || (counter == "
                "GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM) || (counter == GR_COUNTER_VIDMEM_RESOURCES) || (counter == "
                "GR_COUNTER_VIDMEM_TOTAL)");
    Perf().counter[counter] += amount;
}

uint32_t GrPerfGetCounter(uint32_t counter, uint32_t period) {
    ASSERT(counter < GR_COUNTERS);
    ASSERT(period < GR_PERIODS);
    PerfState& perf = Perf();
    const Snapshot& newest = perf.window.back();
    const Snapshot& oldest = perf.window.front();
    switch (period) {
        case GR_PERIOD_FRAME_AVERAGE: {
            // Before the first frame has ended the window holds no frame: there is no
            // average yet, which reads as 0 rather than a division by zero.
            uint32_t frames = newest.counter[GR_COUNTER_FRAMES] - oldest.counter[GR_COUNTER_FRAMES];
            if (!frames) return 0;
            return (newest.counter[counter] - oldest.counter[counter] + frames / 2) / frames;
        }
        case GR_PERIOD_CURRENT: return perf.counter[counter] - newest.counter[counter];
        case GR_PERIOD_LAST_FRAME: {
            if (perf.window.size() < 2) return 0;
            return newest.counter[counter] - perf.window[perf.window.size() - 2].counter[counter];
        }
        case GR_PERIOD_WINDOW: return newest.counter[counter] - oldest.counter[counter];
        default: return newest.counter[counter];
    }
}

void GrPerfEndFrame() {
    PerfState& perf = Perf();
    ++perf.counter[GR_COUNTER_FRAMES];
    ASSERT_TEXT(perf.counter[GR_COUNTER_FRAMES] == perf.window.back().counter[GR_COUNTER_FRAMES] + 1,
                "counter[GR_COUNTER_FRAMES] == m_frameList.Tail()->counter[GR_COUNTER_FRAMES] + 1");
    uint32_t now = TimeGetMs();
    Snapshot snapshot;
    MemCopy(snapshot.counter, perf.counter, sizeof(snapshot.counter));
    snapshot.time = now;
    perf.window.push_back(snapshot);
    // Keep the newest snapshot that is at least a second old as the oldest.
    for (;;) {
        ASSERT_TEXT(perf.window.size() >= 2, "next");
        if (now - perf.window[1].time < 1000) break;
        perf.window.pop_front();
        if (perf.window.size() < 2) break;
    }
}

void IGrPerfFormatMissingBlitter(char* out, uint32_t chars, const char* caller, uint32_t destFormat,
                                 uint32_t sourceFormat, uint32_t flags) {
    // %S: the format names are 16-bit text.
    StrPrintfA(out, chars, "%s: No direct blitter for conversion from %S to %S%s%s%s", caller,
               ImgFmtGetName(sourceFormat), ImgFmtGetName(destFormat),
               (flags & 0x1) ? " (blending)" : "", (flags & 0x4) ? " (preserve rgb)" : "",
               (flags & 0x2) ? " (preserve alpha)" : "");
}

void GrPerfReportMissingBlitter(const char* file, uint32_t line, const char* caller, uint32_t destFormat,
                                uint32_t sourceFormat, uint32_t flags) {
    char report[256];
    IGrPerfFormatMissingBlitter(report, sizeof(report), caller, destFormat, sourceFormat, flags);
    DebugReport(file, line, report);
}
