#include "Engine/Map/Environment/EnvFrame.h"

#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvFrameTestHooks.h"

namespace {

constexpr float ENV_MIN_FOG_SCALE = 0.1f;
constexpr float ENV_WIND_STRENGTH_SPEED = 800.0f;
float s_fogScale = 1.0f;
EnvFrameKnobs s_knobs;

uint32_t Argb(const EnvColor3& c, uint32_t alpha) {
    return alpha << 24 | (uint32_t)c.r << 16 | (uint32_t)c.g << 8 | c.b;
}

void LightGroup(const EnvLightParams& p, EnvLightGroup* out) {
    *out = {Argb(p.dualColor, 0xFF), p.dualIntensity, Argb(p.lightColor, 0xFF), p.lightIntensity, p.lightAngle};
}

}  // namespace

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
float EnvGetWindStrength(const Environment* environment) {
    return environment->current.wind.windSpeed / ENV_WIND_STRENGTH_SPEED;
}
uint32_t EnvGetFogColor(const Environment* environment) { return Argb(environment->current.fog.fogColor, 0); }
void EnvSelectLightZone(Environment* environment, uint32_t zone) { EnvLightSelectZone(&environment->lights, zone); }
void EnvRender(Environment* environment, const MathVec3* camera, Array<HGrModel>* models) {
    EnvCloudsRender(environment, camera[0], environment->rect, models);
    if (s_knobs.sky) models->Add(s_knobs.sky);
}
void EnvSetFogScale(float scale) { s_fogScale = scale < ENV_MIN_FOG_SCALE ? ENV_MIN_FOG_SCALE : scale; }
float EnvGetFogScale() { return s_fogScale; }

void EnvFireworksStop(Environment* environment) {
    if (environment->saved) {
        EnvRecordReleaseNames(&environment->global.params);
        environment->global.params = environment->savedGlobal;  // its names keep their references
        environment->saved = false;
    }
    EnvCloudsReset(environment);
    environment->layersChosen = 0;
}

EnvFrameKnobs& EnvFrameTestKnobs() { return s_knobs; }
