// What the content files share. FrameContent.cpp holds the part's lifecycle, the lists and
// the invalidation calls, and calls nothing of the graphics engine itself: the frame
// record pulls it in, and a program that uses frames without drawing them (tools, the
// preferences' tests) must not link the device for it. What needs the engine there is
// reached through the operations the drawing files install with the first model (before
// that no frame has a model to act on).
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Gr/GrMat.h"

namespace IFrame {

struct FrameContentState {
    uint32_t layerInvalid = 0;  // the layers being rebuilt; 0 outside a rebuild
    List<CContent> dirtyList{LINK_OFFSET(CContent, m_dirtyLink)};  // FIFO
    List<CContent> fadeList{LINK_OFFSET(CContent, m_fadeLink)};
    List<FrameShade> shadeList{LINK_OFFSET(FrameShade, link)};  // shades still fading in
    Array<uint32_t> deferredFree;  // ids of frames whose fade ended with FRAME_FADE_DESTROY
    HGrMaterial shadeMaterial = nullptr;  // made by the first shade drawn
    uint32_t shadeUses = 0;               // shade records alive
    Frame* blinkFrame = nullptr;          // the frame whose focus layer blinks
    bool blinkVisible = true;
    float blinkTimer = 0.0f;
    uint32_t updateSerial = 0;
    // Installed with the first model.
    void (*setLayerVisible)(Frame* frame, uint32_t layer, bool visible) = nullptr;
    void (*setFrusta)(Frame* frame, uint32_t layers) = nullptr;
    void (*releaseModel)(HGrModel model) = nullptr;  // a layer's model goes
    // During a rebuild: the frame, the models its rebuilt layers held before (matched in
    // order by what the build adds, null once taken back), how far each layer's match has
    // gone, and the layers whose models differ from before.
    Frame* rebuildFrame = nullptr;
    Array<HGrModel> previous[FRAME_CONTENT_LAYERS];
    uint32_t previousNext[FRAME_CONTENT_LAYERS] = {};
    uint32_t layersChanged = 0;
};
FrameContentState& FrameContentGetState();

// The layers being rebuilt now; 0 outside a rebuild.
uint32_t FrameContentRebuildMask();
// Appends models to a layer of a frame (transfer: the layer takes the caller's handles,
// else it duplicates them), sets their alpha from the frame's opacity, hides new focus-layer
// models unless the frame blinks visibly, and drops the draw cache's commands.
void FrameContentAddModels(Frame* frame, uint32_t count, const HGrModel* models, uint32_t layer, bool transfer);
// Closes the models of the layers in mask (the draw cache's commands go first).
void FrameContentReleaseLayers(Frame* frame, uint32_t mask);
// Gives every model of the frame alpha round(opacity x 255) (or FRAME_MSG_OPACITY to a frame
// that draws its own opacity), sets FRAME_STATE_TRANSPARENT at alpha 0, and passes the
// opacity down to the children that are not popups or overlays.
void FrameApplyOpacity(Frame* frame, float opacity);
// Moves the part to the tail of the dirty list after OR-ing layers into its mask.
void FrameContentQueue(Frame* frame, uint32_t layers);
// Fades: the per-update step, and the frames whose fade ended with FRAME_FADE_DESTROY,
// freed at the next update.
void FrameFadesStep(float seconds);
void FrameDeferredFree();

}  // namespace IFrame
