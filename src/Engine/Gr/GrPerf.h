// Performance counters and graphs. The engine keeps 18 running counters of its work, takes
// a snapshot of them at the end of every frame, and answers averages and totals over the
// last frame and over about the last second. Graphs are id objects with a title, coloured
// series and toggles; updating one hands its latest values to the back end, which draws
// them as an overlay. Interactive thread only; counters are plain additions.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"

HANDLE_TYPE(HGrPerfGraph);  // access key 'grpg'

// --- Counters ------------------------------------------------------------------------------

// Front-end modules add to any counter; sums wrap at 32 bits and are never reset.
void IGrPerfAddCounter(uint32_t counter, uint32_t amount);
// Several counters at once, as a draw call adds them.
struct GrPerfAdd {
    uint32_t counter;
    uint32_t amount;
};
void IGrPerfAddCounters(const GrPerfAdd* adds, uint32_t count);
// The back ends' way in (query slot 20): only their own seven counters (draw calls,
// materials, material passes, the two vertex counts, video memory); any other is fatal.
void DdiPerfAddCounter(uint32_t counter, uint32_t amount);

// A counter over a period (GR_PERIOD_*). Before the first frame has ended, and whenever
// the snapshot window holds no frame, the per-frame average is 0. Fatal: counter or period
// out of range.
uint32_t GrPerfGetCounter(uint32_t counter, uint32_t period);

// The end of a frame (the device's end of frame calls it): counts the frame, takes a
// snapshot and drops snapshots so that the oldest kept is the newest at least 1000 ms old.
void GrPerfEndFrame();

// A conversion the converter registry had no direct converter for. The report goes to a
// debug hook that does nothing; IGrPerfFormatMissingBlitter gives its text.
void GrPerfReportMissingBlitter(const char* file, uint32_t line, const char* caller, uint32_t destFormat,
                                uint32_t sourceFormat, uint32_t flags);
// "<caller>: No direct blitter for conversion from <source> to <dest>" plus " (blending)",
// " (preserve rgb)", " (preserve alpha)" for blit flags 1, 4, 2; truncated to fit `chars`.
void IGrPerfFormatMissingBlitter(char* out, uint32_t chars, const char* caller, uint32_t destFormat,
                                 uint32_t sourceFormat, uint32_t flags);

// --- Graphs ----------------------------------------------------------------------------------

// Copies every string and colour. range: {min, max}. Fatal: no title, no series, no series
// names or colours, more than 32 toggles. The caller closes the handle.
HGrPerfGraph GrPerfGraphCreate(const char16_t* title, uint32_t seriesCount, const char16_t* const* seriesNames,
                               const uint32_t* seriesColors, const float* range, uint32_t toggleCount,
                               const char16_t* const* toggleNames);
// Copies seriesCount values into the graph and queues them (command 30) on the current
// device's frame queue. Fatal: a handle that does not resolve, no current device.
void GrPerfGraphUpdate(HGrPerfGraph graph, const float* values);

class GrPerfGraph;
// The same without a handle: the object with one reference (the device's frame-time graph).
GrPerfGraph* IGrPerfGraphCreate(const char16_t* title, uint32_t seriesCount, const char16_t* const* seriesNames,
                                const uint32_t* seriesColors, const float* range, uint32_t toggleCount,
                                const char16_t* const* toggleNames);
void IGrPerfGraphUpdate(GrPerfGraph* graph, const float* values);
// The same onto a given device (a device's own frame-time graph goes to that device).
void IGrPerfGraphUpdateOn(GrPerfGraph* graph, uint32_t deviceId, const float* values);
void IGrPerfGraphRelease(GrPerfGraph* graph);

// Query slot 21: everything a back end needs to draw a graph. An id that names no graph
// answers series count 0 and toggle count 0 and leaves the other outputs alone.
void DdiPerfGraphGet(uint32_t graphId, const char16_t** title, uint32_t* seriesCount,
                     const char16_t* const** seriesNames, const uint32_t** seriesColors, const float** range,
                     uint32_t* toggleCount, const char16_t* const** toggleNames, uint32_t* toggleState);
// Query slot 22: the back end's toggle state for a graph (fatal for an id of no graph).
void DdiPerfGraphSetToggles(uint32_t graphId, uint32_t toggles);

// --- Constants -------------------------------------------------------------------------------

enum : uint32_t {
    GR_COUNTER_MODEL_DRAWS = 0,  // draw calls of the device, 1 each
    GR_COUNTER_MATRICES = 1,
    GR_COUNTER_DRAW_CALLS = 2,  // back end
    GR_COUNTER_FONT_PAGES = 3,
    GR_COUNTER_FRAMES = 4,  // 1 per frame
    GR_COUNTER_LIGHTS = 5,  // the most lights one draw took, once a frame
    GR_COUNTER_MATERIALS = 6,        // back end
    GR_COUNTER_MATERIAL_PASSES = 7,  // back end
    GR_COUNTER_MODELS = 8,
    GR_COUNTER_CULL_ITEMS = 9,
    GR_COUNTER_SUBMODELS = 10,
    GR_COUNTER_SUBMODELS_QUEUED = 11,
    GR_COUNTER_TRIANGLES = 12,
    GR_COUNTER_VERTICES = 13,
    GR_COUNTER_VERTICES_HARDWARE_TRANSFORM = 14,  // back end
    GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM = 15,  // back end
    GR_COUNTER_VIDMEM_RESOURCES = 16,             // back end
    GR_COUNTER_VIDMEM_TOTAL = 17,                 // back end
    GR_COUNTERS
};

enum : uint32_t {
    GR_PERIOD_FRAME_AVERAGE = 0,  // per frame over the snapshot window, rounded
    GR_PERIOD_CURRENT = 1,        // the frame in progress so far
    GR_PERIOD_LAST_FRAME = 2,     // the last completed frame
    GR_PERIOD_WINDOW = 3,         // total over the snapshot window (a little over a second)
    GR_PERIOD_SNAPSHOT = 4,       // the newest snapshot's running value
    GR_PERIODS
};

// What the frame-rate answer to the game server and the on-screen indicators read:
// counter 4 over period 3, the frames ended in about the last second.
constexpr uint32_t GR_COUNTER_FRAME_MS = GR_COUNTER_FRAMES;
constexpr uint32_t GR_PERIOD_FRAME_MS = GR_PERIOD_WINDOW;

constexpr uint32_t GR_PERF_GRAPH_KEY = HandleKey('g', 'r', 'p', 'g');
constexpr uint32_t GR_PERF_GRAPH_MAX_TOGGLES = 32;
