#include "Engine/Map/Environment/EnvFrame.h"

#include "Engine/Map/Environment/EnvFrameTestHooks.h"

namespace {

constexpr float ENV_DEFAULT_VIEW_DISTANCE = 20000.0f;
constexpr uint32_t ENV_DEFAULT_FOG = 0x00808080;
float s_fogScale = 1.0f;
EnvFrameKnobs s_knobs;

}  // namespace

void EnvUpdate(Environment*, MapWaterSurface*, float, const MathVec3&, const MathVec3&) {}
float EnvGetWaterLevel(const Environment*) { return s_knobs.waterLevel; }
void EnvGetLightGroup(const Environment*, EnvLightGroup* out) { *out = {0xFF000000, 0.0f, 0xFFFFFFFF, 1.0f, 0.0f}; }
void EnvGetGlobalLightGroup(const Environment* environment, EnvLightGroup* out) {
    EnvGetLightGroup(environment, out);  // one light group only: the global defaults
}
void EnvGetLightDirection(const Environment*, MathVec3* out) { *out = {0.0f, 0.0f, 1.0f}; }
float EnvGetViewDistance(const Environment*) { return ENV_DEFAULT_VIEW_DISTANCE; }
uint32_t EnvGetWaterFeedback(const Environment*) { return s_knobs.waterFeedback; }
uint32_t EnvGetWaterFlags(const Environment*) { return s_knobs.waterFlags; }
float EnvGetWindStrength(const Environment*) { return 0.0f; }
uint32_t EnvGetFogColor(const Environment*) { return ENV_DEFAULT_FOG; }
void EnvSelectLightZone(Environment*, uint32_t) {}
void EnvRender(Environment*, const MathVec3*, Array<HGrModel>* models) {
    if (s_knobs.sky) models->Add(s_knobs.sky);
}
void EnvSetFogScale(float scale) { s_fogScale = scale; }
float EnvGetFogScale() { return s_fogScale; }

EnvFrameKnobs& EnvFrameTestKnobs() { return s_knobs; }
