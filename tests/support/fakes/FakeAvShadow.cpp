// The device, textures, model cylinders and remaining overlays the shadows use, for the
// shadow objects alone (FakeAvShadow.h).
#include <algorithm>
#include <cmath>

#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"
#include "support/fakes/FakeAvShadow.h"

namespace {

// Fakes the device, textures, circle overlays and model measures for the shadow objects. Overlay
// calls write into the FakeAvShadowDecal behind the handle, and model queries look the handle up
// in g_fakeAvShadow.models. Render targets and sub-frames are counted, while the other drawing
// calls do nothing. A pose passes from ModelUpdate to GrModelsGetExtent as the model's own handle.
struct FakeTexture : CRefObj {};

HGrTexture NewTexture() { return (HGrTexture)HandleCreate(new FakeTexture, "FakeAvShadowTexture", 0, nullptr, nullptr); }

}  // namespace

HMapOverlay MapCreateOverlayCircle(float radius, uint32_t, const HGrTexture* textures, const uint32_t*) {
    FakeAvShadowDecal* decal = new FakeAvShadowDecal;
    decal->circle = true;
    decal->radius = radius;
    // Just the first texture is kept, so the caller must pass at least one. The handle is stored
    // as it is, not duplicated.
    decal->texture = textures[0];
    return (HMapOverlay)HandleCreate(decal, "FakeAvShadowDecal", 0, nullptr, nullptr);
}
void MapOverlaySetPosition(HMapOverlay overlay, float x, float y, uint32_t, uint32_t, float, float) {
    FakeAvShadowDecalOf(overlay)->x = x;
    FakeAvShadowDecalOf(overlay)->y = y;
}
void MapOverlaySetColor(HMapOverlay overlay, const uint8_t color[4]) {
    for (int i = 0; i < 4; ++i) FakeAvShadowDecalOf(overlay)->colour[i] = color[i];
}
void MapOverlayShow(HMapOverlay overlay) { FakeAvShadowDecalOf(overlay)->shown = 1; }
void MapOverlayHide(HMapOverlay overlay) { FakeAvShadowDecalOf(overlay)->shown = 0; }
void MapOverlayClose(HMapOverlay overlay) {
    // A null overlay is accepted here, unlike in the setters above, which use the decal directly.
    if (overlay) HandleClose(HandleOf(overlay));
}

void ModelGetCylinder(HModel model, uint32_t index, float* radius, float* top, float* bottom) {
    // A model missing from the map keeps these defaults: cylinder 0 has radius 20, cylinder 1
    // radius 30, both with top 0 and bottom -80.
    FakeAvShadowModel m;
    auto it = g_fakeAvShadow.models.find(model);
    if (it != g_fakeAvShadow.models.end()) m = it->second;
    // An index above 1 reads cylinder 1, which keeps the access inside the array.
    const float* c = m.cylinder[index < 2 ? index : 1];
    *radius = c[0];
    *top = c[1];
    *bottom = c[2];
}
// A pose is the model's handle standing for its one graphics model.
void ModelUpdate(HModel model, float, Array<HGrModel>* models, uint32_t) {
    // GrModelsGetExtent casts this back to HModel to find the model's script, so the value must
    // stay the unchanged handle.
    if (models) models->Add((HGrModel)model);
}
void GrModelsGetExtent(uint32_t count, const HGrModel* models, const MathVec3* point, float* outRadius,
                       float* outZRange) {
    *outRadius = 0;
    // The range starts inverted so that the first model's values replace both ends. With a count
    // of 0 it stays inverted and the radius stays 0.
    outZRange[0] = INFINITY;
    outZRange[1] = -INFINITY;
    for (uint32_t i = 0; i < count; ++i) {
        FakeAvShadowModel m;
        auto it = g_fakeAvShadow.models.find((HModel)models[i]);
        if (it != g_fakeAvShadow.models.end()) m = it->second;
        // A negative pose value falls back on the first cylinder, each value by itself: a default
        // model reaches 20 and is |0 - (-80)| = 80 high.
        const float reach = m.pose[0] >= 0 ? m.pose[0] : m.cylinder[0][0];
        const float height = m.pose[1] >= 0 ? m.pose[1] : std::fabs(m.cylinder[0][1] - m.cylinder[0][2]);
        *outRadius = std::max(*outRadius, m.scale * reach);
        // Up is towards smaller z, so the height is subtracted. A default model at scale 2 over a
        // point at z 10 spans -150 to 10, with radius 40.
        outZRange[0] = std::min(outZRange[0], point->z - m.scale * height);
        outZRange[1] = std::max(outZRange[1], point->z);
    }
}

bool GrDeviceIsCreated() { return g_fakeAvShadow.device; }
uint32_t GrDeviceGetMetric(HGrDevice, uint32_t metric) { return metric == GR_METRIC_CAPS ? g_fakeAvShadow.caps : 0; }
HGrTexture GrTextureCreateFromFile(const char16_t*, uint32_t) { return NewTexture(); }
HGrTexture GrTextureCreateRenderTarget(Coord2u, bool) {
    // The count lets a test tell a reused target from a new one.
    ++g_fakeAvShadow.targetsMade;
    return NewTexture();
}
void GrDevicePrefetchTextures(HGrDevice, uint32_t, const HGrTexture*) {}
void GrDevicePushFog(HGrDevice) {}
void GrDevicePopFog(HGrDevice) {}
void GrDeviceSetFog(HGrDevice, const uint32_t*, float, float) {}
void GrTransformPush(uint32_t) {}
void GrTransformPop(uint32_t, uint32_t) {}
void GrTransformIdentity(uint32_t) {}
void GrTransformOrtho(uint32_t, const MathRect*, float) {}
void GrTransformLookAt(uint32_t, const MathVec3*, const MathVec3*, const MathVec3*) {}
void GrModelsSetFrustum(uint32_t, const HGrModel*) {}
void GrDeviceBeginSubFrame(HGrDevice, HGrTexture texture, bool, HGrTexture) {
    // Counted when a sub-frame begins, whether or not models are drawn in it; renderedInto keeps
    // the targets in the same order, repeats included.
    ++g_fakeAvShadow.renders;
    g_fakeAvShadow.renderedInto.push_back(texture);
}
void GrDeviceSetViewport(HGrDevice, const GrViewport&) {}
void GrDeviceClear(HGrDevice, uint32_t, const uint32_t*) {}
void GrDeviceDrawModels(HGrDevice, uint32_t, const HGrModel*, uint32_t) {}
bool GrDeviceEndSubFrame(HGrDevice) { return true; }
