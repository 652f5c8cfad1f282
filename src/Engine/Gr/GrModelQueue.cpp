// The render queue (models queued per device until the pass closes) and ray picking.
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrModelInternal.h"
#include "Engine/Gr/GrTransform.h"

namespace {

// Rows indexed by device id; each row's storage is kept between frames.
Array<Array<GrModel*>> s_renderQueue{4};

// A unit direction may be this far off in squared length (callers normalise roughly).
constexpr float UNIT_VECTOR_TOLERANCE = 0.02f;
// Bits of a 32-bit layer mask.
constexpr uint32_t LAYER_MASK_BITS = 32;
// The draw-only-this-group sort order of GR_QUEUE_ONLY_SORT_16.
constexpr uint32_t SORT_SEPARATE_PASS = 16;

// Sort orders 1 to 3 count as opaque; 0 and everything from 4 up do not.
bool IsOpaqueSort(uint32_t sortOrder) { return sortOrder >= 1 && sortOrder <= 3; }

// The tests combine, so contradictory flags admit nothing: asking for no opaque and only opaque
// rejects every order, and so does asking for order 16 and only opaque.
bool FlagsAdmit(uint32_t queueFlags, uint32_t sortOrder) {
    // Works both ways: with the flag only order 16 passes, and without it order 16 is the one
    // refused.
    if (((queueFlags & GR_QUEUE_ONLY_SORT_16) != 0) != (sortOrder == SORT_SEPARATE_PASS)) return false;
    if ((queueFlags & GR_QUEUE_NO_OPAQUE) && IsOpaqueSort(sortOrder)) return false;
    if ((queueFlags & GR_QUEUE_ONLY_OPAQUE) && !IsOpaqueSort(sortOrder)) return false;
    return true;
}

}  // namespace

void GrModelRenderQueueAdd(uint32_t deviceId, GrModel* model, float* layerTriangles, uint32_t layerMask,
                           uint32_t queueFlags, Array<GrSubmodel*>* sortGroups, GrModelQueueStats* stats,
                           uint32_t detailLevel) {
    // Count and row entry are made together, before any early return, so the release finds one
    // count for each entry. A model queued twice has two entries and a count of 2.
    ++model->m_renderRefCount;
    s_renderQueue.GrowCount(deviceId, false);
    s_renderQueue[deviceId].Add(model);

    // A layer past the mask's bits is in no pass (and must not be shifted by).
    const uint32_t layer = model->m_layer;
    if (layer >= LAYER_MASK_BITS || !((layerMask >> layer) & 1)) return;

    // Must precede the culling loop, which reads the world bounds this update refreshes.
    IGrModelUpdate(model);
    ASSERT_TEXT(model->m_frustum, "m_frustum");
    uint32_t frustumId = DDI_INVALID_ID, occluderPlaneCount = 0;
    const MathPlane *planes = nullptr, *occluderPlanes = nullptr;
    float farDistance = 0;
    GrFrustumGetCullData(model->m_frustum, &frustumId, &planes, &farDistance, &occluderPlaneCount, &occluderPlanes);
    // Resolved once here, so all submodels of the model mark their textures at the same level.
    if (detailLevel == GR_QUEUE_DEVICE_DETAIL) detailLevel = IGrDeviceGetDetailLevel(deviceId);

    uint32_t queued = 0;
    for (uint32_t i = 0; i < model->m_submodel.Count(); ++i) {
        GrSubmodel* sub = model->m_submodel.At(i);
        if (!sub->visible || !GrMaterialIsDrawable(sub->material)) continue;
        float distance = 0;
        // The planes are handed over in sets of five: a count of 10 is passed as 2.
        if (!GrBoundCullFrustum(&sub->worldBound, planes, farDistance, occluderPlaneCount / 5, occluderPlanes,
                                &distance))
            continue;
        if (!(distance >= 0)) distance = 0;  // negative or NaN
        if (!FlagsAdmit(queueFlags, sub->sortOrder)) continue;

        uint32_t triangles, vertexCount;
        if (sub->geoset) {
            triangles = IGrGeosetGetIndexCount(sub->geoset) / 3;
            vertexCount = IGrGeosetGetVertexCount(sub->geoset);
        } else {
            // A submodel without a geoset must have dynamic geometry; the pointer is used
            // untested.
            uint32_t indexCount = sub->dynamicGeometry->GetIndexCount();
            vertexCount = sub->dynamicGeometry->GetVertexCount();
            // Geometry without indices is counted by its vertices: 36 indices make 12 triangles,
            // and 6 vertices with no indices make 2.
            triangles = (indexCount ? indexCount : vertexCount) / 3;
        }
        // Geometry with fewer than three indices or vertices draws nothing and stays out of the
        // sort groups.
        if (!triangles) continue;
        ASSERT_TEXT(vertexCount, "vertexCount");

        sub->distance = distance;
        sub->frustumId = frustumId;
        // Plain copies without a reference; the model's own references keep the zones alive while
        // it is queued.
        sub->lightZone[0] = model->m_lightZone;
        sub->lightZone[1] = model->m_lightZone2;
        ASSERT_TEXT(sub->sortOrder < GR_SORTS, "submodel->sortOrder < GR_SORTS");
        // The group stores a pointer into the model's submodel array, so that array must not be
        // resized until the draw code has finished with the group.
        sortGroups[sub->sortOrder].Add(sub);
        GrMaterialMarkTextures(sub->material, deviceId, detailLevel, distance);

        // Only layers 0 to 8 keep sums; a model on a higher layer is counted in the totals.
        if (layer < GR_LAYER_SUMS) layerTriangles[layer] += (float)triangles;
        stats->triangles += triangles;
        stats->vertices += vertexCount;
        ++queued;
    }
    // Counts culled and hidden submodels too, so the difference from submodelsQueued shows how
    // many were dropped.
    stats->submodels += model->m_submodel.Count();
    stats->submodelsQueued += queued;
    stats->matrices += model->m_texMatrices.Count() + model->m_combiner.m_worldToCombined.Count();
}

// Meant to be called twice over the same list: first with GR_PREFETCH_MODELS to bring in the
// models, then with another value, which reads those models to reach their frustums, submodels,
// materials and geosets. These are hints only and change no state.
void GrModelsPrefetch(uint32_t count, const HGrModel* models, uint32_t what) {
    for (uint32_t i = 0; i < count; ++i) {
        // The handle's record only: the model itself is not read in the first step.
        const GrModel* model = static_cast<GrModel*>(HandleGet(HandleOf(models[i]), GR_MODEL_KEY));
        if (what == GR_PREFETCH_MODELS) {
            __builtin_prefetch(model);
            __builtin_prefetch(&model->m_frustum);
            __builtin_prefetch(&model->m_texMatrices);
            continue;
        }
        if (const char* frustum = reinterpret_cast<const char*>(model->m_frustum)) {
            __builtin_prefetch(frustum);
            __builtin_prefetch(frustum + 64);
            __builtin_prefetch(frustum + 128);
        }
        for (uint32_t k = 0; k < model->m_submodel.Count(); ++k) {
            const GrSubmodel& sub = model->m_submodel[k];
            const char* at = reinterpret_cast<const char*>(&sub);
            for (uint32_t line = 0; line < sizeof(GrSubmodel); line += 64) __builtin_prefetch(at + line);
            __builtin_prefetch(sub.material);
            __builtin_prefetch(sub.geoset);
        }
    }
}

// Undoes the counting of GrModelRenderQueueAdd for one device and leaves the other devices' rows
// alone.
void GrModelRenderQueueRelease(uint32_t deviceId) {
    // A device for which nothing was ever queued may have no row yet.
    if (deviceId >= s_renderQueue.Count()) return;
    Array<GrModel*>& row = s_renderQueue[deviceId];
    for (uint32_t i = 0; i < row.Count(); ++i) {
        ASSERT_TEXT(row[i]->m_renderRefCount, "m_renderRefCount");
        --row[i]->m_renderRefCount;
    }
    // Emptying the row makes a second release harmless, as no entry is left to count down.
    row.SetCount(0);
}

uint32_t GrModelIntersectRay(HGrModel model, const MathVec3* origin, const MathVec3* direction, float slope,
                             float* distance, uint32_t flags) {
    GrModel* m = IGrModelFromHandle(model);
    const float x = direction->x, y = direction->y, z = direction->z;
    const float lengthSquared = x * x + y * y + z * z;
    // The squared length is compared, which avoids a root on the normal path. (1, 0.1, 0) gives
    // 1.01 and passes; (1, 0.2, 0) gives 1.04 and fails.
    if (std::fabs(lengthSquared - 1.0f) > UNIT_VECTOR_TOLERANCE) {
        LogMsgA(LOG_ERROR, "(%g, %g, %g) magnitude %g", (double)x, (double)y, (double)z,
                (double)std::sqrt(lengthSquared));
        ASSERT_TEXT(false, "Invalid unit vector");
    }
    // The bounds and group matrices used below must reflect the latest transforms.
    if (m->m_combiner.m_combinedDirty) IGrModelUpdate(m);

    uint32_t hit = 0;
    // The test comes before the decrement, so the unsigned index runs from the last submodel to 0
    // and an empty model is skipped.
    for (uint32_t i = m->m_submodel.Count(); i-- > 0;) {
        GrSubmodel* sub = m->m_submodel.At(i);
        // Only geosets can be picked; dynamic geometry is passed over.
        if (!sub->visible || !sub->geoset) continue;
        if ((sub->shaderFlags & GR_SHADER_NO_PICK) && (flags & GR_MODEL_PICK_SKIP_MARKED)) continue;
        if (slope == 0) {
            // The caller sets *distance to the farthest hit of interest before the call. At 50, a
            // bound 60 away is skipped and one 40 away goes on to the geoset test. A NaN from
            // either side also skips.
            if (!(*distance > GrBoundRayDistance(&sub->worldBound, origin, direction))) continue;
        } else if (!GrBoundInCone(&sub->worldBound, origin, direction, slope)) {
            continue;
        }
        uint32_t count;
        GrMatrix* matrices;
        IGrCombinerGetSubmodelTransforms(&m->m_combiner, i, &count, &matrices);
        // Hits are combined without stopping at the first, so every remaining submodel is still
        // tested against the current *distance.
        hit |= IGrGeosetIntersect(sub->geoset, matrices, origin, direction, slope, distance);
    }
    return hit;
}
