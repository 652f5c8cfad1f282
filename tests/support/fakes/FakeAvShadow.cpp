// The device, textures, model cylinders and remaining overlays the shadows use, for the
// shadow objects alone (FakeAvShadow.h).
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTransform.h"
#include "support/fakes/FakeAvShadow.h"

namespace {

struct FakeTexture : CRefObj {};

HGrTexture NewTexture() { return (HGrTexture)HandleCreate(new FakeTexture, "FakeAvShadowTexture", 0, nullptr, nullptr); }

}  // namespace

HMapOverlay MapCreateOverlayCircle(float radius, uint32_t, const HGrTexture* textures, const uint32_t*) {
    FakeAvShadowDecal* decal = new FakeAvShadowDecal;
    decal->circle = true;
    decal->radius = radius;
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
    if (overlay) HandleClose(HandleOf(overlay));
}

void ModelGetCylinder(HModel model, uint32_t index, float* radius, float* top, float* bottom) {
    FakeAvShadowModel m;
    auto it = g_fakeAvShadow.models.find(model);
    if (it != g_fakeAvShadow.models.end()) m = it->second;
    const float* c = m.cylinder[index < 2 ? index : 1];
    *radius = c[0];
    *top = c[1];
    *bottom = c[2];
}
void ModelUpdate(HModel, float, Array<HGrModel>*, uint32_t) {}

bool GrDeviceIsCreated() { return g_fakeAvShadow.device; }
uint32_t GrDeviceGetMetric(HGrDevice, uint32_t metric) { return metric == GR_METRIC_CAPS ? g_fakeAvShadow.caps : 0; }
HGrTexture GrTextureCreateFromFile(const char16_t*, uint32_t) { return NewTexture(); }
HGrTexture GrTextureCreateRenderTarget(Coord2u, bool) {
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
    ++g_fakeAvShadow.renders;
    g_fakeAvShadow.renderedInto.push_back(texture);
}
void GrDeviceSetViewport(HGrDevice, const GrViewport&) {}
void GrDeviceClear(HGrDevice, uint32_t, const uint32_t*) {}
void GrDeviceDrawModels(HGrDevice, uint32_t, const HGrModel*, uint32_t) {}
bool GrDeviceEndSubFrame(HGrDevice) { return true; }
