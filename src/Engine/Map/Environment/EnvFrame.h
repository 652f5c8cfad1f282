// The environment as the map's per-frame update and drawing call it. Only the global
// defaults exist so far: no water, no wind, no light zones, a white light from above, a grey
// fog, and nothing drawn. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"

struct Environment;
struct MapWaterSurface;

// The light group of a zone: colours are ARGB words.
struct EnvLightGroup {
    uint32_t dualColour;
    float dualIntensity;
    uint32_t lightColour;
    float lightIntensity;
    float lightAngle;
};

void EnvUpdate(Environment* environment, MapWaterSurface* water, float time, const MathVec3& target,
               const MathVec3& direction);
float EnvGetWaterLevel(const Environment* environment);  // an altitude: the map passes its negation
void EnvGetLightGroup(const Environment* environment, EnvLightGroup* out);
void EnvGetGlobalLightGroup(const Environment* environment, EnvLightGroup* out);
void EnvGetLightDirection(const Environment* environment, MathVec3* out);
float EnvGetViewDistance(const Environment* environment);
uint32_t EnvGetWaterFeedback(const Environment* environment);
uint32_t EnvGetWaterFlags(const Environment* environment);
float EnvGetWindStrength(const Environment* environment);
uint32_t EnvGetFogColor(const Environment* environment);  // ARGB, alpha 0
void EnvSelectLightZone(Environment* environment, uint32_t zone);
void EnvRender(Environment* environment, const MathVec3 camera[2], Array<HGrModel>* models);
void EnvSetFogScale(float scale);  // process-wide; the detail mode sets 1.55
float EnvGetFogScale();
