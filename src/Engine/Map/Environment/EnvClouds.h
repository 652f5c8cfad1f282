// The cloud layers: at most two flat textured discs at the cloud altitudes of the records
// that weigh most at the camera, drifting with the wind and fading as the camera nears
// them. Where the terrain rises towards a layer it fades out through an alpha texture made
// once per map from the terrain heights. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Environment/EnvSelection.h"

struct Environment;
struct EnvCloudGroup;
struct TrnTerrain;

constexpr uint32_t ENV_MAX_CLOUD_ALPHA = 5;
constexpr float ENV_CLOUD_DISC_RADIUS = 28072.0f;
constexpr float ENV_CLOUD_TEXTURE_SPAN = 56144.0f;

struct EnvClouds {
    HGrTexture alpha[ENV_MAX_CLOUD_ALPHA] = {};
    float alphaAltitude[ENV_MAX_CLOUD_ALPHA] = {};
    EnvSelectionKeys selectionKey;
    float scrollU = 0.0f, scrollV = 0.0f;
    HGrGeoset disc = nullptr;
    HGrModel model[ENV_MAX_LAYERS] = {};
    bool alphaFlag[ENV_MAX_LAYERS] = {};
};

// Builds the alpha textures of the global record and then every zone record (five
// altitudes at most; later ones are logged and drawn without).
void EnvCloudsInit(Environment* environment, TrnTerrain* terrain);
// After the blend: the two heaviest layers, rebuilt when the pair changed; the drift.
void EnvCloudsUpdate(Environment* environment, float dt, const MathVec3& wind);
void EnvCloudsReset(Environment* environment);
void EnvCloudsRender(Environment* environment, const MathVec3& camera, const MathRect& mapRect,
                     Array<HGrModel>* models);
void EnvCloudsDestroy(EnvClouds* clouds);

// The alpha a layer of that weight is drawn with by a camera at z (heights grow as z
// falls): 0 within 500 units of its altitude and rising as the square beyond.
uint8_t EnvCloudLayerAlpha(float cameraZ, const EnvCloudGroup& cloud, float weight);
// The alpha image of a layer at `altitude` over a height grid of w x h samples (row-major,
// stored values, negated for heights): (w / 2) x (h / 2) white ARGB pixels, opaque where
// the ground lies a fade band or more below the layer, transparent above it.
void EnvCloudAlphaImage(const float* heights, uint32_t w, uint32_t h, float altitude, float terrainFade,
                        uint32_t* pixels);
// That image with its full mip chain in DXT5 (GrImageFree frees it), *dims its size; null for
// a grid whose half is not a power of two of at least 4 on each side.
uint8_t** EnvCloudAlphaBuild(const float* heights, uint32_t w, uint32_t h, float altitude, float terrainFade,
                             Coord2u* dims);
// That image as a texture, or null.
HGrTexture EnvCloudAlphaTexture(const float* heights, uint32_t w, uint32_t h, float altitude, float terrainFade);
