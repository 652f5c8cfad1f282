// The collision layers of an instance: the geoset of a layer's triangles under a point, on
// which the map lays its overlays; sweeps against the layers; ground heights. The layers are
// the file's collision geosets, placed by the instance's world transform.

#include <bit>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

namespace {

// The layer queries look down from this far above the caller's point.
constexpr float MODEL_COLLISION_LIFT = 12000;
// A 16-bit index list names at most 65535 points (a whole number of triangles).
constexpr uint32_t MODEL_DECAL_MAX_POINTS = 65535;

// Shared by every decal query: valid until the next one.
struct DecalScratch {
    GrGeosetCollection found;
    Array<uint16_t> indices;
};

DecalScratch& Scratch() {
    static DecalScratch s_scratch;
    return s_scratch;
}

// The layer's geoset, or null when the file has no such layer.
HGrGeoset Layer(const CModel* model, uint32_t layer) {
    const ModelGeom* geom = model->m_geom;
    if (layer == 0 || layer > geom->m_collisionCount) return nullptr;
    return geom->m_collisionMeshes[layer - 1];
}

MathVec3 Lifted(const MathVec3* point) { return {point->x, point->y, point->z - MODEL_COLLISION_LIFT}; }

uint32_t Checksum(const MathVec3* points, uint32_t count) {
    uint32_t h = count;
    for (uint32_t i = 0; i < count; ++i) {
        const MathVec3& p = points[i];
        h = std::bit_cast<uint32_t>(p.z) ^ std::bit_cast<uint32_t>(p.y) ^ (h << 4) ^ std::bit_cast<uint32_t>(p.x);
    }
    return h;
}

}  // namespace

void ModelQueryDecalGeoset(HModel handle, const MathVec3* point, uint32_t layer, float radius, HGrGeoset* geoset,
                           uint32_t* checksum, uint32_t* changed) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    ASSERT_TEXT(geoset, "geoset");
    ASSERT_TEXT(checksum, "checksum");
    ASSERT_TEXT(changed, "geosetChanged");
    ModelSetWorldTransform(model, false);
    DecalScratch& s = Scratch();
    s.found.points.SetCount(0);
    s.found.indexCount = 0;
    // The layer count comes from the file: a layer it lacks finds nothing.
    if (HGrGeoset collision = Layer(model, layer)) {
        const MathVec3 from = Lifted(point);
        GrGeosetCollect(collision, &from, &s.found, radius);
    }
    uint32_t n = s.found.indexCount;
    if (n > MODEL_DECAL_MAX_POINTS) {
        n = MODEL_DECAL_MAX_POINTS;
        s.found.points.SetCount(n);
    }
    MathVec3* points = s.found.points.Ptr();
    GrTransformPoints(GR_TRANSFORM_WORLD, false, n, points);

    const uint32_t sum = n ? Checksum(points, n) : 0;
    if (*geoset && n && sum == *checksum) {
        *changed = 0;
        return;
    }
    *changed = *geoset || n;
    if (*geoset) HandleClose(HandleOf(*geoset));
    *geoset = nullptr;
    *checksum = 0;
    if (!n) return;
    s.indices.SetCount(n);
    for (uint32_t i = 0; i < n; ++i) s.indices[i] = (uint16_t)i;
    *geoset = GrGeosetCreate(n, GR_FVF_POSITION, points, n, s.indices.Ptr(), 0);
    if (*geoset) *checksum = sum;
}

uint32_t ModelCollideSweep(HModel handle, const MathVec3* origin, const MathVec3* direction, float radius,
                           float* distance, uint32_t* layer) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    ASSERT_TEXT(distance, "dist");
    ASSERT_TEXT(layer, "layer");
    ModelSetWorldTransform(model, false);
    *layer = 0;
    for (uint32_t n = 1; n <= model->m_geom->m_collisionCount; ++n) {
        HGrGeoset collision = Layer(model, n);
        float d = *distance;
        if (collision && GrGeosetSweep(collision, origin, direction, radius, &d)) {
            *distance = d;
            *layer = n;
            return 1;
        }
    }
    return 0;
}

uint32_t ModelGetCollisionHeight(HModel handle, const MathVec3* point, uint32_t layer, float radius, float* height) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    ASSERT_TEXT(layer, "layer");
    ASSERT_TEXT(height, "height");
    ModelSetWorldTransform(model, false);
    HGrGeoset collision = Layer(model, layer);
    if (!collision) return 0;
    const MathVec3 from = Lifted(point), down = {0, 0, 1};
    float d = INFINITY;
    if (!GrGeosetSweepDown(collision, &from, &down, radius, &d)) return 0;
    *height = from.z + d;
    return 1;
}
