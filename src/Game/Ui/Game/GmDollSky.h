// The doll's sky: a large closed cylinder around a camera of its own, seen from inside
// behind the figure. Its base texture holds the sky; two layers of a cloud texture scroll
// across it at two speeds and scales, tinted by a colour that glides to what the window
// asks. The doll control creates it with DOLL_STYLE_BACKGROUND and appends it to the models
// it draws. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"

// The sky's two textures: the sky, and the clouds drawn over it twice.
constexpr uint32_t GM_DOLL_SKY_TEXTURE = 122669;
constexpr uint32_t GM_DOLL_SKY_CLOUDS_TEXTURE = 122670;

struct GmDollSky {
    MathSmoothState color[4];  // blue, green, red, alpha as 0-255
    HGrModel model;
    float opacity;
    float angle;      // the clouds' scroll
    bool multipass;   // the multi-pass material was asked for
};

// multipass: try the material that draws each layer as a pass of its own first, kept only
// when the device takes it.
GmDollSky* GmDollSkyCreate(bool multipass);
void GmDollSkyDestroy(GmDollSky* sky);
// The colour the sky glides to; with snap it is there at once.
void GmDollSkySetColor(GmDollSky* sky, uint32_t argb, bool snap);
// Advances the colour and the clouds by dt seconds and gives the model its colour and
// texture matrices.
void GmDollSkyUpdate(GmDollSky* sky, float dt);
// The sky pass: the sky's own camera over the frame's clip rect becomes the model's frustum,
// and the model is appended to list. Leaves the projection and view transforms changed: the
// caller has pushed both.
void GmDollSkyAppend(GmDollSky* sky, uint32_t frame, Array<HGrModel>* list);
