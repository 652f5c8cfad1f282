// The shadows' graphics: the light they follow, the pool's render targets, the blob
// texture, their colour from the ambient light, and the silhouette a projected shadow
// shows, drawn from the sun into its texture.
#include <algorithm>
#include <cmath>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Map.h"
#include "Game/AgentView/AvShadowInternal.h"

namespace {

constexpr uint32_t BLOB_TEXTURE = 9087;
constexpr uint32_t BLOB_TEXTURE_FLAGS = 0x20;
constexpr uint32_t CAPS_RENDER_TO_TEXTURE = 0x100000;
constexpr float SUN_ELEVATION_MIN = 0.69813174f;  // 40 degrees
constexpr float SUN_ELEVATION_MAX = 1.4835298f;   // 85 degrees
constexpr float DARKNESS_MAX = 0.75f;
// A fog that starts at the eye and is whole a unit later turns the model into a flat white
// silhouette whatever its materials and lights.
constexpr uint32_t SILHOUETTE_FOG = 0xFFFFFFFF;
constexpr float SILHOUETTE_FOG_START = 0.0009765625f;
constexpr float SILHOUETTE_FOG_END = 1.0009765625f;
constexpr float SUN_DISTANCE = 12500;
constexpr float SUN_DEPTH = 25000;
// The window is a little wider than the decal, so that a texel's border stays clear and
// the decal's edge never smears the silhouette.
constexpr float SILHOUETTE_INSET = 0.98984375f;

}  // namespace

void IAvShadow::GraphicsLight(float* sine, float* cosine) {
    MapEnvironment environment = {};
    MapGetEnvironment(1, &environment);
    float elevation = environment.sunElevation;
    if (!(elevation >= SUN_ELEVATION_MIN)) elevation = SUN_ELEVATION_MIN;  // a NaN too
    elevation = std::min(elevation, SUN_ELEVATION_MAX);
    *sine = std::sin(elevation);
    *cosine = std::cos(elevation);
}

bool IAvShadow::GraphicsRendersToTextures() {
    return GrDeviceIsCreated() && (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & CAPS_RENDER_TO_TEXTURE) != 0;
}

HGrTexture IAvShadow::GraphicsLoadBlob() {
    char16_t path[3];
    MakeArchiveFilePath(BLOB_TEXTURE, path);
    return GrTextureCreateFromFile(path, BLOB_TEXTURE_FLAGS);
}

HGrTexture IAvShadow::GraphicsCreateTarget(uint32_t width, uint32_t height) {
    return GrTextureCreateRenderTarget({width, height}, true);
}

void IAvShadow::GraphicsPrefetch(uint32_t count, const HGrTexture* textures) {
    if (GrDeviceIsCreated()) GrDevicePrefetchTextures(nullptr, count, textures);
}

void IAvShadow::GraphicsClose(HGrTexture texture) {
    if (texture) HandleClose(HandleOf(texture));
}

// Darker under a dim ambient light, never more than three quarters dark; d weakens it. The
// darkening each channel of the ambient colour takes is 255 - darkness x that channel; our
// overlays blend by alpha, so the shadow is black over the silhouette (or blob) at their
// mean.
void IAvShadow::GraphicsColour(float d, uint8_t colour[4]) {
    MapEnvironment environment = {};
    MapGetEnvironment(0, &environment);
    const uint8_t* c = environment.ambient;  // blue, green, red
    const float luminance = (0.71516f * c[1] + 0.212671f * c[2] + 0.072169f * c[0]) * environment.factor[0];
    const float darkness = std::min(1 - luminance / 255 + environment.factor[1], DARKNESS_MAX);
    float sum = 0;
    for (int i = 0; i < 3; ++i) sum += 255 - darkness * c[i];
    colour[0] = colour[1] = colour[2] = 0;
    colour[3] = (uint8_t)std::clamp(std::lround(d * sum / 3), 0L, 255L);
}

// Up is -z: the top of the pose is the least z of its spheres.
void IAvShadow::GraphicsPose(HModel model, const float* position, Array<HGrModel>* scratch, float* radius,
                             float* height) {
    scratch->SetCount(0);
    ModelUpdate(model, 0, scratch, MODEL_UPDATE_HIDE_EMITTERS);
    const MathVec3 point = {position[0], position[1], position[2]};
    float zRange[2];
    GrModelsGetExtent(scratch->Count(), scratch->Ptr(), &point, radius, zRange);
    *height = std::isfinite(zRange[0]) ? position[2] - zRange[0] : 0;
}

void IAvShadow::GraphicsCylinders(HModel model, float* scale, float* radius0, float* height0, float* radius1) {
    float top, bottom, unused;
    *scale = ModelGetScale(model);
    ModelGetCylinder(model, 0, radius0, &top, &bottom);
    *height0 = std::fabs(top - bottom);
    ModelGetCylinder(model, 1, radius1, &unused, &unused);
}

// Looks from the sun (always on the -x side) at the middle of the character, over a window
// that holds its silhouette as the stretched decal lays it on the ground.
void IAvShadow::GraphicsRender(const Array<HGrModel>& posed, HGrTexture texture, const float* p, float w, float h,
                               float sine, float cosine) {
    if (!GrDeviceIsCreated()) return;
    GrDevicePushFog(nullptr);
    GrDeviceSetFog(nullptr, &SILHOUETTE_FOG, SILHOUETTE_FOG_START, SILHOUETTE_FOG_END);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    const float a = (w * sine + h / 2 * cosine) / SILHOUETTE_INSET, b = w / SILHOUETTE_INSET;
    const MathRect window = {-a, -b, a, b};
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &window, SUN_DEPTH);
    const MathVec3 target = {p[0], p[1], p[2] - h / 2};
    const MathVec3 eye = {p[0] - cosine * SUN_DISTANCE, p[1], target.z - sine * SUN_DISTANCE};
    const MathVec3 up = {0, 1, 0};
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    GrDeviceBeginSubFrame(nullptr, texture, true, nullptr);
    const uint32_t clear = 0;
    GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
    GrModelsSetFrustum(posed.Count(), posed.Ptr());
    GrDeviceDrawModels(nullptr, posed.Count(), posed.Ptr(), 0);
    GrDeviceEndSubFrame(nullptr);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    GrDevicePopFog(nullptr);
}
