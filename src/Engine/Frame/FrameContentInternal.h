// What the content files share: the mask being rebuilt, adding models to a layer, the
// opacity pass, and the part's place in the process-wide lists.
#pragma once

#include <cstdint>

#include "Engine/Frame/FrameInternal.h"

namespace IFrame {

// The layers being rebuilt now; 0 outside a rebuild.
uint32_t FrameContentRebuildMask();
// Appends models to a layer of a frame (transfer: the layer takes the caller's handles,
// else it duplicates them), sets their alpha from the frame's opacity, hides new focus-layer
// models unless the frame blinks visibly, and drops the draw cache's commands.
void FrameContentAddModels(Frame* frame, uint32_t count, const HGrModel* models, uint32_t layer, bool transfer);
// Gives every model of the frame alpha round(opacity x 255) (or FRAME_MSG_OPACITY to a frame
// that draws its own opacity), sets FRAME_STATE_TRANSPARENT at alpha 0, and passes the
// opacity down to the children that are not popups or overlays.
void FrameApplyOpacity(Frame* frame, float opacity);
// Moves the part to the tail of the dirty list after OR-ing layers into its mask.
void FrameContentQueue(Frame* frame, uint32_t layers);
// The fade list: frames whose fade ended with FRAME_FADE_DESTROY are freed at the next update.
void FrameFadesStep(float seconds);
void FrameFadesTeardown(Frame* frame);
void FrameDeferredFree();

}  // namespace IFrame
