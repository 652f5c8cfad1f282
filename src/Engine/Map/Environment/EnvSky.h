// The sky: a dome drawn with up to two blended sets of layer textures, chosen from the sky
// selection the blend leaves, drifting with the sky scroll, and the sun billboard. Layer
// textures are cached by name. Devices with shaders draw the dome with the sky programs
// (haze, blending and drift in the programs) and add a high cloud dome; others blend two sets
// by the dome's colour with fixed-function layers. Game thread.
#pragma once

#include <cstdint>
#include <numbers>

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
    HGrModel cloudDome = nullptr;  // only with shaders
    bool useShaders = false;
    uint32_t caps = 0;  // the device's when the sky was built
    HGrModel sun = nullptr;
    HGrTexture placeholder = nullptr;
    Array<EnvSkyCacheEntry> cache;
    bool thirdLayer = false;
    float scrollU = 0.0f, scrollV = std::numbers::pi_v<float> / 2.0f;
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

// The shader path (EnvSkyShader.cpp). Capability bits of the device metric: both of
// ENV_SKY_CAP_SHADERS for the shader path; ENV_SKY_CAP_PROGRAMS for programs given as
// programs, else the built-in material images.
constexpr uint32_t ENV_SKY_CAP_SHADERS = 0x2000000 | 0x8000;
constexpr uint32_t ENV_SKY_CAP_PROGRAMS = 0x200;
bool EnvSkyUsesShaders(uint32_t caps);
// The dome's material of one or two layer sets (textures: layer 0 and layer 1 of each set),
// or the high cloud dome's (textures: layer 2 of each set); null when the device refuses the
// dome's program material (the fixed-function layers stand in).
HGrMaterial EnvSkyShaderMaterial(bool clouds, uint32_t pairs, const HGrTexture* textures, uint32_t caps);
enum EEnvSkyConstant : uint32_t {
    ENV_SKY_HAZE_SCALE,
    ENV_SKY_BLEND_WEIGHTS0,
    ENV_SKY_BLEND_WEIGHTS1,
    ENV_SKY_CLOUD_SCROLL1,
    ENV_SKY_CLOUD_SCROLL2,
    ENV_SKY_CONSTANTS
};
void EnvSkySetConstant(uint32_t which, float x, float y, float z, float w);
