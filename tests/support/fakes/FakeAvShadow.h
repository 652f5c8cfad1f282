// The shadows' neighbours, for their tests. FakeAvShadowMap.cpp (in every agent-view
// binary) records the overlays the shadows make and answers the environment and the models'
// scales; FakeAvShadow.cpp (only beside the shadow objects alone) also fakes the device,
// the textures, the models' cylinders and the rest of the overlays. Game thread;
// FakeAvShadowReset forgets everything.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/MapOverlay.h"
#include "Engine/Model/Model.h"

struct FakeAvShadowDecal : CRefObj {
    bool circle = false;
    float radius = 0;
    MathRect rect = {};
    HGrTexture texture = nullptr;
    uint8_t colour[4] = {};  // blue, green, red, alpha
    float x = 0, y = 0;
    int shown = -1;  // 1 shown, 0 hidden, -1 untouched
};

struct FakeAvShadowModel {
    float scale = 1;
    float cylinder[2][3] = {{20, 0, -80}, {30, 0, -80}};  // radius, top, bottom
    // The posed spheres' reach and height, before the scale; negative: as the first cylinder.
    float pose[2] = {-1, -1};
};

struct FakeAvShadowKnobs {
    bool device = true;
    uint32_t caps = 0x100000;  // render-to-texture
    float sunElevation = 0.7853982f;
    uint8_t ambient[3] = {128, 128, 128};  // blue, green, red
    float factor[2] = {1, 0};
    std::map<HModel, FakeAvShadowModel> models;  // any other model is a default one
    uint32_t targetsMade = 0;
    uint32_t renders = 0;  // silhouettes drawn
    std::vector<HGrTexture> renderedInto;
};
extern FakeAvShadowKnobs g_fakeAvShadow;

void FakeAvShadowReset();
FakeAvShadowDecal* FakeAvShadowDecalOf(HMapOverlay decal);  // null for null
