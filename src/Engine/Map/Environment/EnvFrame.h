// The environment as the map's per-frame update and drawing call it: the blend at the
// camera's target point, the fade between tagged records, and the blended values the map
// front end, the terrain and the visibility code read. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"

struct Environment;
struct EnvRecord;
struct MapWaterSurface;

// The light group of a zone: colours are ARGB words.
struct EnvLightGroup {
    uint32_t dualColour;
    float dualIntensity;
    uint32_t lightColour;
    float lightIntensity;
    float lightAngle;
};

// Once a frame: target is the camera's target point, direction its viewing direction.
void EnvUpdate(Environment* environment, MapWaterSurface* water, float time, const MathVec3& target,
               const MathVec3& direction);
// How much a zone record weighs at a point on the ground; false when it does not cover it
// (a point on a circle zone's outer rim covers it with weight 0).
bool EnvZoneWeight(const MathVec2& point, const EnvRecord* record, float* weight);
// Copies the parameter groups of the record tagged `source` into the one tagged `target`
// (the global record when no record carries that tag); shown from the next update. The
// seconds are not used.
void EnvFade(Environment* environment, uint32_t target, uint32_t source, float seconds);

// What the water surface takes each frame from the blend: its level, the disc's extent, the
// nine water values, the unit wind direction, the two ARGB colours and the pattern and
// perturbation textures; and the sun's colour as the water lights it (three bytes, blue,
// green, red).
struct EnvWaterBlock {
    float level;
    float extent;
    float value[9];
    float windX, windY;
    uint32_t colour0, colour1;
    const char16_t* pattern;  // texture file names, null for none
    const char16_t* perturbation;
};
void EnvGetWaterBlock(const Environment* environment, EnvWaterBlock* out, uint8_t sunColour[3]);
// The surface's answer: 1 when its reflection must be drawn.
void EnvSetWaterFeedback(Environment* environment, uint32_t feedback);

float EnvGetWaterLevel(const Environment* environment);  // an altitude: the map passes its negation
uint32_t EnvGetWaterMode(const Environment* environment);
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
void EnvSetFogScale(float scale);  // process-wide, at least 0.1; the detail mode sets 1.55
float EnvGetFogScale();

// Ends a running fireworks show, putting the global record's earlier parameters back; the
// sky layers are chosen again either way.
void EnvFireworksStop(Environment* environment);
