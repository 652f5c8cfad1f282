/*
 * Answers questions about the environment as it stands in the current frame and adds its models to
 * the caller's list. Water, fog, wind and light colours come from the current parameters, while
 * the global record is read only for its light group. A set of test knobs can take the place of
 * some water values and of everything drawn. EnvFireworksStop is the counterpart of
 * EnvFireworksStart and puts the saved global record back.
 */
#include "Engine/Map/Environment/EnvFrame.h"

#include <cmath>

#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvFrameTestHooks.h"

namespace {

constexpr float ENV_MIN_FOG_SCALE = 0.1f;
constexpr float ENV_WIND_STRENGTH_SPEED = 800.0f;
float s_fogScale = 1.0f;
// A non-zero waterFeedback knob switches the water level, flags and feedback together; the water
// mode has no such override.
EnvFrameKnobs s_knobs;

uint32_t Argb(const EnvColor3& c, uint32_t alpha) {
    return alpha << 24 | (uint32_t)c.r << 16 | (uint32_t)c.g << 8 | c.b;
}

void LightGroup(const EnvLightParams& p, EnvLightGroup* out) {
    *out = {Argb(p.dualColor, 0xFF), p.dualIntensity, Argb(p.lightColor, 0xFF), p.lightIntensity, p.lightAngle};
}

}  // namespace

// The scroll direction is the level part of the wind at unit length: (3, 4, z) gives (0.6, 0.8).
// The sun colour is written blue first, each channel scaled by the light's intensity and capped:
// 200 at 1.5 would be 300 and becomes 255.
void EnvGetWaterBlock(const Environment* environment, EnvWaterBlock* out, uint8_t sunColour[3]) {
    const EnvParams& p = environment->current;
    out->level = p.water.waterLevel;
    out->extent = ENV_SKY_FAR_DIST;
    for (uint32_t i = 0; i < ENV_WATER_VALUES; ++i) out->value[i] = p.water.waterValue[i];
    MathVec3 d = environment->windDirection;
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Wind straight up or down has no direction on the water: it scrolls along x.
    out->windX = length > 0.0f ? d.x / length : 1.0f;
    out->windY = length > 0.0f ? d.y / length : 0.0f;
    out->colour0 = p.water.waterColor0;
    out->colour1 = p.water.waterColor1;
    out->pattern = p.water.waterTexture0;
    out->perturbation = p.water.waterTexture1;
    const EnvColor3& c = p.light.lightColor;
    float k = p.light.lightIntensity;
    auto channel = [k](uint8_t v) { return (uint8_t)std::fmin(255.0f, (float)v * k); };
    sunColour[0] = channel(c.b);
    sunColour[1] = channel(c.g);
    sunColour[2] = channel(c.r);
}

void EnvSetWaterFeedback(Environment* environment, uint32_t feedback) { environment->waterFeedback = feedback; }

float EnvGetWaterLevel(const Environment* environment) {
    return s_knobs.waterFeedback ? s_knobs.waterLevel : environment->current.water.waterLevel;
}
uint32_t EnvGetWaterMode(const Environment* environment) { return environment->current.water.waterMode; }
void EnvGetLightGroup(const Environment* environment, EnvLightGroup* out) {
    LightGroup(environment->current.light, out);
}
void EnvGetGlobalLightGroup(const Environment* environment, EnvLightGroup* out) {
    LightGroup(environment->global.params.light, out);
}
void EnvGetLightDirection(const Environment* environment, MathVec3* out) { *out = environment->lights.direction; }
// Above a scale of 1 an extra half is added: with fogEnd at 1000, scale 1 gives 1000 and scale 2
// gives 2500.
float EnvGetViewDistance(const Environment* environment) {
    float k = environment->fogScaleInForce;
    return environment->current.fog.fogEnd * (k > 1.0f ? k + 0.5f : k);
}
uint32_t EnvGetWaterFeedback(const Environment* environment) {
    return s_knobs.waterFeedback ? s_knobs.waterFeedback : environment->waterFeedback;
}
uint32_t EnvGetWaterFlags(const Environment* environment) {
    return s_knobs.waterFeedback ? s_knobs.waterFlags : environment->current.water.waterFlags;
}
// Not capped at 1: the fastest wind the import can produce, about 996, gives 1.25.
float EnvGetWindStrength(const Environment* environment) {
    return environment->current.wind.windSpeed / ENV_WIND_STRENGTH_SPEED;
}
uint32_t EnvGetFogColor(const Environment* environment) { return Argb(environment->current.fog.fogColor, 0); }
void EnvSelectLightZone(Environment* environment, uint32_t zone) { EnvLightSelectZone(&environment->lights, zone); }
void EnvRender(Environment* environment, const MathVec3* camera, Array<HGrModel>* models) {
    if (s_knobs.sky) {
        models->Add(s_knobs.sky);  // a test's stand-in for everything drawn here
        return;
    }
    EnvCloudsRender(environment, camera[0], environment->rect, models);
    EnvSkyRender(environment, models);
    if (environment->fireworks) FireworksRender(environment->fireworks, models);
}
void EnvSetFogScale(float scale) { s_fogScale = scale < ENV_MIN_FOG_SCALE ? ENV_MIN_FOG_SCALE : scale; }
float EnvGetFogScale() { return s_fogScale; }

// Without a show or a saved record this only resets the sky. The global record's names are
// released before the saved copy replaces them, as their pointers would be lost afterwards, and
// clearing the flag keeps a second call from doing so again.
void EnvFireworksStop(Environment* environment) {
    if (environment->fireworks) {
        FireworksDestroy(environment->fireworks);
        environment->fireworks = nullptr;
    }
    if (environment->saved) {
        EnvRecordReleaseNames(&environment->global.params);
        environment->global.params = environment->savedGlobal;  // its names keep their references
        environment->saved = false;
    }
    EnvSkyReset(environment);
}

EnvFrameKnobs& EnvFrameTestKnobs() { return s_knobs; }
