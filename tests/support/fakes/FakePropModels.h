// A link-time fake of the model instances, textures and post-processing surface the props
// make and draw: each instance keeps what was set on it, draws one graphics model that a ray
// meets at a set distance, and the calls that change a model's look are written down.
#pragma once

#include <cstdint>
#include <string>

#include "Base/Rtl/Handle.h"

HANDLE_TYPE(HModel);
HANDLE_TYPE(HGrTexture);

struct FakePropModelFile {
    float cylinder[3] = {36, 72, 0};  // radius, top, bottom
    uint32_t fileFlags = 0;
    bool lookTexture[2] = {false, false};  // blit textures 1 and 2
    float rayHit = -1;                     // the distance a ray meets its graphics model; < 0 never
    float layerHit = -1;                   // the distance a ray meets its collision layer; < 0 never
    uint32_t layer = 0;                    // that layer, 1-based; also the only one with a height
    float height = 0;
};

struct FakePropModelState {
    std::u16string file;
    uint32_t flags = 0;
    bool slots[6] = {};
    float viewDistSq = 0;
    uint32_t visValue = 0, textureMode = 0, opacity = 255, layer = 0;
    float scale = 1.0f;
    uint32_t sequence = 0, sequenceFlags = 0;
    float seconds = 0;  // every update's seconds, added
    uint32_t updates = 0, updateFlags = 0;
    float heightRadius = 0;
};

void FakePropModelsReset();
void FakePropModelsDeclare(const std::u16string& file, const FakePropModelFile& data);
const FakePropModelState& FakePropModelGet(HModel model);
// The look calls since the last take, one a line: "blit <slot>", "adjust", "surface <slot>".
std::string FakePropModelsTake();
uint32_t FakePropModelsCreated();
uint32_t FakePropModelsLive();
// The post-processing surface 6 the props are given (null: none); the fake owns it.
HGrTexture FakePropModelsNewSurface();
void FakePropModelsClearSurface();
