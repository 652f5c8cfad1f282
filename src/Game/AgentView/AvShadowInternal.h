// What the shadow module's files share: the record of a shadow and the graphics work
// (decals, the pool's textures, the light, drawing a silhouette) that AvShadowGraphics.cpp
// does for the bookkeeping in AvShadow.cpp.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/MapOverlay.h"
#include "Engine/Model/Model.h"

namespace IAvShadow {

struct Shadow : CRefObj {
    ~Shadow() override;

    float extent[2] = {};     // decal half-width and height
    float peak[2] = {};       // largest seen since the last resize
    uint32_t peakFrames = 0;  // frames without growth since the last resize
    float fade = 1;           // 1 fully shown
    float fadeRate = 0;       // per second taken from fade; negative fades in; 0 steady
    HMapOverlay decal = nullptr;
    float position[3] = {};
    float key = 0;            // squared distance to the focus point + 0.0001; 0 for the focus
    float blobRadius = 0;
    bool dirty = false;       // the blob decal must be rebuilt
    bool registered = false;  // takes part in proximity passes
    bool inTransition = false;
    bool focus = false;
    int32_t group = -1;       // texture group, -1 a blob
    int32_t texture = -1;     // index into the pool
    int32_t targetGroup = -1;
};

// Sorts by key, ascending: an in-place quicksort with an explicit stack around the middle
// element (insertion sort for short runs).
void SortByKey(Shadow** shadows, uint32_t count);

// --- Graphics (AvShadowGraphics.cpp)

// The sun's elevation clamped to 40..85 degrees: sine, cosine.
void GraphicsLight(float* sine, float* cosine);
// Whether the device can render into textures (capability 19, bit 0x100000).
bool GraphicsRendersToTextures();
HGrTexture GraphicsLoadBlob();
HGrTexture GraphicsCreateTarget(uint32_t width, uint32_t height);
void GraphicsPrefetch(uint32_t count, const HGrTexture* textures);
void GraphicsClose(HGrTexture texture);
// The shadow's colour at strength d (0..1) from the environment's ambient light.
void GraphicsColour(float d, uint8_t colour[4]);
// Poses the model into the scratch list (emptied first; not into the scene) and measures
// that pose: the reach of its bounding spheres around the position and the height of their
// top above it (0 and 0 for a pose with no spheres).
void GraphicsPose(HModel model, const float* position, Array<HGrModel>* scratch, float* radius, float* height);
void GraphicsCylinders(HModel model, float* scale, float* radius0, float* height0, float* radius1);
// Draws the posed models' white silhouette from the sun into the texture, the decal
// rectangle of half-width w and height h at position.
void GraphicsRender(const Array<HGrModel>& posed, HGrTexture texture, const float* position, float w, float h,
                    float sine, float cosine);

}  // namespace IAvShadow
