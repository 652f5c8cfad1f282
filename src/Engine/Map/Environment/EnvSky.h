// The sky: a dome drawn with up to two blended sets of layer textures, chosen from the sky
// selection the blend leaves, drifting with the sky scroll, and the sun billboard. Layer
// textures are cached by name. Only the fixed-function materials are built: the dome is
// coloured to blend two sets, and the high cloud dome of the shader path does not exist.
// Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Environment/EnvSelection.h"

struct Environment;
struct EnvParams;
struct EnvSkyGroup;

constexpr float ENV_SKY_SUN_SIZE = 25000.0f;

struct EnvSkyCacheEntry {
    const char16_t* name;  // the shared copy, one reference held; compared as it stands
    HGrTexture texture;
};

struct EnvSky {
    EnvSky() : cache(16) {}

    float farDist = 0.0f;
    bool built = false;
    EnvSelectionKeys selectionKey;
    HGrModel dome = nullptr;
    HGrModel sun = nullptr;
    HGrTexture placeholder = nullptr;
    Array<EnvSkyCacheEntry> cache;
    bool thirdLayer = false;
    float scrollU = 0.0f, scrollV = 1.5707964f;
    uint32_t domeColour = 0xFFFFFFFF;  // ARGB last set on the dome
};

void EnvSkyUpdate(Environment* environment, float dt, const EnvParams& blended);
void EnvSkyRender(Environment* environment, Array<HGrModel>* models);
void EnvSkyReset(Environment* environment);
void EnvSkyCacheTexture(EnvSky* sky, const char16_t* name);
void EnvSkyDestroy(EnvSky* sky);
// The haze scale of the shader path: 1 / range^2, 1e8 for a range of 0; the cloud dome's
// scale, never beyond 0.975.
float EnvSkyHazeScale(float hazeRange);
float EnvSkyCloudDomeScale(float domeScale);
