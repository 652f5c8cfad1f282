// The skill image's drawing, for its own files: the class's drawing statics (frame-shape atlas,
// grey fallback, the twelve icon quads, the layers' image lists), the icon's material and
// model, and what each child layer adds to its content when the frame system rebuilds it.
// Each Draw call adds nothing outside a rebuild of its layers or for an empty rectangle.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Game/Ui/Game/Controls/GmCtlSkImageInternal.h"

namespace IGmCtlSkImage {

// Built on the class load, after the icon cache exists; closed on its unload.
void GmCtlSkImageDrawLoad();
void GmCtlSkImageDrawUnload();

// The icon's material on a cached icon (0: the empty-slot icon), which must hold a reference;
// greyed when asked. The caller closes it.
HGrMaterial GmCtlSkImageMakeIconMaterial(uint32_t iconFileId, bool desaturated);
// A model of the geoset's unit quad with the material, render layer 6. The caller closes it.
HGrModel GmCtlSkImageMakeIconModel(uint32_t geoset, HGrMaterial material);
// The icon model stretched over the image, as its content layer 5.
void GmCtlSkImageDrawIcon(uint32_t frameId, const FrameContentBuildMsg* m, HGrModel model);

// The static marks by child code (0, 4, 5, 7, 8, 10, 11, 14); other codes add nothing.
void GmCtlSkImageDrawMark(uint32_t frameId, uint32_t childCode, const FrameContentBuildMsg* m);
// A key glyph over the whole rectangle at the given opacity.
void GmCtlSkImageDrawHotkey(uint32_t frameId, const FrameContentBuildMsg* m, HFrameImageList list, uint32_t index,
                            float opacity);
void GmCtlSkImageDrawAdrenaline(uint32_t frameId, const FrameContentBuildMsg* m, uint32_t cell, float fraction,
                                bool hidden);
void GmCtlSkImageDrawPending(uint32_t frameId, const FrameContentBuildMsg* m, uint32_t cell);
// The countdown bar: 0.85 of the width, centred, a little above the bottom edge, filled from
// the left to `fraction` (0..1) in the colour over a dark track.
void GmCtlSkImageDrawBar(uint32_t frameId, const FrameContentBuildMsg* m, uint32_t color, float fraction);
// The clock's model when it has one, else a shaded fan over what is still to recharge.
void GmCtlSkImageDrawRecharge(uint32_t frameId, const FrameContentBuildMsg* m, HGrModel clockModel, float elapsed,
                              float total);
void GmCtlSkImageDrawRequire(uint32_t frameId, const FrameContentBuildMsg* m, const RequireMsg& marks);

// The drawn sweep moves in this many steps a turn: the layer is rebuilt only when the step
// changes, not on every frame. SWEEP_STEPS: nothing left to draw.
constexpr uint32_t SWEEP_STEPS = 128;
constexpr uint32_t SWEEP_SHADE = 0xA0000000;
uint32_t GmCtlSkImageSweepStep(float elapsed, float total);

}  // namespace IGmCtlSkImage
