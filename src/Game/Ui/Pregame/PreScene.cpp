/*
 * Assembles a frame's models, gives them their views and submits them, and builds the lights,
 * models and water the chapters use. Models are appended to m_models in drawing order, and
 * SetFrustums then ties a range of them to the current view, so a range has to be closed before
 * the view changes. AddSky relies on this to give the far models another camera than the near
 * ones. DrawLists hands both lists to post-processing and empties them for the next frame.
 */
#include <cmath>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Game/Ui/Pregame/PreSceneInternal.h"
#include "Game/Ui/Pregame/UiChModel.h"

// What every chapter does alike: the view, the wind, the render lists, model files by id,
// lights, fog, the character spot and the water's look.

void PreEnvironment::UpdateWind(float dt) {
    // Two sines of different rates give a direction, and the reciprocal root of their squared
    // length scales it to 5.6. The phase 0.1243123 keeps both from being zero at the start: at t =
    // 0, s2 is 0, s1 about 0.124 and r about 8.07, so the wind is about (0, 5.6, 0).
    m_windTime += dt;
    const double t = m_windTime;
    const float s1 = (float)std::sin(3.223 * t + 0.1243123);
    const float s2 = (float)std::sin(2.223 * t);
    float r = s1 * s1 + s2 * s2;
    MathFastRecipSqrt(&r);
    const float wind[3] = {5.6f * (r * s2), 5.6f * (r * s1), 0.0f};
    ModelSetWind(wind);
}

void PreEnvironment::AddCharModels() {
    if (m_charModel) m_charModel->AppendModels(&m_models);
}

void PreEnvironment::SetFrustums(uint32_t from) {
    // The test also keeps the unsigned subtraction from wrapping when from lies past the end.
    if (m_models.Count() > from) GrModelsSetFrustum(m_models.Count() - from, m_models.Ptr() + from);
}

void PreEnvironment::AddSky(HModel sky, float dt, const MathVec3* eye, const MathVec3* target,
                            MapWaterSurface* water) {
    SetFrustums(0);
    if (m_overlayModels.Count()) GrModelsSetFrustum(m_overlayModels.Count(), m_overlayModels.Ptr());
    // Marks where the far models begin: with 12 models so far, the sky and water go in from index
    // 12 on, and the last SetFrustums leaves 0 to 11 alone. The centred view is still set on
    // return.
    const uint32_t near = m_models.Count();
    AddModel(sky, dt);
    if (water) MapWaterAddModel(water, &m_models);
    const MathVec3 up = {0.0f, 0.0f, -1.0f};
    PreSceneSetView(eye, target, &up, false, true);
    SetFrustums(near);
}

int PreEnvironment::DrawLists(uint32_t clear) {
    const int result = (int)PostProcRender(&m_models, &m_overlayModels, 1, &clear);
    EmptyLists();
    return result;
}

void PreEnvironment::EmptyLists() {
    m_models.SetCount(0);
    m_overlayModels.SetCount(0);
}

void PreSceneSetView(const MathVec3* eye, const MathVec3* target, const MathVec3* up, bool mirror, bool centred) {
    MathVec3 e = *eye, t = *target;
    // Eye and target shift by the same amount, so the viewing direction is kept: eye (3, 4, -2)
    // and target (10, 4, -2) become (0, 0, -2) and (7, 0, -2). The target has to be shifted before
    // e.x and e.y are cleared.
    if (centred) {
        t.x -= e.x;
        t.y -= e.y;
        e.x = 0.0f;
        e.y = 0.0f;
    }
    if (mirror) {
        e.z = -e.z;
        t.z = -t.z;
    }
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &e, &t, up);
}

// Reads the current view, so it has to follow PreSceneSetView and come before the models are
// advanced.
void PreSceneSetModelView() {
    MathVec3 point, ray;
    GrTransformUnproject(&point, 0.0f, 0.0f, false);
    GrTransformScreenRay(&ray, 0.0f, 0.0f);
    ModelViewSet(point.x, point.y, point.z, ray.x, ray.y, ray.z);
}

namespace IPre {

HModel CreateModel(uint32_t fileId, uint32_t flags) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    return ModelCreateFromFile(path, origin, flags, nullptr);
}

void CloseModel(HModel* model) {
    if (*model) HandleClose(HandleOf(*model));
    *model = nullptr;
}

// Angles are in radians: elevation pi/6 with azimuth pi/2 gives about (0, 0.866, 0.5).
MathVec3 SunDirection(double elevation, double azimuth) {
    const float ce = (float)std::cos(elevation), se = (float)std::sin(elevation);
    const float ca = (float)std::cos(azimuth), sa = (float)std::sin(azimuth);
    return {ca * ce, sa * ce, se};
}

HGrLight CreateLight(uint32_t colour, float intensity, const MathVec3& direction, uint32_t dualColour,
                     float dualIntensity) {
    HGrLight light = GrLightCreate(GR_LIGHT_DIRECTIONAL, &colour, intensity);
    GrLightSetDirection(light, &direction, false);
    GrLightSetDualColor(light, &dualColour, dualIntensity);
    return light;
}

void SetLight(HGrLight light, uint32_t colour, float intensity, const MathVec3& direction, uint32_t dualColour,
              float dualIntensity) {
    GrLightSetDirection(light, &direction, false);
    GrLightSetDualColor(light, &dualColour, dualIntensity);
    GrLightSetColor(light, &colour, intensity);
}

CharLights CreateCharLights(const CharLightLook& look, const MathVec3& sun) {
    CharLights lights;
    lights.zone = GrLightZoneCreate(GR_LIGHT_ZONE_EXCLUSIVE);
    lights.key = GrLightCreateInZone(lights.zone, GR_LIGHT_DIRECTIONAL, &look.keyColour, look.keyIntensity);
    GrLightSetDualColor(lights.key, &look.keyDualColour, look.keyDualIntensity);
    GrLightSetDirection(lights.key, &look.keyDirection, false);
    // The fill light follows the scene's sun instead of a direction from the look, and gets no
    // second colour.
    lights.fill = GrLightCreateInZone(lights.zone, GR_LIGHT_DIRECTIONAL, &look.fillColour, look.fillIntensity);
    GrLightSetDirection(lights.fill, &sun, false);
    return lights;
}

// Tests each handle, so a partly filled or already closed record is accepted.
void CloseCharLights(CharLights* lights) {
    if (lights->key) HandleClose(HandleOf(lights->key));
    if (lights->fill) HandleClose(HandleOf(lights->fill));
    if (lights->zone) HandleClose(HandleOf(lights->zone));
    *lights = {};
}

void SetFog(uint32_t colour, float start, float end) {
    GrDeviceSetFog(nullptr, &colour, start, end);
    GrDeviceSetHaze(nullptr, 4999.0f, 5000.0f);
}

void Flatten(Array<MathVec3>* directions) {
    for (uint32_t i = 0; i < directions->Count(); ++i) {
        MathVec3& d = (*directions)[i];
        // For example, (3, 4, 12) becomes (0.6, 0.8, 0).
        d.z = 0.0f;
        MathNormalize3(&d);
    }
}

void SpotFromKey(HModel model, uint32_t key, uint32_t index, MathVec3* pos, MathVec3* facing) {
    Array<MathVec3> positions, directions;
    ModelGetActionPoints(model, key, &positions, &directions);
    Flatten(&directions);
    // Positions and directions arrive in separate arrays, so index is checked against both.
    if (positions.Count() > index && directions.Count() > index) {
        *pos = positions[index];
        *facing = directions[index];
    } else {
        *pos = {0.0f, 0.0f, 0.0f};
        *facing = {0.0f, 1.0f, 0.0f};
    }
}

void PlaceAtSpot(HModel model, const MathVec3& pos, const MathVec3& facing) {
    const float p[3] = {pos.x, pos.y, pos.z}, f[3] = {facing.x, facing.y, facing.z};
    ModelSetPosition(model, p, f);
}

const uint8_t WATER_SUN_COLOUR[3] = {255, 255, 152};

MapWaterParams WaterParams(const WaterLook& look) {
    MapWaterParams p = MapWaterGetDefaultParams();
    // Level 0 matches the plane z = 0 in which PreSceneSetView mirrors the camera; if only one of
    // them moved, the reflection would no longer line up with the surface.
    p.level = 0.0f;
    p.value[0] = 0.0f;  // no waves: the surface stays at the level
    p.value[1] = look.bumpScale;
    p.value[2] = look.bumpStrength;
    p.value[3] = look.bumpScroll;
    p.value[4] = look.patternScale;
    p.value[5] = look.patternScroll;
    p.value[6] = look.fresnel;
    p.value[7] = look.specular;
    p.value[8] = look.spotSize;
    // Only the top byte changes: 0xFF102030 with an absorptionAlpha of 0x80 becomes 0x80102030.
    p.colour0 = (p.colour0 & 0x00FFFFFFu) | (uint32_t)look.absorptionAlpha << 24;
    p.colour1 = (p.colour1 & 0x00FFFFFFu) | (uint32_t)look.patternAlpha << 24;
    return p;
}

// The caller owns the surface and gives it up through MapWaterDestroy.
MapWaterSurface* CreateWater() {
    MapWaterSurface* water = MapWaterCreate();
    char16_t path[3];
    MakeArchiveFilePath(154525, path);
    MapWaterSetPatternTexture(water, path);
    MakeArchiveFilePath(157020, path);
    MapWaterSetPerturbationTexture(water, path);
    MapWaterSetReflectQuality(water, 1);
    return water;
}

}  // namespace IPre
