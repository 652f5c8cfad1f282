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
    IGrPerfAddCounter(GR_COUNTER_MODEL_DRAWS, 1);
    IGrPerfAddCounter(GR_COUNTER_MODELS, count);
    Array<GrSubmodel*>* groups = SortGroups();
    for (uint32_t group = 0; group < GR_SORTS; ++group) groups[group].SetCount(0);
    GrModelQueueStats stats = {};
    for (uint32_t i = 0; i < count; ++i)
        GrModelRenderQueueAdd(ptr->m_id, IGrModelFromHandle(models[i]), ptr->m_layerTriangles, 0xFFFFFFFF,
                              flags & 0xE, groups, &stats);
    IGrPerfAddCounter(GR_COUNTER_TRIANGLES, stats.triangles);
    IGrPerfAddCounter(GR_COUNTER_VERTICES, stats.vertices);
    IGrPerfAddCounter(GR_COUNTER_SUBMODELS, stats.submodels);
    IGrPerfAddCounter(GR_COUNTER_SUBMODELS_QUEUED, stats.submodelsQueued);
    IGrPerfAddCounter(GR_COUNTER_MATRICES, stats.matrices);
    GrBatchWrite(ptr, groups, flags);
}
