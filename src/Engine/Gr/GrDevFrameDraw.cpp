#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrBatch.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrPerf.h"

// Model drawing on the device: queue each model's submodels into the sort groups, then
// write them as draw batches (GrBatch.h). The commands go to the back end with the next
// pass close.

namespace {

// The sort groups, process-wide and reused by every call.
Array<GrSubmodel*>* SortGroups() {
    static Array<GrSubmodel*> s_groups[GR_SORTS] = {
        Array<GrSubmodel*>(64), Array<GrSubmodel*>(64), Array<GrSubmodel*>(64), Array<GrSubmodel*>(64),
        Array<GrSubmodel*>(64), Array<GrSubmodel*>(64), Array<GrSubmodel*>(64), Array<GrSubmodel*>(64),
        Array<GrSubmodel*>(64), Array<GrSubmodel*>(64), Array<GrSubmodel*>(64), Array<GrSubmodel*>(64),
        Array<GrSubmodel*>(64), Array<GrSubmodel*>(64), Array<GrSubmodel*>(64), Array<GrSubmodel*>(64),
        Array<GrSubmodel*>(64)};
    return s_groups;
}

// The device pass opens as for every drawing operation.
void Open(GrDevice* device) {
    device->m_inFrame = 1;
    if (device->InSubFrame()) return;
    GrDeviceApplyChanges(device);
    device->m_inSubFrame = 1;
}

}  // namespace

void GrDeviceDrawModels(HGrDevice device, uint32_t count, const HGrModel* models, uint32_t flags) {
    GrDevice* ptr = GrDeviceResolve(device);
    Open(ptr);
    Array<GrSubmodel*>* groups = SortGroups();
    for (uint32_t group = 0; group < GR_SORTS; ++group) groups[group].SetCount(0);
    GrModelQueueStats stats = {};
    // The frame system draws its cached layers a model or two at a time: what is the same for
    // every model of the call is read once.
    const uint32_t detailLevel = GrDeviceGetDetailLevel(ptr);
    for (uint32_t i = 0; i < count; ++i)
        GrModelRenderQueueAdd(ptr->m_id, IGrModelFromHandle(models[i]), ptr->m_layerTriangles, 0xFFFFFFFF,
                              flags & 0xE, groups, &stats, detailLevel);
    const GrPerfAdd adds[] = {{GR_COUNTER_MODEL_DRAWS, 1},
                              {GR_COUNTER_MODELS, count},
                              {GR_COUNTER_TRIANGLES, stats.triangles},
                              {GR_COUNTER_VERTICES, stats.vertices},
                              {GR_COUNTER_SUBMODELS, stats.submodels},
                              {GR_COUNTER_SUBMODELS_QUEUED, stats.submodelsQueued},
                              {GR_COUNTER_MATRICES, stats.matrices}};
    IGrPerfAddCounters(adds, sizeof(adds) / sizeof(adds[0]));
    GrBatchWrite(ptr, groups, flags);
}
