/*
 * Builds graph objects, stores their latest series values and queues the command that asks a
 * device to draw them. Creation fills the object, registers it under DDI_ID_PERF_GRAPH and hands
 * it out with one reference, which the handle version gives up once a handle exists. The update
 * functions end in IGrPerfGraphUpdateOn, whose command names the graph by id, so a back end
 * fetches title, names, colours and range through DdiPerfGraphGet. Toggle state flows the other
 * way, from DdiPerfGraphSetToggles into the object.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrPerf.h"

// Performance graphs: an id object the back ends read through query slots 21 and 22. The
// graph owns copies of everything it was given, so callers may pass temporaries.

class GrPerfGraph : public GrIdObject {
public:
    ~GrPerfGraph() override {
        MemFree(m_title);
        // The arrays hold raw StrDup pointers, and destroying a raw pointer frees nothing, so each
        // string is released by hand.
        for (uint32_t i = 0; i < m_seriesNames.Count(); ++i) MemFree(m_seriesNames[i]);
        for (uint32_t i = 0; i < m_toggleNames.Count(); ++i) MemFree(m_toggleNames[i]);
    }

    char16_t* m_title = nullptr;
    Array<char16_t*> m_seriesNames;
    Array<uint32_t> m_seriesColors;
    float m_range[2] = {};
    Array<char16_t*> m_toggleNames;
    // All 32 bits start set; the toggle limit at creation equals the width of this word.
    uint32_t m_toggleState = 0xFFFFFFFF;  // the back end's to change
    // Sized once at creation. The draw command holds this storage's address rather than the
    // values.
    Array<float> m_values;
};

namespace {

// With a count of 0, names is never read, so it may then be null.
void CopyNames(Array<char16_t*>* out, uint32_t count, const char16_t* const* names) {
    out->SetCount(count);
    for (uint32_t i = 0; i < count; ++i) (*out)[i] = StrDup(names[i]);
}

}  // namespace

GrPerfGraph* IGrPerfGraphCreate(const char16_t* title, uint32_t seriesCount, const char16_t* const* seriesNames,
                                const uint32_t* seriesColors, const float* range, uint32_t toggleCount,
                                const char16_t* const* toggleNames) {
    ASSERT(title);
    ASSERT(seriesCount);
    ASSERT_TEXT(seriesNames, "seriesName");
    ASSERT_TEXT(seriesColors, "seriesColor");
    ASSERT_TEXT(toggleCount <= GR_PERF_GRAPH_MAX_TOGGLES, "toggleCount <= 32");
    ASSERT(!toggleCount || toggleNames);
    ASSERT(range);
    GrPerfGraph* graph = new GrPerfGraph;
    graph->m_title = StrDup(title);
    CopyNames(&graph->m_seriesNames, seriesCount, seriesNames);
    graph->m_seriesColors.Copy(seriesColors, seriesCount);
    graph->m_range[0] = range[0];
    graph->m_range[1] = range[1];
    CopyNames(&graph->m_toggleNames, toggleCount, toggleNames);
    graph->m_values.SetCount(seriesCount);
    MemZero(graph->m_values.Ptr(), seriesCount * sizeof(float));
    // Registered only after every field is filled, so a lookup by id cannot meet a half-built
    // graph.
    GrIdObjectRegister(graph, DDI_ID_PERF_GRAPH);
    // This reference belongs to the caller, who ends it with IGrPerfGraphRelease.
    graph->AddRef();
    return graph;
}

HGrPerfGraph GrPerfGraphCreate(const char16_t* title, uint32_t seriesCount, const char16_t* const* seriesNames,
                               const uint32_t* seriesColors, const float* range, uint32_t toggleCount,
                               const char16_t* const* toggleNames) {
    ASSERT(PropIsInteractive());
    GrPerfGraph* graph =
        IGrPerfGraphCreate(title, seriesCount, seriesNames, seriesColors, range, toggleCount, toggleNames);
    HGrPerfGraph handle = (HGrPerfGraph)HandleCreate(graph, "HGrPerfGraph", GR_PERF_GRAPH_KEY, nullptr, nullptr);
    // Drops the creation reference, leaving the graph's lifetime to the handle.
    graph->Release();
    return handle;
}

void IGrPerfGraphRelease(GrPerfGraph* graph) { graph->Release(); }

// The length comes from the graph, so values must hold one float per series. The copy lets the
// caller reuse its array at once.
void IGrPerfGraphUpdateOn(GrPerfGraph* graph, uint32_t deviceId, const float* values) {
    MemCopy(graph->m_values.Ptr(), values, graph->m_values.Count() * sizeof(float));
    GrDeviceQueuePut(GrDeviceFromId(deviceId), 2,
                     DdiCmdPerfHud{{sizeof(DdiCmdPerfHud), DDI_CMD_PERF_HUD}, graph->m_id, 0, graph->m_values.Ptr()});
}

void IGrPerfGraphUpdate(GrPerfGraph* graph, const float* values) {
    IGrPerfGraphUpdateOn(graph, GrDeviceGetCurrentId(), values);
}

void GrPerfGraphUpdate(HGrPerfGraph graph, const float* values) {
    GrPerfGraph* ptr = (GrPerfGraph*)GrIdResolveHandle(HandleOf(graph), GR_PERF_GRAPH_KEY, DDI_ID_PERF_GRAPH);
    ASSERT(ptr);
    IGrPerfGraphUpdate(ptr, values);
}

// The pointers handed out lead into the graph's own storage and are good only while the graph
// lives.
void DdiPerfGraphGet(uint32_t graphId, const char16_t** title, uint32_t* seriesCount,
                     const char16_t* const** seriesNames, const uint32_t** seriesColors, const float** range,
                     uint32_t* toggleCount, const char16_t* const** toggleNames, uint32_t* toggleState) {
    CGrIdMgr* manager = GrIdGetMgr(DDI_ID_PERF_GRAPH);
    // The validity test comes before the lookup, so an id whose graph is gone takes the empty
    // answer below. Creation asserts at least one series, so a count of 0 cannot mean a real
    // graph.
    GrPerfGraph* graph = graphId && IdMgrIsValid(manager, graphId) ? (GrPerfGraph*)IdMgrGet(manager, graphId) : nullptr;
    if (!graph) {
        *seriesCount = 0;
        *toggleCount = 0;
        return;
    }
    *title = graph->m_title;
    *seriesCount = graph->m_seriesNames.Count();
    *seriesNames = graph->m_seriesNames.Ptr();
    *seriesColors = graph->m_seriesColors.Ptr();
    *range = graph->m_range;
    *toggleCount = graph->m_toggleNames.Count();
    *toggleNames = graph->m_toggleNames.Ptr();
    *toggleState = graph->m_toggleState;
}

// Replaces the whole word, so the caller must pass the bits it wants kept as well.
void DdiPerfGraphSetToggles(uint32_t graphId, uint32_t toggles) {
    ((GrPerfGraph*)GrIdResolve(DDI_ID_PERF_GRAPH, graphId))->m_toggleState = toggles;
}
